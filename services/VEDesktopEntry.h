#pragma once

#include <QString>
#include <optional>

// The main group ("[Desktop Entry]") of a freedesktop desktop entry file, read
// with GLib's key-file parser. Safe to use from any thread.
struct VEDesktopEntry {
    QString type;           // "Application", "Link", "Directory", ...
    bool noDisplay = false; // NoDisplay=true
    bool hidden = false;    // Hidden=true (the entry counts as deleted)
    QString name;           // Name, localized for the user's message locale
    QString icon;           // Icon: a theme icon name or an absolute file path

    // An application the user is meant to see: Type Application, neither
    // NoDisplay nor Hidden.
    bool isApplication() const;

    // Reads the regular file `name` relative to the folder descriptor `folderFd`
    // (AT_FDCWD for a path). None when it is not a readable regular file whose
    // first group is the desktop entry group.
    static std::optional<VEDesktopEntry> readAt(int folderFd, const char* name);
    static std::optional<VEDesktopEntry> readAtPath(const QString& path);
    // Whether the file is a desktop entry for an application (isApplication),
    // without reading its localized keys.
    static bool isApplicationAt(int folderFd, const char* name);
};

// The extension of desktop entry files.
inline const QString kVEDesktopEntryExtension = QStringLiteral("desktop");
