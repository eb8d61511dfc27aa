/*
 * Maps paths, and file types given as extensions, to icon theme names and then to icons. For a
 * path, themeIconNamesForFile picks one of five cases: generic folder, file package, special
 * folder, plain folder or document by MIME type. themeIconNamesForFileType handles "app" and
 * "vlplug" itself and sends other extensions through a made-up file name. iconForFile first tries
 * a .desktop file's own Icon, then the first of the path's names that the shared VEIconTheme
 * resolves. kSpecialFolders and customIconFolderNames share one order, so an index into either
 * list names the same folder.
 */
#include "services/VEDesktopIcons.h"

#include "platform/VEIconTheme.h"
#include "services/VEDesktopEntry.h"
#include "services/VEFileManagerAdditions.h"

#include <QDir>
#include <QMimeDatabase>

#include <pwd.h>
#include <unistd.h>

namespace VEDesktopIcons {
namespace {

const QString kFolder = QStringLiteral("folder");
const QString kApplication = QStringLiteral("application-x-executable");
const QString kApplicationExtension = QStringLiteral("app");
const QString kPluginExtension = QStringLiteral("vlplug");

// The place icons of the folders with icons of their own ("" for the user's
// short name, which names the home folder).
struct SpecialFolder {
    const char* name;
    const char* themeName;
};
// Keep this order: customIconFolderNames builds its list from this array entry by entry, and
// themeIconNamesForFile uses the index found in that list to pick the themeName here.
constexpr SpecialFolder kSpecialFolders[] = {
    {"", "user-home"},
    {"Applications", "folder-applications"},
    {"Desktop", "user-desktop"},
    {"Documents", "folder-documents"},
    {"Library", "folder-library"},
    {"Movies", "folder-videos"},
    {"Music", "folder-music"},
    {"Pictures", "folder-pictures"},
    {"Public", "folder-publicshare"},
    {"Sites", "folder-html"},
    {"System", "folder-system"},
    {"Users", "folder-home"},
    {"Developer", "folder-development"},
};

// Paths that stand for the generic folder.
bool isGenericFolderPath(const QString& path)
{
    return path == QLatin1String("/Volumes/") || path == QLatin1String("/System/Library/");
}

// The most specific names come first, then two fixed generic fallbacks. Empty names from the MIME
// type are dropped and duplicates removed, so the theme is never asked twice for the same name.
QStringList namesForMimeType(const QMimeType& type)
{
    QStringList names;
    if (type.isValid()) {
        names.append(type.iconName());
        names.append(type.genericIconName());
    }
    names.append(QStringLiteral("application-x-generic"));
    names.append(QStringLiteral("text-x-generic"));
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QIcon firstIconOf(const QStringList& names)
{
    const VEIconTheme& theme = VEIconTheme::shared();
    for (const QString& name : names) {
        QIcon icon = theme.iconNamed(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}

// A desktop entry's own icon: a theme name, or an image file by absolute path.
// Old entries give theme names with an image extension, which is dropped.
QIcon desktopEntryIcon(const QString& value)
{
    if (value.isEmpty())
        return {};
    if (QDir::isAbsolutePath(value))
        return VEIconTheme::shared().iconFromFile(value);
    QString name = value;
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        if (name.endsWith(QLatin1String(extension)))
            name.chop(4);
    }
    return VEIconTheme::shared().iconNamed(name);
}

} // namespace

QString userName()
{
    // getpwuid gives null for a uid without a passwd entry; the USER variable is used then, and it
    // may be empty.
    if (const struct passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QStringList customIconFolderNames()
{
    QStringList names;
    for (const SpecialFolder& folder : kSpecialFolders)
        names.append(*folder.name ? QString::fromLatin1(folder.name) : userName());
    return names;
}

QStringList themeIconNamesForFileType(const QString& type)
{
    if (type == kApplicationExtension)
        return {kApplication};
    if (type == kPluginExtension)
        return {QStringLiteral("application-x-addon"), QStringLiteral("package-x-generic")};
    static const QMimeDatabase database;
    // The made-up name "file.<ext>" lets the MIME database match on the extension alone, so "pdf"
    // becomes "file.pdf". When nothing matches, the invalid type leaves only the generic
    // fallbacks.
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("file.") + type);
    return namesForMimeType(types.isEmpty() ? QMimeType() : types.first());
}

QStringList themeIconNamesForFile(const QString& path)
{
    if (isGenericFolderPath(path))
        return {kFolder};
    bool isDirectory = false;
    // For a missing path isDirectory stays false, so the path is treated as a document.
    const bool exists = VEFileManagerAdditions::fileExistsAtPathIsDirectory(path, &isDirectory);
    if (isDirectory) {
        const QString extension = VEFileManagerAdditions::pathExtension(path);
        // A folder with a package extension takes its file type's icon (for example "x.app" gives
        // application-x-executable) before any folder-name check.
        if (VEFileManagerAdditions::isFilePackageExtension(extension))
            return themeIconNamesForFileType(extension);
        const QString name = VEFileManagerAdditions::lastPathComponent(path);
        const QStringList special = customIconFolderNames();
        // Only the last path component is matched, so any folder named "Music", wherever it is,
        // gets folder-music.
        const qsizetype index = special.indexOf(name);
        if (index >= 0)
            return {QString::fromLatin1(kSpecialFolders[index].themeName), kFolder};
        return {kFolder};
    }
    static const QMimeDatabase database;
    // An existing file may be recognised by its content; a missing one is matched by its name
    // only.
    return namesForMimeType(
        database.mimeTypeForFile(path, exists ? QMimeDatabase::MatchDefault : QMimeDatabase::MatchExtension));
}

QIcon iconForFile(const QString& path)
{
    if (VEFileManagerAdditions::pathExtension(path) == kVEDesktopEntryExtension) {
        if (const std::optional<VEDesktopEntry> entry = VEDesktopEntry::readAtPath(path)) {
            QIcon icon = desktopEntryIcon(entry->icon);
            // An application entry whose own icon is missing falls back to the generic executable
            // icon. Other entry types fall through to the path-based names.
            if (icon.isNull() && entry->type == QLatin1String("Application"))
                icon = firstIconOf({kApplication});
            if (!icon.isNull())
                return icon;
        }
    }
    return firstIconOf(themeIconNamesForFile(path));
}

QIcon ownIconOfDesktopEntry(const QString& path)
{
    if (VEFileManagerAdditions::pathExtension(path) != kVEDesktopEntryExtension)
        return {};
    const std::optional<VEDesktopEntry> entry = VEDesktopEntry::readAtPath(path);
    return entry ? desktopEntryIcon(entry->icon) : QIcon();
}

QIcon iconForFileType(const QString& type)
{
    return firstIconOf(themeIconNamesForFileType(type));
}

} // namespace VEDesktopIcons
