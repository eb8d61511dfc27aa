#pragma once

#include <QString>

// The plugin folder and the file operations on plugin bundles.
//
// Safety rules: a bundle is deleted only when it lies directly inside the
// plugin folder (its parent, resolved, is the plugin folder, resolved);
// deleting never follows a symbolic link (a link is removed itself, a folder's
// links are removed, not entered). A bundle installed over an existing one is
// first brought beside it under a temporary name and then swapped in, so a
// failed move or copy keeps the old bundle. Installing a bundle the user chose
// is VEPluginInstaller's; the earlier installation is VEOldVelmora's.
namespace VEPluginBundles {

inline const QString kExtension = QStringLiteral("vlplug");

// $XDG_DATA_HOME (or ~/.local/share) joined with "Velmora/PlugIns".
QString pluginFolder();
// The user's "Library/Application Support": $XDG_DATA_HOME or ~/.local/share.
QString dataHome();

// Whether the path's extension is exactly "vlplug".
bool hasPluginExtension(const QString& path);
// The path made absolute, without ".", ".." or repeated separators (links
// are not followed).
QString cleanAbsolute(const QString& path);
// Whether the path lies directly inside the plugin folder (after resolving the
// links of its parent folders; the last component itself is not followed).
bool isInsidePluginFolder(const QString& path);

// Deletes the whole item at the path without following links; false when it
// is not allowed or not everything could be deleted.
bool removeBundle(const QString& path);

// Brings the bundle at source to destination (in the plugin folder): moved when
// it is private to this user (see isPrivateToUser) and it can be, copied
// otherwise (links are copied as links; the copy is this user's, without group
// or other write bits, so no one else can change what this program loads); an
// existing bundle at destination is replaced only once the new one is complete
// beside it. False when nothing changed (the old bundle, if any, is kept).
bool installBundle(const QString& source, const QString& destination);

// Whether the bundle and everything in it (links not followed) is this user's,
// and nothing but links is writable by the group or others.
bool isPrivateToUser(const QString& path);

// The library a bundle folder holds: "NAME.so" for "NAME.vlplug", else the
// only ".so" file directly inside it; "" when there is none.
QString libraryPathForBundle(const QString& path);

// What can be told of a bundle before its library is loaded: the library and,
// when the bundle cannot give a plugin, why (for the user: "it holds no plugin
// library", ...). The library must lie inside the bundle once links are
// resolved. With an interface id, the library's Qt plugin metadata (read from
// the file, nothing of it run) must name a plugin of that interface.
struct BundleDescription {
    QString library;
    QString problem; // "" when nothing speaks against loading it
};
BundleDescription describeBundle(const QString& path, const QString& interfaceId = {});

} // namespace VEPluginBundles
