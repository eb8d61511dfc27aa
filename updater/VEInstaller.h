#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// The file work of the updater: copying a bundle in beside its destination,
// swapping it into place, and removing earlier copies, safely.
//
// Nothing here follows a symbolic link to delete what it points to: trees are
// removed with the links in them, never their targets, and a bundle path that
// is itself a link is never treated as a bundle. Only a folder named
// "Velmora.app" holding a "Velmora" executable (a regular file) is ever
// removed as an earlier installation.
namespace VEInstaller {

inline const QString kBundleName = QStringLiteral("Velmora.app");
inline const QString kExecutableName = QStringLiteral("Velmora");

// A real folder (not a link) named Velmora.app holding an executable regular
// file named Velmora.
bool isVelmoraBundle(const QString& path);

// Removes a file, a link (not its target) or a whole folder tree, without
// following links; true when nothing is left at the path.
bool removeTree(const QString& path);

// Copies a folder tree: folders, regular files with their permission bits,
// and links as links. False (leaving whatever was copied) on any failure.
bool copyTree(const QString& from, const QString& to);

// Installs the bundle at source as folder/Velmora.app: copies it into a new
// hidden folder beside the destination, then swaps it into place, and only
// then removes the copy that was there before. On failure nothing at the
// destination has changed and false is returned. A destination that exists
// but is not a Velmora bundle (nor a link) is never replaced.
bool installBundle(const QString& source, const QString& folder);

// Staging and swapping separately, for callers that do work in between: the
// staged copy's path, or "" when it could not be made (nothing left behind).
QString stageBundle(const QString& source, const QString& folder);
// Moves a staged copy into folder/Velmora.app and removes what was there;
// removes the staged copy and returns false when it cannot.
bool replaceWithStaged(const QString& staged, const QString& folder);

// The Velmora bundles that desktop entries of the applications folders
// ($XDG_DATA_HOME and $XDG_DATA_DIRS) and autostart files name, as written.
QStringList installedBundles();

// Whether two paths name the same file (after resolving links), or both
// nothing that exists and the same text.
bool isSameFile(const QString& a, const QString& b);

// Removes an earlier installation: only a Velmora bundle owned by this user
// that is not the source bundle (nor holds it) and that the Debian package did
// not install. True when it was removed.
bool removeOldBundle(const QString& path, const QString& sourceBundle);

// Asks every process of this user's session named exactly "Velmora", other
// than this one, to quit (SIGTERM); returns their process ids. Nothing waits
// for them. The session is the runtime folder (XDG_RUNTIME_DIR), where Velmora
// keeps its one-copy-per-session lock: a copy with another runtime folder
// belongs to another session and is left alone.
QList<pid_t> quitRunningCopies();

// Writes the desktop entry that shows the installed bundle in application
// menus: $XDG_DATA_HOME/applications/velmora.desktop.
bool writeApplicationEntry(const QString& bundle);
QString applicationEntryPath();

} // namespace VEInstaller
