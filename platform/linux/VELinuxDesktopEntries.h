#pragma once

#include <QString>
#include <vector>
#include <QStringList>
#include <QUrl>
#include <optional>

// The desktop's application entries (freedesktop .desktop files) through GIO:
// which entry a running program belongs to, the default file manager, and
// launching and opening with startup notification. Main thread only.
namespace VELinuxDesktopEntries {

struct Entry {
    // Absolute path of the .desktop file.
    QString path;
    // Its localized Name.
    QString name;
};

// The entry of a running program: matched first by the entry's id (its file
// name without ".desktop") against the window's application id
// (_GTK_APPLICATION_ID), then by StartupWMClass against the window class or
// instance, then by the entry's id (or the last part of a reverse-DNS id)
// against them, then by its executable against the program's executable. Case
// is ignored after an exact match fails. None when nothing matches. The index
// of entries is rebuilt when one of the applications folders changes.
std::optional<Entry> entryForProgram(const QString& wmClass, const QString& wmInstance, const QString& executable,
                                     const QString& applicationId = {});

// The entry at a .desktop path, or none when the file is no application entry.
std::optional<Entry> entryAtPath(const QString& path);

// The default application for folders (inode/directory): its entry's path.
// When the desktop names none, the fixed location kFallbackFileManagerEntry.
QString defaultFileManagerEntry();
// The desktop entries of the applications GIO knows to open folders
// (inode/directory) and that ask to be shown, the default one first.
std::vector<QString> fileManagerEntries();
// The entry that stands for the file manager when the desktop names no default
// for folders: the file manager of Debian's default desktop.
inline const QString kFallbackFileManagerEntry = QStringLiteral("/usr/share/applications/org.gnome.Nautilus.desktop");

// Starts the application at the path: a desktop entry (with startup
// notification when the entry supports it) or an executable file. False when
// it cannot be started.
bool launchApplication(const QString& path);
// Starts a desktop action of the application whose desktop entry is at the path.
bool launchApplicationAction(const QString& path, const QString& action);
// Opens the file, folder or URL with the desktop's default application.
bool openURI(const QUrl& url);
// Opens an encoded URI (a file:// one names an existing file) with its default application.
bool openEncodedURI(const QByteArray& uri);
// Shows the files selected in the file manager (org.freedesktop.FileManager1
// on the session bus); false when no file manager answers that interface.
bool showItemsInFileManager(const QStringList& paths);

} // namespace VELinuxDesktopEntries
