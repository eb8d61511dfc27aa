#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>

// File system services: folder listings, timestamps, alias resolution and the
// real extension of a name. Every operation is stateless and keeps nothing
// between calls, so any thread may call it (the quick launcher's index lists
// folders from its background thread while menus list them on the main thread).
//
// How the kinds of an entry are decided on Linux:
//   hidden       the name is listed in its folder's ".hidden" file (the
//                freedesktop file managers' convention); names beginning with
//                "." are skipped anyway
//   alias        a symbolic link; resolved through whole chains
//   container    a directory
//   package      a directory shown as one item: its extension is one of
//                kVEPackageExtensions
//   application  a package with the extension "app", or a desktop entry file
//                (".desktop", Type=Application, neither NoDisplay nor Hidden)
//
// Names that are not valid in the file system's encoding (bytes that do not
// decode as UTF-8) cannot be carried through a path string and back, so the
// listings leave such entries out rather than return a path that names nothing
// or names another item.

// The extensions of folders shown as a single item, and the one that marks an
// application bundle among them. This is the one list of package extensions.
inline constexpr std::string_view kVEPackageExtensions[] = {"app", "vlplug"};
inline constexpr std::string_view kVEApplicationExtension = "app";

// Timestamps count seconds from 1 January 1904 UTC; this is the distance to the
// Unix epoch.
inline constexpr int64_t kVESecondsFrom1904To1970 = 2082844800;
// The resolved-path buffer holds this many bytes, terminating NUL included.
inline constexpr int kVEResolvedPathBufferSize = 1024;

// The platform's reference to an item: its absolute path in the file system's
// encoding. resolveAliasFSRef changes it to denote the target.
struct VEFileReference {
    QByteArray path;
    // A reference to the item at the path (the last component is not followed);
    // none when there is no item there.
    static std::optional<VEFileReference> fromPath(const QString& path);
};

namespace VEFileManagerAdditions {

// --- Listings (never none: a folder that cannot be read gives an empty list) ---

QStringList absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(
    const QString& path, bool includeFolders, bool searchSubfolders, bool searchSystemFolders);
QStringList absoluteDirectoryContentsAtPath(const QString& path);
QStringList absoluteDirectoryContentsAtPathSearchSubfolders(const QString& path, bool searchSubfolders);
QStringList absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfolders(const QString& path,
                                                                          bool includeFolders,
                                                                          bool searchSubfolders);

QStringList applicationsAtPathSearchSubfoldersSearchSystemFolders(const QString& path, bool searchSubfolders,
                                                                  bool searchSystemFolders);
QStringList applicationsAtPathSearchSubfolders(const QString& path, bool searchSubfolders);
QStringList applicationsAtPath(const QString& path);

// timestamps, when given, receives one timestamp for each folder found directly
// in the scanned folder, in the order of those folders.
QStringList directoriesAtPathSearchSubfoldersTimestamps(const QString& path, bool searchSubfolders,
                                                        QList<uint32_t>* timestamps);
QStringList directoriesAtPathSearchSubfolders(const QString& path, bool searchSubfolders);
QStringList directoriesAtPath(const QString& path);

// --- Items ---

// The content-modification time of the item at the path (links followed), in
// whole seconds since 1 January 1904 UTC, cut to 32 bits; 0 when there is no item.
uint32_t timestampForFile(const QString& path);

// The target's path when the item is an alias (a symbolic link, followed through
// the whole chain), else the given path itself.
QString resolveAliasFileAtPath(const QString& path);

// Resolves the referenced item through any chain of links and changes the
// reference to denote the target; returns the target's path, or none when the
// chain is broken, loops or the path does not fit the 1024-byte buffer. An item
// that is not an alias yields its own path.
std::optional<QString> resolveAliasFSRef(VEFileReference& reference);

// Whether the path names a folder shown as a single item (an application bundle
// or a plugin bundle). Only the name decides; the folder need not exist.
bool isFilePackageExtension(const QString& extension);
bool isFilePackageAtPath(const QString& path);

// Whether the item at the path (links followed) exists, and whether it is a folder.
bool fileExistsAtPathIsDirectory(const QString& path, bool* isDirectory);

// Whether the path names a desktop entry file for an application (Type
// Application, not NoDisplay, not Hidden).
bool isApplicationDesktopEntryAtPath(const QString& path);

// The name shown to the user: the localized Name of a desktop entry, the file
// name of anything else (the last path component).
QString displayNameAtPath(const QString& path);

// --- Names ---

// The path's extension when it is a real one (not empty, not "0", not beginning
// with a non-zero number), else none.
std::optional<QString> realPathExtension(const QString& path);
// The path without its real extension; the path itself when it has none.
QString stringByDeletingRealPathExtension(const QString& path);

// The last path component ("/" for "/"; trailing separators are ignored).
QString lastPathComponent(const QString& path);
// The part of the last path component after its last "."; empty when none.
QString pathExtension(const QString& path);
// The same without copying: views into the given path.
QStringView lastPathComponentView(QStringView path);
QStringView pathExtensionView(QStringView path);
// The real extension as a view; empty when there is none.
QStringView realPathExtensionView(QStringView path);

// The folders that other parts of the program list by default, on the XDG
// layout: the applications folders ($XDG_DATA_HOME/applications, then each of
// $XDG_DATA_DIRS/applications) and the user's documents and desktop folders.
QStringList applicationFolders();
QString documentsFolder();
QString desktopFolder();

} // namespace VEFileManagerAdditions
