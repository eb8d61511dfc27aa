#include "services/VEFileManagerAdditions.h"

#include "services/VEDesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace VEFileManagerAdditions {
namespace {

// Names of folders that the listings leave alone unless asked to search system
// folders. Compared exactly with an entry's last path component.
constexpr std::string_view kSystemFolderNames[] = {
    "Network", "System", "usr", "etc", "System Folder", "Library", "Previous Systems", "tmp", "cvs", "var",
};

bool isSystemFolderName(std::string_view name)
{
    for (std::string_view system : kSystemFolderNames) {
        if (name == system)
            return true;
    }
    return false;
}

// Listings read folders in pieces of at least this size.
constexpr size_t kListingReadSize = 32 * 1024;

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF) into UTF-16 at `out`, which has room for one unit per byte. Returns
// the number of units written, or -1 when the bytes are not valid UTF-8 and so
// would not come back unchanged from a path string.
qsizetype decodeUtf8(std::string_view bytes, QChar* out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    qsizetype written = 0;
    for (size_t i = 0; i < n;) {
        const unsigned lead = s[i];
        if (lead < 0x80) {
            out[written++] = QChar(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        unsigned codePoint = 0;
        size_t length = 0;
        unsigned smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            codePoint = lead & 0x1F;
            length = 2;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            codePoint = lead & 0x0F;
            length = 3;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            codePoint = lead & 0x07;
            length = 4;
            smallest = 0x10000;
        } else {
            return -1;
        }
        if (i + length > n)
            return -1;
        for (size_t k = 1; k < length; ++k) {
            const unsigned continuation = s[i + k];
            if ((continuation & 0xC0) != 0x80)
                return -1;
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return -1;
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out[written++] = QChar(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out[written++] = QChar(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            out[written++] = QChar(static_cast<char16_t>(codePoint));
        }
        i += length;
    }
    return written;
}

// A name in the file system's encoding, decoded; false when the bytes would not
// come back unchanged from the decoded string.
bool decodeName(std::string_view bytes, QString* out)
{
    QString decoded(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    const qsizetype length = decodeUtf8(bytes, decoded.data());
    if (length < 0)
        return false;
    decoded.truncate(length);
    *out = std::move(decoded);
    return true;
}

std::string_view nameExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

bool isPackageExtension(std::string_view extension)
{
    for (std::string_view package : kVEPackageExtensions) {
        if (extension == package)
            return true;
    }
    return false;
}

bool isPackageName(std::string_view name)
{
    return isPackageExtension(nameExtension(name));
}

bool isApplicationPackageName(std::string_view name)
{
    return nameExtension(name) == kVEApplicationExtension;
}

bool isDesktopEntryName(std::string_view name)
{
    return nameExtension(name) == "desktop";
}

std::string_view lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads a whole small file (at most limit bytes) from an open descriptor, which
// it closes.
QByteArray readAndClose(int fd, qsizetype limit)
{
    QByteArray data;
    if (fd < 0)
        return data;
    char buffer[8192];
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return data;
}

// The names listed in a folder's ".hidden" file, one a line.
QSet<QByteArray> parseHiddenNames(const QByteArray& data)
{
    QSet<QByteArray> names;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            names.insert(line);
    }
    return names;
}

constexpr qsizetype kHiddenFileLimit = 1024 * 1024;

// Whether the item at an absolute path is listed in its folder's ".hidden" file.
bool isListedAsHidden(const QByteArray& path)
{
    const std::string_view view(path.constData(), static_cast<size_t>(path.size()));
    const std::string_view name = lastComponent(view);
    if (name.empty() || name == "/")
        return false;
    const size_t slash = view.rfind('/', static_cast<size_t>(name.data() - view.data()));
    const QByteArray folder = slash == 0 ? QByteArray("/") : QByteArray(view.data(), static_cast<qsizetype>(slash));
    const int fd = ::open((folder + "/.hidden").constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const QSet<QByteArray> names = parseHiddenNames(readAndClose(fd, kHiddenFileLimit));
    return names.contains(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

uint32_t timestampFromStat(const struct stat& st)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(st.st_mtime) + kVESecondsFrom1904To1970));
}

bool isApplicationDesktopEntryAt(int folderFd, const char* name)
{
    return VEDesktopEntry::isApplicationAt(folderFd, name);
}

// --- One level of a listing ---

enum class Flavour { Every, Applications, Folders };

struct Options {
    Flavour flavour = Flavour::Every;
    bool includeFolders = true;
    bool searchSubfolders = false;
    bool searchSystemFolders = true;
    QList<uint32_t>* timestamps = nullptr;
};

// One entry of a folder being listed. Its name lives in the level's name buffer
// (NUL-terminated); a resolved alias refers to its target instead.
struct Item {
    uint32_t offset = 0;
    uint32_t length = 0;
    unsigned char type = DT_UNKNOWN;
    bool skip = false;
    bool container = false;
    bool package = false;
    bool application = false;
    bool systemName = false;
    int target = -1; // index into Level::targets
    uint32_t timestamp = 0;
};

struct Level {
    std::vector<char> names; // the directory records as getdents64 returned them
    size_t used = 0;         // bytes of names filled
    std::vector<Item> items;
    std::vector<QString> targets;
    void clear()
    {
        used = 0;
        items.clear();
        targets.clear();
    }
    std::string_view name(const Item& item) const { return {names.data() + item.offset, item.length}; }
    const char* cName(const Item& item) const { return names.data() + item.offset; }
};

// Layout of the records that getdents64 returns (struct linux_dirent64).
constexpr size_t kDirentReclenOffset = 16;
constexpr size_t kDirentTypeOffset = 18;
constexpr size_t kDirentNameOffset = 19;

QByteArray joinBytes(const QByteArray& folder, std::string_view name)
{
    QByteArray path;
    path.reserve(folder.size() + 1 + static_cast<qsizetype>(name.size()));
    path.append(folder);
    if (!folder.endsWith('/'))
        path.append('/');
    path.append(name.data(), static_cast<qsizetype>(name.size()));
    return path;
}

// The entry's path: the folder's path, one separator and the name. False when
// the name's bytes cannot be carried through a path string.
bool joinPath(const QString& folder, std::string_view name, QString* out)
{
    const qsizetype separator = folder.endsWith(QLatin1Char('/')) ? 0 : 1;
    const qsizetype prefix = folder.size() + separator;
    QString path(prefix + static_cast<qsizetype>(name.size()), Qt::Uninitialized);
    QChar* data = path.data();
    std::memcpy(static_cast<void*>(data), folder.constData(), static_cast<size_t>(folder.size()) * sizeof(QChar));
    if (separator)
        data[folder.size()] = QLatin1Char('/');
    const qsizetype length = decodeUtf8(name, data + prefix);
    if (length < 0)
        return false;
    path.truncate(prefix + length);
    *out = std::move(path);
    return true;
}

// Fills in the kinds of a resolved alias from its target. False when the target
// cannot be used (then the alias file keeps its own kinds).
bool describeTarget(const QByteArray& targetBytes, const Options& options, Level& level, Item& item)
{
    struct stat st;
    if (::stat(targetBytes.constData(), &st) != 0)
        return false;
    QString targetPath;
    const std::string_view view(targetBytes.constData(), static_cast<size_t>(targetBytes.size()));
    if (!decodeName(view, &targetPath))
        return false;
    const std::string_view name = lastComponent(view);
    item.container = S_ISDIR(st.st_mode);
    item.package = item.container && isPackageName(name);
    item.systemName = item.container && isSystemFolderName(name);
    item.application = false;
    if (options.flavour == Flavour::Applications) {
        if (item.package)
            item.application = isApplicationPackageName(name);
        else if (S_ISREG(st.st_mode) && isDesktopEntryName(name))
            item.application = isApplicationDesktopEntryAt(AT_FDCWD, targetBytes.constData());
    }
    item.timestamp = timestampFromStat(st);
    item.target = static_cast<int>(level.targets.size());
    level.targets.push_back(std::move(targetPath));
    return true;
}

// Reads the open folder `fd` with getdents64: the names in the order the file
// system returns them, each with its kinds. The entry type of the directory
// record decides the kinds; only an entry of unknown type is asked about with
// fstatat, and only an alias that is followed or a folder whose timestamp is
// wanted costs another query.
void readLevel(int fd, const QByteArray& folderBytes, const Options& options, Level& level)
{
    level.clear();

    // The records go straight into the level's storage (kept from folder to
    // folder at this depth), which grows while a large folder is read.
    for (;;) {
        if (level.names.size() - level.used < kListingReadSize)
            level.names.resize(std::max(level.names.size() * 2, level.used + kListingReadSize));
        const long n = ::syscall(SYS_getdents64, fd, level.names.data() + level.used, level.names.size() - level.used);
        if (n <= 0)
            break; // the end, or a folder that vanished while it was read
        level.used += static_cast<size_t>(n);
    }
    bool hasHiddenFile = false;
    for (size_t at = 0; at < level.used;) {
        const char* record = level.names.data() + at;
        unsigned short recordLength = 0;
        std::memcpy(&recordLength, record + kDirentReclenOffset, sizeof recordLength);
        if (recordLength == 0)
            break;
        const char* name = record + kDirentNameOffset;
        const size_t offset = at + kDirentNameOffset;
        at += recordLength;
        if (name[0] == '\0' || name[0] == '.') {
            if (std::strcmp(name, ".hidden") == 0)
                hasHiddenFile = true;
            continue;
        }
        Item item;
        item.offset = static_cast<uint32_t>(offset);
        item.length = static_cast<uint32_t>(std::strlen(name));
        item.type = static_cast<unsigned char>(record[kDirentTypeOffset]);
        level.items.push_back(item);
    }

    QSet<QByteArray> hiddenNames;
    if (hasHiddenFile)
        hiddenNames = parseHiddenNames(
            readAndClose(::openat(fd, ".hidden", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), kHiddenFileLimit));

    const bool followAliases = !options.searchSubfolders;
    const bool wantTimestamps = options.timestamps != nullptr;
    const bool wantApplications = options.flavour == Flavour::Applications;
    for (Item& item : level.items) {
        const std::string_view name = level.name(item);
        if (!hiddenNames.isEmpty() && hiddenNames.contains(QByteArray::fromRawData(name.data(), item.length))) {
            item.skip = true;
            continue;
        }
        struct stat st;
        bool haveStat = false;
        if (item.type == DT_UNKNOWN) {
            if (::fstatat(fd, level.cName(item), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                item.skip = true; // vanished meanwhile
                continue;
            }
            haveStat = true;
            item.type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }

        if (item.type == DT_LNK && followAliases) {
            VEFileReference reference{joinBytes(folderBytes, name)};
            if (resolveAliasFSRef(reference) && describeTarget(reference.path, options, level, item)) {
                // The target is listed in the alias's place: a dot name or a
                // name of its folder's hidden file stays out, reached this way too.
                const std::string_view view(reference.path.constData(), static_cast<size_t>(reference.path.size()));
                const std::string_view targetName = lastComponent(view);
                if ((!targetName.empty() && targetName.front() == '.') || isListedAsHidden(reference.path))
                    item.skip = true;
                continue;
            }
        }

        item.container = item.type == DT_DIR;
        item.systemName = item.container && isSystemFolderName(name);
        item.package = item.container && isPackageName(name);
        if (wantApplications) {
            if (item.package)
                item.application = isApplicationPackageName(name);
            else if (item.type == DT_REG && isDesktopEntryName(name))
                item.application = isApplicationDesktopEntryAt(fd, level.cName(item));
        }
        if (wantTimestamps && item.container && !item.package) {
            if (haveStat || ::fstatat(fd, level.cName(item), &st, 0) == 0)
                item.timestamp = timestampFromStat(st);
        }
    }
}

// What one listing carries from level to level: each depth's level, whose
// storage is reused by the next folder at that depth.
struct Listing {
    std::vector<std::unique_ptr<Level>> levels;
    QStringList out;
};

// Folders are opened relative to their parent's descriptor, which stays open
// while its subfolders are listed; below this depth the parents are closed and
// folders opened by their whole path, so that a deep tree cannot use up the
// process's descriptors.
constexpr size_t kMaxOpenParents = 64;

// Lists the folder `nameInParent` of the open folder `parentFd` (or, when
// parentFd is -1, the folder at folderBytes) into the listing.
void listLevel(Listing& listing, const Options& options, int parentFd, const char* nameInParent,
               const QByteArray& folderBytes, const QString& folderPath, size_t depth)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // Subfolders were directories when their parent was read: never follow a
    // link that has taken a folder's place since.
    const int fd = parentFd >= 0 ? ::openat(parentFd, nameInParent, kFlags | O_NOFOLLOW)
                                 : ::open(folderBytes.constData(), kFlags | (depth > 0 ? O_NOFOLLOW : 0));
    if (fd < 0)
        return;
    if (listing.levels.size() <= depth)
        listing.levels.push_back(std::make_unique<Level>());
    Level& level = *listing.levels[depth];
    readLevel(fd, folderBytes, options, level);
    int childParent = fd;
    if (depth >= kMaxOpenParents) {
        ::close(fd);
        childParent = -1;
    }
    auto listChild = [&](const Options& childOptions, std::string_view name, const QString& path) {
        listLevel(listing, childOptions, childParent, name.data(),
                  joinBytes(folderBytes, name), path, depth + 1);
    };
    QStringList& out = listing.out;
    for (const Item& item : level.items) {
        if (item.skip)
            continue;
        const std::string_view name = level.name(item);
        const bool allowed = options.searchSystemFolders || !item.systemName;
        const bool enter = options.searchSubfolders && item.container && !item.package;
        const bool needPath = options.flavour == Flavour::Every || item.application ||
                              (item.container && !item.package && (enter || options.flavour == Flavour::Folders));
        if (!needPath)
            continue;
        QString path;
        if (item.target >= 0)
            path = level.targets[static_cast<size_t>(item.target)];
        else if (!joinPath(folderPath, name, &path))
            continue;
        switch (options.flavour) {
        case Flavour::Every:
            if (!item.container || item.package || (options.includeFolders && allowed))
                out.append(enter ? path : std::move(path));
            if (enter && allowed)
                listChild(options, name, path);
            break;
        case Flavour::Applications:
            if (item.application)
                out.append(std::move(path));
            else if (enter && allowed)
                listChild(options, name, path);
            break;
        case Flavour::Folders:
            if (!item.container || item.package)
                break;
            out.append(path);
            if (options.timestamps)
                options.timestamps->append(item.timestamp);
            if (options.searchSubfolders) {
                Options deeper = options;
                deeper.timestamps = nullptr;
                listChild(deeper, name, path);
            }
            break;
        }
    }
    if (childParent >= 0)
        ::close(childParent);
}

QStringList list(const QString& path, const Options& options)
{
    const QString folder = resolveAliasFileAtPath(path);
    const QByteArray bytes = QFile::encodeName(folder);
    if (bytes.isEmpty())
        return {};
    Listing listing;
    listLevel(listing, options, -1, nullptr, bytes, folder, 0);
    return std::move(listing.out);
}

} // namespace

// --- Listings ---

QStringList absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(
    const QString& path, bool includeFolders, bool searchSubfolders, bool searchSystemFolders)
{
    Options options;
    options.flavour = Flavour::Every;
    options.includeFolders = includeFolders;
    options.searchSubfolders = searchSubfolders;
    options.searchSystemFolders = searchSystemFolders;
    return list(path, options);
}

QStringList absoluteDirectoryContentsAtPath(const QString& path)
{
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
    return list(path, options);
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
    options.timestamps = timestamps;
    return list(path, options);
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
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return timestampFromStat(st);
}

QString resolveAliasFileAtPath(const QString& path)
{
    std::optional<VEFileReference> reference = VEFileReference::fromPath(path);
    if (!reference)
        return path;
    struct stat st;
    if (::lstat(reference->path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    const std::optional<QString> target = resolveAliasFSRef(*reference);
    return target ? *target : path;
}

std::optional<QString> resolveAliasFSRef(VEFileReference& reference)
{
    if (reference.path.isEmpty())
        return std::nullopt;
    char* resolved = ::realpath(reference.path.constData(), nullptr);
    if (!resolved)
        return std::nullopt; // broken, looping or unreadable chain
    const size_t length = std::strlen(resolved);
    QString target;
    const bool fits = length + 1 <= static_cast<size_t>(kVEResolvedPathBufferSize);
    const bool decoded = fits && decodeName(std::string_view(resolved, length), &target);
    if (!decoded) {
        std::free(resolved);
        return std::nullopt;
    }
    reference.path = QByteArray(resolved, static_cast<qsizetype>(length));
    std::free(resolved);
    return target;
}

bool isFilePackageExtension(const QString& extension)
{
    const QByteArray utf8 = extension.toUtf8();
    return isPackageExtension(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

bool isFilePackageAtPath(const QString& path)
{
    bool isDirectory = false;
    return isFilePackageExtension(pathExtension(path)) && fileExistsAtPathIsDirectory(path, &isDirectory) &&
           isDirectory;
}

bool fileExistsAtPathIsDirectory(const QString& path, bool* isDirectory)
{
    struct stat st;
    const bool exists = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(st.st_mode);
    return exists;
}

bool isApplicationDesktopEntryAtPath(const QString& path)
{
    if (pathExtension(path) != kVEDesktopEntryExtension)
        return false;
    return isApplicationDesktopEntryAt(AT_FDCWD, QFile::encodeName(path).constData());
}

QString displayNameAtPath(const QString& path)
{
    if (pathExtension(path) == kVEDesktopEntryExtension) {
        const std::optional<VEDesktopEntry> entry = VEDesktopEntry::readAtPath(path);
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
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 1 && path.at(0) == QLatin1Char('/'))
        return path.first(1);
    const qsizetype slash = lastIndexOfUnit(path.first(end), u'/');
    return path.sliced(slash + 1, end - slash - 1);
}

QStringView pathExtensionView(QStringView path)
{
    const QStringView name = lastPathComponentView(path);
    const qsizetype dot = lastIndexOfUnit(name, u'.');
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
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.left(end - extension->size() - 1);
}

QStringList applicationFolders()
{
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    folders.append(dataHome + QStringLiteral("/applications"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share/:/usr/share/");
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
    const QByteArray bytes = QFile::encodeName(path);
    struct stat st;
    if (::lstat(bytes.constData(), &st) != 0)
        return std::nullopt;
    return VEFileReference{bytes};
}
