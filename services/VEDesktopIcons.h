#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The icons of files, folders and applications on the freedesktop desktop: the
// icon of a path (iconForFile) and of a file type given as an extension
// (iconForFileType). Names are looked up in the icon theme (VEIconTheme), most
// specific first:
//   application bundle ("app")   application-x-executable
//   plugin bundle ("vlplug")     application-x-addon, package-x-generic
//   desktop entry                its Icon (a theme name or an image file), then
//                                application-x-executable for applications
//   folder of a special name     its place icon (folder-documents, ...), folder
//   other folder, "/Volumes/",
//   "/System/Library/"           folder
//   document                     its MIME type's icon, then the type's generic
//                                icon (QMimeDatabase: name, then content)
// Main thread only.
namespace VEDesktopIcons {

// The folder names that have icons of their own: the user's short name, then
// "Applications", "Desktop", "Documents", "Library", "Movies", "Music",
// "Pictures", "Public", "Sites", "System", "Users", "Developer".
QStringList customIconFolderNames();
// The user's short name (the login name).
QString userName();

// The theme names tried for a path and for an extension, most specific first.
QStringList themeIconNamesForFile(const QString& path);
QStringList themeIconNamesForFileType(const QString& type);

// The first icon the theme has of those names (and, for a desktop entry, its
// own Icon first); a null icon when there is none.
QIcon iconForFile(const QString& path);
QIcon iconForFileType(const QString& type);
// The icon a desktop entry names of its own (its Icon, found in the theme or
// as an image file); a null icon for another path, an entry without one, or
// one the theme lacks.
QIcon ownIconOfDesktopEntry(const QString& path);

} // namespace VEDesktopIcons
