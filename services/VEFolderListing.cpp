#include "services/VEFolderListing.h"

#include "services/VEDesktopEntry.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEFileSystemNames.h"
#include "platform/VEPathBytes.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace VEFolderListing {
namespace {

using namespace VEFileSystemNames;
using VEFileManagerAdditions::resolveAliasFileAtPath;
using VEFileManagerAdditions::resolveAliasFSRef;

// Listings read folders in pieces of at least this size.
constexpr size_t kListingReadSize = 32 * 1024;

// --- One level of a listing ---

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

// The same for a name that is not UTF-8: its bytes escaped.
bool joinEscaped(const QString& folder, std::string_view name, QString* out)
{
    *out = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + VEPathBytes::decode(name);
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
            item.application = VEDesktopEntry::isApplicationAt(AT_FDCWD, targetBytes.constData());
    }
    item.timestamp = timestampFromStat(st);
    item.target = static_cast<int>(level.targets.size());
    level.targets.push_back(std::move(targetPath));
    return true;
}

// Reads the directory records of the open folder `fd` with getdents64 straight
// into the level's storage (kept from folder to folder at this depth), which
// grows while a large folder is read, and makes an item of every name that does
// not begin with ".", in the order the file system returns them. True when the
// folder has a ".hidden" file.
bool readRecords(int fd, Level& level)
{
    level.clear();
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
    return hasHiddenFile;
}

// An alias in a flat listing: the target is listed in its place. True when the
// target can be used; a dot name or a name of its folder's hidden file stays
// out, reached this way too.
bool describeAlias(const QByteArray& folderBytes, std::string_view name, const Options& options, Level& level,
                   Item& item)
{
    VEFileReference reference{joinBytes(folderBytes, name)};
    if (!resolveAliasFSRef(reference) || !describeTarget(reference.path, options, level, item))
        return false;
    const std::string_view view(reference.path.constData(), static_cast<size_t>(reference.path.size()));
    const std::string_view targetName = lastComponent(view);
    if ((!targetName.empty() && targetName.front() == '.') || isListedAsHidden(reference.path))
        item.skip = true;
    return true;
}

// Fills in the kinds of one entry of the open folder `fd`. The entry type of the
// directory record decides them; only an entry of unknown type is asked about
// with fstatat, and only an alias that is followed or a folder whose timestamp
// is wanted costs another query.
void describeItem(int fd, const QByteArray& folderBytes, const Options& options, const QSet<QByteArray>& hiddenNames,
                  Level& level, Item& item)
{
    const std::string_view name = level.name(item);
    if (!hiddenNames.isEmpty() && hiddenNames.contains(QByteArray::fromRawData(name.data(), item.length))) {
        item.skip = true;
        return;
    }
    struct stat st;
    bool haveStat = false;
    if (item.type == DT_UNKNOWN) {
        if (::fstatat(fd, level.cName(item), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            item.skip = true; // vanished meanwhile
            return;
        }
        haveStat = true;
        item.type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    // Aliases are followed in flat listings only.
    if (item.type == DT_LNK && !options.searchSubfolders && describeAlias(folderBytes, name, options, level, item))
        return;

    item.container = item.type == DT_DIR;
    item.systemName = item.container && isSystemFolderName(name);
    item.package = item.container && isPackageName(name);
    if (options.flavour == Flavour::Applications) {
        if (item.package)
            item.application = isApplicationPackageName(name);
        else if (item.type == DT_REG && isDesktopEntryName(name))
            item.application = VEDesktopEntry::isApplicationAt(fd, level.cName(item));
    }
    if (options.timestamps != nullptr && item.container && !item.package) {
        if (haveStat || ::fstatat(fd, level.cName(item), &st, 0) == 0)
            item.timestamp = timestampFromStat(st);
    }
}

// Reads the open folder `fd`: the names in the order the file system returns
// them, each with its kinds.
void readLevel(int fd, const QByteArray& folderBytes, const Options& options, Level& level)
{
    QSet<QByteArray> hiddenNames;
    if (readRecords(fd, level))
        hiddenNames = parseHiddenNames(
            readAndClose(::openat(fd, ".hidden", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), kHiddenFileLimit));
    for (Item& item : level.items)
        describeItem(fd, folderBytes, options, hiddenNames, level, item);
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
        else if (!joinPath(folderPath, name, &path) && !(options.keepUndecodableNames && joinEscaped(folderPath, name, &path)))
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

} // namespace

QStringList list(const QString& path, const Options& options)
{
    const QString folder = resolveAliasFileAtPath(path);
    const QByteArray bytes = VEPathBytes::encode(folder);
    if (bytes.isEmpty())
        return {};
    Listing listing;
    listLevel(listing, options, -1, nullptr, bytes, folder, 0);
    return std::move(listing.out);
}

} // namespace VEFolderListing
