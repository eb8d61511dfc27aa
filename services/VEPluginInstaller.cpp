/*
 * Turns a path the user chose into an installed bundle: it checks the extension, describes the
 * bundle to refuse a library that leads outside it, makes the plugin folder, and calls
 * VEPluginBundles::installBundle unless the path is already the destination.
 */
#include "services/VEPluginInstaller.h"

#include "services/VEPluginBundles.h"

#include <QDir>
#include <QFileInfo>

namespace VEPluginInstaller {

bool isPluginBundle(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path) && VEPluginBundles::hasPluginExtension(path);
}

QString destinationOfBundle(const QString& path)
{
    return VEPluginBundles::pluginFolder() + QLatin1Char('/') + QFileInfo(VEPluginBundles::cleanAbsolute(path)).fileName();
}

Installation installPluginWithPath(const QString& path)
{
    if (!isPluginBundle(path))
        return {};
    const QString source = VEPluginBundles::cleanAbsolute(path);
    const QString destination = destinationOfBundle(source);
    // A library that is there but leads elsewhere is never taken in.
    const VEPluginBundles::BundleDescription description = VEPluginBundles::describeBundle(source);
    // Only a problem found after a library was located refuses the bundle; one with no library at
    // all (library empty, problem set) is still installed.
    if (!description.library.isEmpty() && !description.problem.isEmpty())
        return {Outcome::Refused, destination, description.problem};
    QDir().mkpath(VEPluginBundles::pluginFolder());
    // Into the folder, unless it is there already.
    if (VEPluginBundles::cleanAbsolute(destination) != source && !VEPluginBundles::installBundle(source, destination))
        return {Outcome::Failed, destination};
    return {Outcome::Installed, destination};
}

} // namespace VEPluginInstaller
