#include "services/VEFileManagerAdditions.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QUtf8StringView>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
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

// A name in the file system's encoding, decoded; false when the bytes would not
// come back unchanged from the decoded string.
bool decodeName(std::string_view bytes, QString* out)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        *out = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return true;
    }
    const QUtf8StringView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!view.isValidUtf8())
        return false;
    *out = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

std::string_view nameExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

bool isPackageName(std::string_view name)
{
    const std::string_view extension = nameExtension(name);
    return extension == "app" || extension == "vlplug";
}

bool isApplicationPackageName(std::string_view name)
{
    return nameExtension(name) == "app";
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

constexpr qsizetype kDesktopEntryLimit = 256 * 1024;

// The keys of a desktop entry's main group that the program uses.
struct DesktopEntry {
    QByteArray type;
    bool noDisplay = false;
    bool hidden = false;
    QList<QPair<QByteArray, QByteArray>> names; // locale ("" for the default) and raw value
};

DesktopEntry parseDesktopEntry(const QByteArray& data)
{
    DesktopEntry entry;
    bool inMainGroup = false;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArray line = data.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (inMainGroup)
                break; // the main group has ended
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Type")
            entry.type = value;
        else if (key == "NoDisplay")
            entry.noDisplay = value == "true";
        else if (key == "Hidden")
            entry.hidden = value == "true";
        else if (key == "Name")
            entry.names.append({QByteArray(), value});
        else if (key.startsWith("Name[") && key.endsWith(']'))
            entry.names.append({key.mid(5, key.size() - 6), value});
    }
    return entry;
}

bool isApplicationEntry(const DesktopEntry& entry)
{
    return entry.type == "Application" && !entry.noDisplay && !entry.hidden;
}

bool desktopEntryAtIsApplication(int dirfd, const char* name)
{
    const int fd = ::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    return isApplicationEntry(parseDesktopEntry(readAndClose(fd, kDesktopEntryLimit)));
}

// The locale names a desktop entry's localized keys are matched against, most
// specific first (lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang).
QList<QByteArray> messageLocales()
{
    QByteArray locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qgetenv(variable);
        if (!locale.isEmpty())
            break;
    }
    if (locale.isEmpty() || locale == "C" || locale == "POSIX" || locale.startsWith("C."))
        return {};
    QByteArray modifier;
    const qsizetype at = locale.indexOf('@');
    if (at >= 0) {
        modifier = locale.mid(at + 1);
        locale.truncate(at);
    }
    const qsizetype dot = locale.indexOf('.');
    if (dot >= 0)
        locale.truncate(dot);
    QByteArray language = locale;
    QByteArray country;
    const qsizetype underscore = locale.indexOf('_');
    if (underscore >= 0) {
        language = locale.left(underscore);
        country = locale.mid(underscore + 1);
    }
    QList<QByteArray> result;
    if (!country.isEmpty() && !modifier.isEmpty())
        result.append(language + '_' + country + '@' + modifier);
    if (!country.isEmpty())
        result.append(language + '_' + country);
    if (!modifier.isEmpty())
        result.append(language + '@' + modifier);
    result.append(language);
    return result;
}

QString unescapeDesktopValue(const QByteArray& raw)
{
    QByteArray value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c != '\\' || i + 1 == raw.size()) {
            value.append(c);
            continue;
        }
        const char next = raw.at(++i);
        switch (next) {
        case 's': value.append(' '); break;
        case 'n': value.append('\n'); break;
        case 't': value.append('\t'); break;
        case 'r': value.append('\r'); break;
        case '\\': value.append('\\'); break;
        default: value.append('\\').append(next); break;
        }
    }
    return QString::fromUtf8(value);
}

std::optional<QString> localizedName(const DesktopEntry& entry)
{
    const QList<QByteArray> locales = messageLocales();
    for (const QByteArray& locale : locales) {
        for (const auto& [key, value] : entry.names) {
            if (key == locale && !value.isEmpty())
                return unescapeDesktopValue(value);
        }
    }
    for (const auto& [key, value] : entry.names) {
        if (key.isEmpty() && !value.isEmpty())
            return unescapeDesktopValue(value);
    }
    return std::nullopt;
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

// --- One level of a listing ---

enum class Flavour { Every, Applications, Folders };

struct Options {
    Flavour flavour = Flavour::Every;
    bool includeFolders = true;
    bool searchSubfolders = false;
    bool searchSystemFolders = true;
    QList<uint32_t>* timestamps = nullptr;
};

struct Entry {
    QString path;      // the entry's path, or the target's for a resolved alias
    QByteArray bytes;  // the same path in the file system's encoding (folders only)
    bool systemName = false;
    bool container = false;
    bool package = false;
    bool application = false;
    uint32_t timestamp = 0;
};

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

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Fills in the kinds of a resolved alias from its target. False when the target
// cannot be used (then the alias file keeps its own kinds).
bool describeTarget(const QByteArray& targetBytes, const Options& options, Entry& entry)
{
    struct stat st;
    if (::stat(targetBytes.constData(), &st) != 0)
        return false;
    QString targetPath;
    const std::string_view view(targetBytes.constData(), static_cast<size_t>(targetBytes.size()));
    if (!decodeName(view, &targetPath))
        return false;
    const std::string_view name = lastComponent(view);
    entry.path = targetPath;
    entry.bytes = targetBytes;
    entry.container = S_ISDIR(st.st_mode);
    entry.package = entry.container && isPackageName(name);
    entry.systemName = isSystemFolderName(name);
    if (options.flavour == Flavour::Applications) {
        if (entry.package)
            entry.application = isApplicationPackageName(name);
        else if (S_ISREG(st.st_mode) && isDesktopEntryName(name))
            entry.application = isApplicationDesktopEntryAtPath(targetPath);
    }
    entry.timestamp = timestampFromStat(st);
    return true;
}

// Reads one folder: the names in the platform's order, each with its kinds.
// Entries to leave out (dot names, hidden ones, names that cannot be carried)
// are dropped here. False when the folder cannot be read.
bool readLevel(const QByteArray& folderBytes, const QString& folderPath, const Options& options,
               std::vector<Entry>& entries)
{
    const int fd = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }

    // The names first, as the directory returns them.
    struct Name {
        qsizetype offset;
        qsizetype length;
        unsigned char type;
    };
    QByteArray names;
    std::vector<Name> list;
    bool hasHiddenFile = false;
    while (struct dirent* d = ::readdir(dir)) {
        const size_t length = std::strlen(d->d_name);
        if (length == 0 || d->d_name[0] == '.') {
            if (std::strcmp(d->d_name, ".hidden") == 0)
                hasHiddenFile = true;
            continue;
        }
        list.push_back(Name{names.size(), static_cast<qsizetype>(length), d->d_type});
        names.append(d->d_name, static_cast<qsizetype>(length));
    }

    QSet<QByteArray> hiddenNames;
    if (hasHiddenFile)
        hiddenNames = parseHiddenNames(
            readAndClose(::openat(fd, ".hidden", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), kHiddenFileLimit));

    const bool followAliases = !options.searchSubfolders;
    const bool wantTimestamps = options.timestamps != nullptr;
    entries.reserve(list.size());
    for (const Name& n : list) {
        const std::string_view name(names.constData() + n.offset, static_cast<size_t>(n.length));
        if (!hiddenNames.isEmpty() && hiddenNames.contains(QByteArray(name.data(), n.length)))
            continue;
        unsigned char type = n.type;
        struct stat st;
        bool haveStat = false;
        if (type == DT_UNKNOWN) {
            const std::string nameString(name);
            if (::fstatat(fd, nameString.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // vanished meanwhile
            haveStat = true;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }

        Entry entry;
        if (type == DT_LNK && followAliases) {
            VEFileReference reference{joinBytes(folderBytes, name)};
            if (resolveAliasFSRef(reference) && describeTarget(reference.path, options, entry)) {
                if (isListedAsHidden(reference.path))
                    continue;
                entries.push_back(std::move(entry));
                continue;
            }
            entry = Entry{};
        }

        QString decoded;
        if (!decodeName(name, &decoded))
            continue;
        entry.path = joinPath(folderPath, decoded);
        entry.container = type == DT_DIR;
        entry.systemName = entry.container && isSystemFolderName(name);
        entry.package = entry.container && isPackageName(name);
        if (entry.container && !entry.package)
            entry.bytes = joinBytes(folderBytes, name);
        if (options.flavour == Flavour::Applications) {
            if (entry.package) {
                entry.application = isApplicationPackageName(name);
            } else if (type == DT_REG && isDesktopEntryName(name)) {
                const std::string nameString(name);
                entry.application = desktopEntryAtIsApplication(fd, nameString.c_str());
            }
        }
        if (wantTimestamps && entry.container && !entry.package) {
            const std::string nameString(name);
            if (haveStat || ::fstatat(fd, nameString.c_str(), &st, 0) == 0)
                entry.timestamp = timestampFromStat(st);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

void listLevel(const QByteArray& folderBytes, const QString& folderPath, const Options& options, QStringList& out)
{
    std::vector<Entry> entries;
    if (!readLevel(folderBytes, folderPath, options, entries))
        return;
    for (Entry& entry : entries) {
        const bool allowed = options.searchSystemFolders || !entry.systemName;
        const bool enter = options.searchSubfolders && entry.container && !entry.package;
        switch (options.flavour) {
        case Flavour::Every:
            if (!entry.container || entry.package || (options.includeFolders && allowed))
                out.append(entry.path);
            if (enter && allowed)
                listLevel(entry.bytes, entry.path, options, out);
            break;
        case Flavour::Applications:
            if (entry.application)
                out.append(entry.path);
            else if (enter && allowed)
                listLevel(entry.bytes, entry.path, options, out);
            break;
        case Flavour::Folders:
            if (!entry.container || entry.package)
                break;
            out.append(entry.path);
            if (options.timestamps)
                options.timestamps->append(entry.timestamp);
            if (options.searchSubfolders) {
                Options deeper = options;
                deeper.timestamps = nullptr;
                listLevel(entry.bytes, entry.path, deeper, out);
            }
            break;
        }
        entry = Entry{}; // frees this entry's temporaries before the next one
    }
}

QStringList list(const QString& path, const Options& options)
{
    QStringList out;
    const QString folder = resolveAliasFileAtPath(path);
    const QByteArray bytes = QFile::encodeName(folder);
    if (bytes.isEmpty())
        return out;
    listLevel(bytes, folder, options, out);
    return out;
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
    return kVEPackageExtensions.contains(extension);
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
    return desktopEntryAtIsApplication(AT_FDCWD, QFile::encodeName(path).constData());
}

QString displayNameAtPath(const QString& path)
{
    if (pathExtension(path) == kVEDesktopEntryExtension) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (std::optional<QString> name = localizedName(parseDesktopEntry(readAndClose(fd, kDesktopEntryLimit))))
                return *name;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    return lastPathComponent(path);
}

// --- Names ---

QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 1 && path.at(0) == QLatin1Char('/'))
        return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString pathExtension(const QString& path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

namespace {
// The integer value of a string: optional leading white space, an optional sign
// and the leading decimal digits; 0 when there are no digits.
bool hasNonZeroIntegerValue(const QString& text)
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

std::optional<QString> realPathExtension(const QString& path)
{
    const QString extension = pathExtension(path);
    if (extension.isEmpty() || extension == QLatin1String("0") || hasNonZeroIntegerValue(extension))
        return std::nullopt;
    return extension;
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
