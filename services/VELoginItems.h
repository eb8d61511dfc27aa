#pragma once

#include <QList>
#include <QString>

// The user's login items, kept as XDG autostart desktop files in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
//
// Every enabled desktop file of that folder is one login item. Its "Path" is
// the application bundle whose executable its Exec line starts
// (".../Velmora.app" for Exec=".../Velmora.app/Velmora"), or the program
// itself when the program does not lie in a folder named *.app; its "Hide" is
// the key X-Velmora-Hide (false when missing). A file with Hidden=true or
// X-GNOME-Autostart-enabled=false is a disabled entry, not a login item.
//
// Changes touch only the files that name a bundle of the given name (those
// are this program's own files; they are deleted when their item is removed,
// disabled ones included); every other file of the folder is left exactly as
// it was found. Files are written whole into a temporary file and renamed into
// place, so a reader never sees half a file. There is no lock: the program and
// the updater edit the folder, and the last writer wins.
//
// This file is compiled into both Velmora and VelmoraUpdater: it uses Qt and
// GLib only, nothing of Velmora's libraries.
struct VELoginItem {
    QString path;
    bool hide = false;
    // The desktop file that holds the item.
    QString file;
};

namespace VELoginItems {

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when XDG_CONFIG_HOME is
// unset or not absolute.
QString autostartFolder();

// The executable inside a bundle: "/a/Velmora.app" -> "/a/Velmora.app/Velmora".
QString executableForBundle(const QString& bundlePath);

// Every login item, in the order of the desktop files' names.
QList<VELoginItem> autoLaunchedApplications();

// Whether some login item's "Path" equals the bundle path exactly.
bool containsPath(const QString& bundlePath);

// Removes every login item whose "Path" has the same last component as the
// bundle path (the same bundle name, wherever it lies); then, when
// autoLaunches is true, adds {"Path": bundlePath, "Hide": false}. False when
// the folder or the new file could not be written.
bool setAutoLaunches(const QString& bundlePath, bool autoLaunches);

// Removes every login item whose "Path" ends in the component bundleName
// ("Velmora.app"). False when a file could not be removed.
bool removeAutoLaunchesNamed(const QString& bundleName);

// The desktop file text that makes a bundle a login item (what
// setAutoLaunches writes).
QByteArray desktopFileForBundle(const QString& bundlePath, bool hide);

// The first argument of a desktop entry's Exec value (field codes dropped,
// quoting and escapes undone), or "" when it has none.
QString programOfExec(const QString& exec);

// One argument quoted for an Exec value (before the desktop file's own escapes
// are applied), so that programOfExec gives it back unchanged.
QString quotedExecArgument(const QString& argument);

} // namespace VELoginItems
