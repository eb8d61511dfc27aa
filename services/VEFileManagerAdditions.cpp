/*
 * Answers file-system questions for the rest of the program with no state kept between calls. The
 * listing functions fill a VEFolderListing::Options and hand the walk to VEFolderListing::list;
 * the shorter overloads only fix default flags. The item queries stat or lstat the encoded path
 * directly, and alias resolution goes through VEFileReference and realpath. The name helpers cut
 * QStringView slices out of the given path and copy only at the QString-returning wrappers.
 * applicationFolders builds the XDG list from the environment on every call.
 */
#include "services/VEFileManagerAdditions.h"

#include "services/VEDesktopEntry.h"
#include "services/VEFileSystemNames.h"
#include "services/VEFolderListing.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

namespace VEFileManagerAdditions {

using VEFileSystemNames::decodeName;
using VEFileSystemNames::timestampFromStat;
using VEFolderListing::Flavour;
using VEFolderListing::Options;

// --- Listings ---

QStringList absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(
    const QString& path, bool includeFolders, bool searchSubfolders, bool searchSystemFolders)
{
    // A fresh Options for each call; the three flags are passed through as given, so every other
    // overload only chooses their defaults.
    Options options;
    options.flavour = Flavour::Every;
    options.includeFolders = includeFolders;
    options.searchSubfolders = searchSubfolders;
    options.searchSystemFolders = searchSystemFolders;
    return VEFolderListing::list(path, options);
}

QStringList absoluteDirectoryContentsAtPath(const QString& path)
{
    // Defaults: folders included, no subfolders, system folders searched.
    return absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(path, true, false, true);
}

QStringList absoluteDirectoryContentsAtPathSearchSubfolders(const QString& path, bool searchSubfolders)
{
    return absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(path, true,
                                                                                            searchSubfolders, true);
}

QStringList absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfolders(const QString& path, bool includeFolders,
                                                                          bool searchSubfolders)
{
    return absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(path, includeFolders,
                                                                                            searchSubfolders, true);
}

QStringList applicationsAtPathSearchSubfoldersSearchSystemFolders(const QString& path, bool searchSubfolders,
                                                                  bool searchSystemFolders)
{
    Options options;
    options.flavour = Flavour::Applications;
    options.searchSubfolders = searchSubfolders;
    options.searchSystemFolders = searchSystemFolders;
    return VEFolderListing::list(path, options);
}

QStringList applicationsAtPathSearchSubfolders(const QString& path, bool searchSubfolders)
{
    return applicationsAtPathSearchSubfoldersSearchSystemFolders(path, searchSubfolders, true);
}

QStringList applicationsAtPath(const QString& path)
{
    return applicationsAtPathSearchSubfoldersSearchSystemFolders(path, false, true);
}

QStringList directoriesAtPathSearchSubfoldersTimestamps(const QString& path, bool searchSubfolders,
                                                        QList<uint32_t>* timestamps)
{
    Options options;
    options.flavour = Flavour::Folders;
    options.searchSubfolders = searchSubfolders;
    // The caller's list is handed to the walk as is; the two shorter overloads pass nullptr so
    // that no timestamps are gathered.
    options.timestamps = timestamps;
    return VEFolderListing::list(path, options);
}

QStringList directoriesAtPathSearchSubfolders(const QString& path, bool searchSubfolders)
{
    return directoriesAtPathSearchSubfoldersTimestamps(path, searchSubfolders, nullptr);
}

QStringList directoriesAtPath(const QString& path)
{
    return directoriesAtPathSearchSubfoldersTimestamps(path, false, nullptr);
}

// --- Items ---

uint32_t timestampForFile(const QString& path)
{
    struct stat st;
    // stat follows links, so a dangling link gives 0, the same as a missing item or an empty path.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return timestampFromStat(st);
}

QString resolveAliasFileAtPath(const QString& path)
{
    // fromPath uses lstat, so a dangling link still yields a reference here and fails only later,
    // at resolution.
    std::optional<VEFileReference> reference = VEFileReference::fromPath(path);
    if (!reference)
        return path;
    struct stat st;
    // Only an item that is itself a link is resolved. An ordinary file reached through a linked
    // folder keeps the path it was given and is never canonicalised.
    if (::lstat(reference->path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    const std::optional<QString> target = resolveAliasFSRef(*reference);
    // Any failure in resolving the chain falls back to the given path, so callers never get an
    // empty string from a link.
    return target ? *target : path;
}

std::optional<QString> resolveAliasFSRef(VEFileReference& reference)
{
    if (reference.path.isEmpty())
        return std::nullopt;
    // realpath with a null buffer allocates the result, so every exit after this line must free
    // it.
    char* resolved = ::realpath(reference.path.constData(), nullptr);
    if (!resolved)
        return std::nullopt; // broken, looping or unreadable chain
    const size_t length = std::strlen(resolved);
    QString target;
    // The terminating NUL counts against the 1024-byte limit: a 1023-byte result fits, a 1024-byte
    // one does not.
    const bool fits = length + 1 <= static_cast<size_t>(kVEResolvedPathBufferSize);
    // Bytes that are not valid UTF-8 are refused, so the returned string always encodes back to
    // the same bytes.
    const bool decoded = fits && decodeName(std::string_view(resolved, length), &target);
    if (!decoded) {
        std::free(resolved);
        return std::nullopt;
    }
    // The reference is changed only on success; on every failure it keeps the path it had.
    reference.path = QByteArray(resolved, static_cast<qsizetype>(length));
    std::free(resolved);
    return target;
}

bool isFilePackageExtension(const QString& extension)
{
    const QByteArray utf8 = extension.toUtf8();
    return VEFileSystemNames::isPackageExtension(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

bool isFilePackageAtPath(const QString& path)
{
    bool isDirectory = false;
    // The extension is tested first, so stat runs only for package names; the item must also exist
    // and be a directory, links followed.
    return isFilePackageExtension(pathExtension(path)) && fileExistsAtPathIsDirectory(path, &isDirectory) &&
           isDirectory;
}

bool fileExistsAtPathIsDirectory(const QString& path, bool* isDirectory)
{
    struct stat st;
    const bool exists = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    // isDirectory may be null. It is false whenever stat failed, because st is read only when
    // exists is true.
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(st.st_mode);
    return exists;
}

bool isApplicationDesktopEntryAtPath(const QString& path)
{
    // The extension is compared exactly, case included.
    if (pathExtension(path) != kVEDesktopEntryExtension)
        return false;
    // AT_FDCWD makes a relative path resolve against the process's current directory.
    return VEDesktopEntry::isApplicationAt(AT_FDCWD, QFile::encodeName(path).constData());
}

QString displayNameAtPath(const QString& path)
{
    if (pathExtension(path) == kVEDesktopEntryExtension) {
        const std::optional<VEDesktopEntry> entry = VEDesktopEntry::readAtPath(path);
        // A missing or unreadable entry, or one with an empty Name, falls back to the file name.
        if (entry && !entry->name.isEmpty())
            return entry->name;
    }
    return lastPathComponent(path);
}

// --- Names ---

namespace {
// The index of the last unit c in text, or -1 (a plain loop: Qt's lastIndexOf
// of one character goes through its substring search).
qsizetype lastIndexOfUnit(QStringView text, char16_t c)
{
    const char16_t* data = text.utf16();
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (data[i] == c)
            return i;
    return -1;
}
} // namespace

QStringView lastPathComponentView(QStringView path)
{
    qsizetype end = path.size();
    // Trailing slashes are dropped but one unit is kept: for "/a/b//" end becomes 4 and the result
    // is "b", and "///" ends at 1 and gives "/".
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 1 && path.at(0) == QLatin1Char('/'))
        return path.first(1);
    // With no slash, slash is -1 and the slice starts at 0, so "file.txt" is returned whole and an
    // empty path gives an empty view.
    const qsizetype slash = lastIndexOfUnit(path.first(end), u'/');
    return path.sliced(slash + 1, end - slash - 1);
}

QStringView pathExtensionView(QStringView path)
{
    const QStringView name = lastPathComponentView(path);
    const qsizetype dot = lastIndexOfUnit(name, u'.');
    // No dot, or only a leading one, means no extension: ".bashrc" has none, while "a." gives an
    // empty view after the dot.
    if (dot <= 0)
        return {};
    return name.sliced(dot + 1);
}

QString lastPathComponent(const QString& path)
{
    return lastPathComponentView(path).toString();
}

QString pathExtension(const QString& path)
{
    return pathExtensionView(path).toString();
}

namespace {
// The integer value of a string: optional leading white space, an optional sign
// and the leading decimal digits; 0 when there are no digits.
bool hasNonZeroIntegerValue(QStringView text)
{
    // Returns at the first non-zero digit and fails at the first non-digit: "007" and "1a" are
    // true, "0a" and "00" are false.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        if (c != QLatin1Char('0'))
            return true;
    }
    return false;
}
} // namespace

QStringView realPathExtensionView(QStringView path)
{
    const QStringView extension = pathExtensionView(path);
    // Examples: "gz" of "a.tar.gz" is real, "2" of "v1.2" and "3ds" of "x.3ds" are not, and "0" is
    // excluded explicitly.
    if (extension.isEmpty() || extension == QLatin1String("0") || hasNonZeroIntegerValue(extension))
        return {};
    return extension;
}

std::optional<QString> realPathExtension(const QString& path)
{
    const QStringView extension = realPathExtensionView(path);
    if (extension.isEmpty())
        return std::nullopt;
    return extension.toString();
}

QString stringByDeletingRealPathExtension(const QString& path)
{
    const std::optional<QString> extension = realPathExtension(path);
    if (!extension)
        return path;
    qsizetype end = path.size();
    // Trailing slashes go with the extension: for "/a/b.txt/" end is 8, 8 - 3 - 1 = 4, and the
    // result is "/a/b".
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.left(end - extension->size() - 1);
}

QStringList applicationFolders()
{
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // As the XDG rule requires, a relative or empty XDG_DATA_HOME is ignored in favour of
    // ~/.local/share.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    folders.append(dataHome + QStringLiteral("/applications"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share/:/usr/share/");
    // Relative entries are skipped. Trailing slashes are trimmed so that "/usr/share/" and
    // "/usr/share" give the same folder, which the contains check then keeps only once, at its
    // first place.
    for (QString dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir))
            continue;
        while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
        const QString folder = dir + QStringLiteral("/applications");
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace VEFileManagerAdditions

std::optional<VEFileReference> VEFileReference::fromPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // encodeName gives the bytes in the file system's encoding, which later lstat and realpath
    // calls take.
    const QByteArray bytes = QFile::encodeName(path);
    struct stat st;
    if (::lstat(bytes.constData(), &st) != 0)
        return std::nullopt;
    return VEFileReference{bytes};
}
