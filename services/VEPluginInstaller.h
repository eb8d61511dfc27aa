#pragma once

#include <QString>

// Installing a plugin bundle the user chose or dropped: whether it is one at
// all, and bringing it into the plugin folder (unless it lies there already).
// An existing bundle of the same name is replaced only once the new one is
// complete (see VEPluginBundles::installBundle). A bundle whose library is a
// link to a file outside it is refused. It asks and tells the user nothing;
// the preferences window does that with the outcome.
namespace VEPluginInstaller {

enum class Outcome {
    NotAPlugin, // missing, or without the plugin extension
    Failed,     // could not be brought into the plugin folder; nothing changed
    Refused,    // unsafe to load (its library leads outside it); nothing changed
    Installed,  // lies in the plugin folder now (or did already)
};

struct Installation {
    Outcome outcome = Outcome::NotAPlugin;
    // Where the bundle lies once installed ("" when it is no plugin).
    QString path;
    // Why it was refused, for the user.
    QString problem = {};
};

// Whether something with exactly the plugin extension lies at the path.
bool isPluginBundle(const QString& path);
// Where the bundle at the path lies once installed: the plugin folder joined
// with its name.
QString destinationOfBundle(const QString& path);
// Installs the bundle at the path; the plugin folder is made when missing.
Installation installPluginWithPath(const QString& path);

} // namespace VEPluginInstaller
