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
// it can be, copied otherwise (links are copied as links); an existing bundle at
// destination is replaced only once the new one is complete beside it. False
// when nothing changed (the old bundle, if any, is kept).
bool installBundle(const QString& source, const QString& destination);

// Copies a file tree without following links (links are made again as links).
bool copyTree(const QString& source, const QString& destination);
// Removes a file tree without following links (no safety check: the caller
// makes its own).
bool removeTree(const QString& path);

} // namespace VEPluginBundles
