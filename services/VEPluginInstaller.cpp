#include "services/VEPluginInstaller.h"

#include "services/VEPluginBundles.h"

#include <QDir>
#include <QFileInfo>

namespace VEPluginInstaller {

namespace {

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool isPluginBundle(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path) && VEPluginBundles::hasPluginExtension(path);
}

QString destinationOfBundle(const QString& path)
{
    return VEPluginBundles::pluginFolder() + QLatin1Char('/') + QFileInfo(cleanAbsolute(path)).fileName();
}

Installation installPluginWithPath(const QString& path)
{
    if (!isPluginBundle(path))
        return {};
    QDir().mkpath(VEPluginBundles::pluginFolder());
    const QString source = cleanAbsolute(path);
    const QString destination = destinationOfBundle(source);
    // Into the folder, unless it is there already.
    if (cleanAbsolute(destination) != source && !VEPluginBundles::installBundle(source, destination))
        return {Outcome::Failed, destination};
    return {Outcome::Installed, destination};
}

} // namespace VEPluginInstaller
