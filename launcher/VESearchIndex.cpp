/*
 * Keeps two searchable path indexes, one of applications and one of documents, filled by a
 * background worker thread from folder lists that the caller sets and then starts with startScan.
 * A pass skips each root whose timestamp is unchanged, lists the rest, and publishes its entries
 * in batches under mPathArrayLock, the lock that filter, rankedFilter and the other readers hold.
 * In live mode the worker first watches the roots; between passes it waits on the folder watcher
 * and on an eventfd, applies the watcher's changes, and periodically relists folders that are
 * beyond the watch limit. mFolderLock guards the folder lists and timestamps, mRequestLock the
 * pending request and worker state, and mSearchingLock lets only one writer change the indexes at
 * a time. Desktop entries are read with GLib's key files for their shown names, other names and
 * actions, and a desktop file id is kept by the first entry seen with it.
 */
#include "launcher/VESearchIndex.h"

#include "launcher/VESmartMatch.h"

#include "services/VEDesktopEntry.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEFileSystemNames.h"
#include "services/VEFolderListing.h"
#include "platform/VEPathBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <glib.h>

#include <algorithm>
#include <tuple>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

constexpr const char* kMainGroup = "Desktop Entry";

// Copies a GLib string and frees it; a null pointer gives a null QString.
QString takeString(gchar* value)
{
    const QString result = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return result;
}

// The desktops named by $XDG_CURRENT_DESKTOP (colon-separated).
QStringList currentDesktops()
{
    // For example "GNOME:Unity" gives ["GNOME", "Unity"]; an unset variable gives an empty list.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// Reports separately whether the key exists at all, because an absent OnlyShowIn means "shown
// everywhere" while an OnlyShowIn that names none of the current desktops means "hidden". The loop
// stops at the first match.
bool listsAnyOf(GKeyFile* file, const char* key, const QStringList& desktops, bool* present)
{
    gsize count = 0;
    gchar** values = g_key_file_get_string_list(file, kMainGroup, key, &count, nullptr);
    *present = values != nullptr;
    bool found = false;
    for (gsize i = 0; values && i < count && !found; ++i)
        found = desktops.contains(QString::fromUtf8(values[i]));
    g_strfreev(values);
    return found;
}

// Whether the program a desktop entry's TryExec names is installed: an
// executable file at an absolute path, else one found on $PATH.
bool isInstalledProgram(const QString& program)
{
    // A name containing a slash must be an absolute path to an executable regular file:
    // "/usr/bin/foo" is checked with stat and access, "bin/foo" is always rejected, and a bare
    // "foo" is looked up on $PATH.
    if (program.contains(QLatin1Char('/'))) {
        struct stat st;
        const QByteArray bytes = QFile::encodeName(program);
        return program.startsWith(QLatin1Char('/')) && ::stat(bytes.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
               ::access(bytes.constData(), X_OK) == 0;
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Whether the path ends in ".desktop" (compared unit by unit).
bool namesDesktopEntry(QStringView path)
{
    // The comparison is exact and case-sensitive on UTF-16 units, so "App.DESKTOP" does not match;
    // length is 8.
    static constexpr char16_t kSuffix[] = u".desktop";
    constexpr qsizetype length = std::size(kSuffix) - 1;
    return path.size() >= length &&
           std::equal(kSuffix, kSuffix + length, path.utf16() + (path.size() - length));
}

bool isExistingFolder(const QString& path)
{
    bool folder = false;
    return VEFileManagerAdditions::fileExistsAtPathIsDirectory(path, &folder) && folder;
}

// What an entry of a watched folder is to the index: nothing, an item of the
// list (as the folder's listing would give it), or a folder the listing enters.
enum class EntryKind { None, Item, Folder };

EntryKind classifyEntry(const QString& path, bool applications, bool subfolders)
{
    using namespace VEFileSystemNames;
    const QByteArray bytes = VEPathBytes::encode(path);
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    const std::string_view name = lastComponent(view);
    struct stat st;
    // lstat judges a link as the link itself, so a link to a folder is never entered as a Folder.
    // Empty names, dot names, entries that cannot be stat'ed and entries listed as hidden count
    // for nothing.
    if (name.empty() || name.front() == '.' || ::lstat(bytes.constData(), &st) != 0 || isListedAsHidden(bytes))
        return EntryKind::None;
    if (S_ISDIR(st.st_mode)) {
        // Any package is an item of the document list, but in the application list only an
        // application package counts; packages are never entered.
        if (isPackageName(name))
            return !applications || isApplicationPackageName(name) ? EntryKind::Item : EntryKind::None;
        return subfolders && !isSystemFolderName(name) ? EntryKind::Folder : EntryKind::None;
    }
    // In a document folder every other kind of entry, links included, is an item.
    if (!applications)
        return EntryKind::Item;
    return S_ISREG(st.st_mode) && isDesktopEntryName(name) && VEDesktopEntry::isApplicationAt(AT_FDCWD, bytes.constData())
               ? EntryKind::Item
               : EntryKind::None;
}

// The paths of a folder's own entries whose names a path string carries
// (dot names left out).
QStringList directEntries(const QString& folder)
{
    QStringList paths;
    DIR* dir = ::opendir(VEPathBytes::encode(folder).constData());
    if (!dir)
        return paths;
    // The prefix avoids a double slash when the folder is "/" or already ends in a slash.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Skips every dot name, "." and ".." included.
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            paths.append(prefix + VEPathBytes::decode(std::string_view(entry->d_name)));
    ::closedir(dir);
    return paths;
}

// A path's bytes, as the index keeps them.
std::string pathBytes(const QString& path)
{
    return VEPathBytes::encode(path).toStdString();
}

// The listing a pass makes of a folder: names that are not UTF-8 included.
QStringList listFolder(const QString& folder, bool applications, bool subfolders)
{
    VEFolderListing::Options options;
    options.flavour = applications ? VEFolderListing::Flavour::Applications : VEFolderListing::Flavour::Every;
    // Folders appear in application listings only; system folders are never searched.
    options.includeFolders = applications;
    options.searchSubfolders = subfolders;
    options.searchSystemFolders = false;
    options.keepUndecodableNames = true;
    return VEFolderListing::list(folder, options);
}

bool isAtOrBelow(std::string_view path, const std::string& folder)
{
    // For folder "/a/b": "/a/b" and "/a/b/c" match, "/a/bc" does not. A folder ending in a slash,
    // such as "/", matches every path that starts with it.
    return path.size() >= folder.size() && path.substr(0, folder.size()) == folder &&
           (path.size() == folder.size() || path[folder.size()] == '/' || folder.ends_with('/'));
}

int64_t steadyMilliseconds()
{
    // The steady clock keeps rescan deadlines unaffected by changes to the wall clock.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---- Names ------------------------------------------------------------------------

QString VESearchNames::displayNameForPath(const QString& path)
{
    bool shown = true;
    return displayNameForPath(path, &shown);
}

QString VESearchNames::displayNameForPath(const QString& path, bool* shown)
{
    *shown = true;
    // The plain name is the last component without its extension, made displayable; it stays the
    // result unless a desktop entry supplies a localized Name.
    const QString plain = VEPathBytes::displayable(VEFileManagerAdditions::stringByDeletingRealPathExtension(
        VEFileManagerAdditions::lastPathComponent(path)));
    if (!path.endsWith(QLatin1String(".desktop")))
        return plain;
    GKeyFile* file = g_key_file_new();
    QString name = plain;
    // A .desktop file that cannot be read, or that has no "Desktop Entry" group, keeps its plain
    // name and is marked as not shown.
    if (g_key_file_load_from_file(file, VEPathBytes::encode(path).constData(), G_KEY_FILE_NONE, nullptr) &&
        g_key_file_has_group(file, kMainGroup)) {
        const QString type = takeString(g_key_file_get_string(file, kMainGroup, "Type", nullptr));
        const QString localized = takeString(g_key_file_get_locale_string(file, kMainGroup, "Name", nullptr, nullptr));
        if (!localized.isEmpty())
            name = localized;
        // g_key_file_get_boolean gives false for a missing key, so only explicit NoDisplay=true or
        // Hidden=true hide an entry; any Type other than Application hides it too.
        if (g_key_file_get_boolean(file, kMainGroup, "NoDisplay", nullptr) ||
            g_key_file_get_boolean(file, kMainGroup, "Hidden", nullptr) || type != QLatin1String("Application"))
            *shown = false;
        const QStringList desktops = currentDesktops();
        bool onlyPresent = false;
        bool notPresent = false;
        const bool onlyHere = listsAnyOf(file, "OnlyShowIn", desktops, &onlyPresent);
        const bool notHere = listsAnyOf(file, "NotShowIn", desktops, &notPresent);
        // With XDG_CURRENT_DESKTOP=GNOME, OnlyShowIn=KDE; hides the entry, NotShowIn=GNOME; hides
        // it, and an entry with neither key stays shown.
        if ((onlyPresent && !onlyHere) || (notPresent && notHere))
            *shown = false;
        // An application whose program is not installed cannot be started.
        const QString tryExec = takeString(g_key_file_get_string(file, kMainGroup, "TryExec", nullptr));
        // TryExec is looked up only for entries that are still shown.
        if (*shown && !tryExec.isEmpty() && !isInstalledProgram(tryExec))
            *shown = false;
    } else {
        *shown = false;
    }
    g_key_file_free(file);
    return name;
}

// Collects the words an application can also be found by: GenericName, the Keywords and the
// program's file name, with empty values dropped, joined one per line and case-folded. Also
// collects each listed action that has an id and a localized Name in its "Desktop Action <id>"
// group. A file that cannot be read gives empty details.
VEApplicationDetails VESearchNames::applicationDetails(const QString& path)
{
    VEApplicationDetails details;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_file(file, VEPathBytes::encode(path).constData(), G_KEY_FILE_NONE, nullptr) &&
        g_key_file_has_group(file, kMainGroup)) {
        QStringList names;
        names << takeString(g_key_file_get_locale_string(file, kMainGroup, "GenericName", nullptr, nullptr));
        gsize count = 0;
        gchar** keywords = g_key_file_get_locale_string_list(file, kMainGroup, "Keywords", nullptr, &count, nullptr);
        for (gsize i = 0; keywords && i < count; ++i)
            names << QString::fromUtf8(keywords[i]);
        g_strfreev(keywords);
        // The program: the first word of Exec, without its folder.
        const QString exec = takeString(g_key_file_get_string(file, kMainGroup, "Exec", nullptr));
        gint argc = 0;
        gchar** argv = nullptr;
        // For Exec="/usr/bin/gedit %U" the program name added is "gedit"; an Exec that does not
        // parse adds nothing.
        if (!exec.isEmpty() && g_shell_parse_argv(exec.toUtf8().constData(), &argc, &argv, nullptr) && argc > 0)
            names << QFileInfo(QString::fromUtf8(argv[0])).fileName();
        g_strfreev(argv);
        names.removeAll(QString());
        details.otherNames = VESearchNames::folded(names.join(QLatin1Char('\n')));
        gchar** actions = g_key_file_get_string_list(file, kMainGroup, "Actions", &count, nullptr);
        for (gsize i = 0; actions && i < count; ++i) {
            const QByteArray group = QByteArray("Desktop Action ") + actions[i];
            const QString name =
                takeString(g_key_file_get_locale_string(file, group.constData(), "Name", nullptr, nullptr));
            if (actions[i][0] != '\0' && !name.isEmpty())
                details.actions.push_back({QString::fromUtf8(actions[i]), name});
        }
        g_strfreev(actions);
    }
    g_key_file_free(file);
    return details;
}

std::string VESearchNames::folded(const QString& text)
{
    return foldedView(text);
}

// The result has exactly one byte per UTF-16 unit while every unit is ASCII: "ReadMe" gives
// "readme". The first unit at or above 0x80 abandons the loop and folds the whole text through Qt,
// returned as UTF-8, so "Éclair" is folded in full.
std::string VESearchNames::foldedView(QStringView text)
{
    // ASCII folds byte by byte; anything else through Qt's case folding.
    std::string result;
    result.resize(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.toString().toCaseFolded().toStdString();
        result[static_cast<size_t>(i)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return result;
}

QStringView VESearchNames::plainNameView(QStringView path)
{
    QStringView name = VEFileManagerAdditions::lastPathComponentView(path);
    const QStringView extension = VEFileManagerAdditions::realPathExtensionView(name);
    if (!extension.isEmpty())
        name.chop(extension.size() + 1);
    return name;
}

// The id is the path below the first listed folder that contains it, with slashes turned into
// dashes: "/usr/share/applications/kde/org.foo.desktop" under "/usr/share/applications" gives
// "kde-org.foo.desktop". Paths that are not .desktop files, or that lie under none of the folders,
// give an empty id.
QString VESearchNames::desktopFileId(const QString& path, const QStringList& applicationFolders)
{
    if (!path.endsWith(QLatin1String(".desktop")))
        return {};
    for (const QString& folder : applicationFolders) {
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        if (path.startsWith(prefix)) {
            QString id = path.mid(prefix.size());
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            return id;
        }
    }
    return {};
}

// ---- Folder lists ----------------------------------------------------------------

VESearchFolderList VESearchFolderLists::fromPlist(const VEPlistValue::Array& array)
{
    VESearchFolderList folders;
    for (size_t i = 0; i + 1 < array.size(); i += 2) {
        const VEPlistValue& path = array[i];
        const VEPlistValue& flag = array[i + 1];
        if (!path.isString() || path.toString().isEmpty() || !(flag.isBoolean() || flag.isNumber()))
            continue;
        const bool subfolders = flag.isBoolean() ? flag.toBool(true) : flag.toInteger() != 0;
        folders.push_back({path.toString(), subfolders});
    }
    return folders;
}

// Writes the same flat (path, flag) pairs that fromPlist reads.
VEPlistValue::Array VESearchFolderLists::toPlist(const VESearchFolderList& folders)
{
    VEPlistValue::Array array;
    array.reserve(folders.size() * 2);
    for (const VESearchFolder& folder : folders) {
        array.emplace_back(folder.path);
        array.emplace_back(folder.subfolders);
    }
    return array;
}

// The XDG application folders plus ~/Applications, keeping only the ones that exist as folders,
// each searched with its subfolders.
VESearchFolderList VESearchFolderLists::defaultApplicationFolders()
{
    VESearchFolderList folders;
    QStringList candidates = VEFileManagerAdditions::applicationFolders();
    candidates.append(QDir::homePath() + QStringLiteral("/Applications"));
    for (const QString& path : candidates)
        if (isExistingFolder(path))
            folders.push_back({path, true});
    return folders;
}

VESearchFolderList VESearchFolderLists::defaultDocumentFolders()
{
    VESearchFolderList folders;
    const QString documents = VEFileManagerAdditions::documentsFolder();
    const QString desktop = VEFileManagerAdditions::desktopFolder();
    // Without an XDG documents folder the documents location is the home folder
    // itself: scanning all of it by default is not what "documents" means.
    if (!documents.isEmpty() && documents != QDir::homePath() && isExistingFolder(documents))
        folders.push_back({documents, true});
    // The desktop is skipped when it is the home folder or the documents folder, so no root is
    // listed twice.
    if (!desktop.isEmpty() && desktop != QDir::homePath() && desktop != documents && isExistingFolder(desktop))
        folders.push_back({desktop, true});
    return folders;
}

// ---- The index -------------------------------------------------------------------

VESearchIndex::VESearchIndex()
    : mXdgApplicationFolders(VEFileManagerAdditions::applicationFolders()),
      mWakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

// Stopping is set under the request lock, and then both the condition variable and the eventfd are
// signalled, so the worker wakes whether it is waiting on the condition or blocked in poll. The
// join comes before the close, so the worker never polls a closed descriptor.
VESearchIndex::~VESearchIndex()
{
    {
        std::lock_guard lock(mRequestLock);
        mStopping.store(true);
        mPending = false;
    }
    mRequestChanged.notify_all();
    if (mWakeFd >= 0)
        (void)::eventfd_write(mWakeFd, 1);
    if (mWorker.joinable())
        mWorker.join();
    if (mWakeFd >= 0)
        ::close(mWakeFd);
}

VESearchFolderList VESearchIndex::applicationSearchPaths() const
{
    std::lock_guard lock(mFolderLock);
    return mApplicationSearchPaths;
}

VESearchFolderList VESearchIndex::fileSearchPaths() const
{
    std::lock_guard lock(mFolderLock);
    return mFileSearchPaths;
}

void VESearchIndex::setApplicationSearchPaths(VESearchFolderList folders)
{
    std::lock_guard lock(mFolderLock);
    mApplicationSearchPaths = std::move(folders);
}

void VESearchIndex::setFileSearchPaths(VESearchFolderList folders)
{
    std::lock_guard lock(mFolderLock);
    mFileSearchPaths = std::move(folders);
}

// nullopt means the folder was never stamped, as distinct from a stored timestamp of 0.
std::optional<uint32_t> VESearchIndex::folderTimestamp(const QString& path) const
{
    std::lock_guard lock(mFolderLock);
    const auto it = mFolderTimestamps.constFind(path);
    if (it == mFolderTimestamps.constEnd())
        return std::nullopt;
    return *it;
}

void VESearchIndex::setFolderTimestamp(const QString& path, uint32_t timestamp)
{
    std::lock_guard lock(mFolderLock);
    mFolderTimestamps.insert(path, timestamp);
}

// With no stamps left, the next pass lists every root again.
void VESearchIndex::removeAllFolderTimestamps()
{
    std::lock_guard lock(mFolderLock);
    mFolderTimestamps.clear();
}

// Copies both folder lists and posts them as the single pending request, replacing one that has
// not been taken yet. A request made while a pass runs is taken when that pass ends. The worker
// thread is created by the first request.
void VESearchIndex::startScan()
{
    // The pass ends at once when the index is disabled at its start.
    if (!mEnabled.load())
        return;
    VESearchFolderList applications;
    VESearchFolderList files;
    {
        std::lock_guard lock(mFolderLock);
        applications = mApplicationSearchPaths;
        files = mFileSearchPaths;
    }
    {
        std::lock_guard lock(mRequestLock);
        // After the destructor has begun, no request is posted and no thread is started.
        if (mStopping.load())
            return;
        mPendingApplications = std::move(applications);
        mPendingFiles = std::move(files);
        mPending = true;
        if (!mWorker.joinable())
            mWorker = std::thread([this] { workerLoop(); });
    }
    mRequestChanged.notify_all();
    if (mWakeFd >= 0)
        (void)::eventfd_write(mWakeFd, 1);
}

// Returns once no request is waiting and no pass is running, or once the index is stopping.
void VESearchIndex::waitUntilIdle()
{
    std::unique_lock lock(mRequestLock);
    mRequestChanged.wait(lock, [this] { return (!mPending && !mRunning) || mStopping.load(); });
}

void VESearchIndex::workerLoop()
{
    std::unique_lock lock(mRequestLock);
    for (;;) {
        // Once a watcher exists (after a live pass), the idle worker blocks in poll rather than on
        // the condition; startScan's eventfd write is what wakes it for a new request.
        if (!mPending && !mStopping.load()) {
            if (mWatcher && mWakeFd >= 0) {
                // Between passes a live index waits for its folders' changes too.
                lock.unlock();
                waitForWork();
                lock.lock();
                continue;
            }
            mRequestChanged.wait(lock, [this] { return mPending || mStopping.load(); });
        }
        if (mStopping.load())
            break;
        // Moving the request out empties the slot, and the pass runs without the request lock, so
        // startScan can post the next request meanwhile.
        const VESearchFolderList applications = std::move(mPendingApplications);
        const VESearchFolderList files = std::move(mPendingFiles);
        mPending = false;
        mRunning = true;
        lock.unlock();
        _backgroundFileSearch(applications, files);
        // The listings' memory goes back to the system, not to this thread's
        // allocator arena, where it would stay for good.
        ::malloc_trim(0);
        lock.lock();
        mRunning = false;
        // Counted only after the pass and its cleanup are done, and announced to waitUntilIdle.
        mCompletedScans.fetch_add(1);
        mRequestChanged.notify_all();
    }
    mRunning = false;
    mRequestChanged.notify_all();
}

void VESearchIndex::_backgroundFileSearch(const VESearchFolderList& applicationFolders,
                                          const VESearchFolderList& fileFolders)
{
    // mSearchingLock keeps this pass from changing the indexes while watcher events, rescans or
    // _appendFilePaths are applied.
    if (!mEnabled.load())
        return;
    std::lock_guard searching(mSearchingLock);
    // Roots are watched only in live mode, and before listing.
    if (mLive.load())
        watchRoots(applicationFolders, fileFolders);
    scanFolders(applicationFolders, true);
    scanFolders(fileFolders, false);
    if (mWatcher)
        reportUnwatched();
}

// Each root is compared with its stored timestamp: an unchanged root is skipped, and a changed one
// is stamped before it is listed. Only a root stamped before is listed in replacing mode; the
// first listing of a root only appends. The loop ends early when the index is stopping.
void VESearchIndex::scanFolders(const VESearchFolderList& folders, bool applications)
{
    using namespace VEFileManagerAdditions;
    for (const VESearchFolder& folder : folders) {
        if (mStopping.load())
            return;
        const uint32_t current = timestampForFile(folder.path);
        bool hadTimestamp = false;
        {
            std::lock_guard lock(mFolderLock);
            const auto it = mFolderTimestamps.constFind(folder.path);
            if (it != mFolderTimestamps.constEnd()) {
                if (*it == current)
                    continue;
                hadTimestamp = true;
            }
            mFolderTimestamps.insert(folder.path, current);
        }
        // Listings of a missing or unreadable folder, of a file, or of a link
        // loop are empty; links below the folder are never entered.
        const QStringList listing = listFolder(folder.path, applications, folder.subfolders);
        VEPathIndex& index = applications ? mApplicationPaths : mFilePaths;
        if (hadTimestamp)
            index.reserve(static_cast<size_t>(listing.size()));
        // Written where filtering does not look, published under the lock
        // every kMergeBatch entries, so that results grow during a large
        // listing and a keystroke never waits for the listing's work.
        size_t unpublished = 0;
        for (const QString& path : listing) {
            if (!addListedPath(index, path, applications, hadTimestamp))
                continue;
            // With a batch size of B, a listing of 2.5 B accepted entries is published three
            // times: at B, at 2 B, and after the loop.
            if (++unpublished == kMergeBatch) {
                unpublished = 0;
                std::lock_guard lock(mPathArrayLock);
                index.publish();
            }
        }
        std::lock_guard lock(mPathArrayLock);
        index.publish();
    }
}

// Returns whether the path went into the index. Paths that are not desktop entries go in under
// their plain name. Desktop entries go in under their display name; in the application list a
// hidden entry is refused, as is one whose desktop file id is already held by another path. In the
// document list a desktop entry is kept even when it would not be shown.
bool VESearchIndex::addListedPath(VEPathIndex& index, const QString& path, bool applications, bool replacing)
{
    if (!namesDesktopEntry(path)) {
        index.appendPath(path, VESearchNames::plainNameView(path), replacing);
        return true;
    }
    bool shown = true;
    const QString name = VESearchNames::displayNameForPath(path, &shown);
    if (applications) {
        if (!shown)
            return false;
        const QString id = VESearchNames::desktopFileId(path, mXdgApplicationFolders);
        if (!id.isEmpty()) {
            // The same path seen again, as in a relisting, finds its own id and is accepted.
            const auto [it, inserted] = mDesktopIds.try_emplace(id.toStdString(), path);
            if (!inserted && it->second != path)
                return false; // an entry of the same id came earlier: it stands for the application
        }
        VEApplicationDetails details = VESearchNames::applicationDetails(path);
        // Details are read through the path-array lock because rankedFilter and applicationActions
        // read them.
        std::lock_guard lock(mPathArrayLock);
        mApplicationDetails.insert(path, std::move(details));
    }
    index.appendPath(path, name, replacing);
    return true;
}

// ---- The live index ---------------------------------------------------------------

void VESearchIndex::watchRoots(const VESearchFolderList& applicationFolders, const VESearchFolderList& fileFolders)
{
    // Application roots come first, then document roots, each paired with its kind; an unchanged
    // set with an existing watcher keeps its watches.
    std::vector<std::pair<VESearchFolder, bool>> roots;
    for (const VESearchFolder& folder : applicationFolders)
        roots.emplace_back(folder, true);
    for (const VESearchFolder& folder : fileFolders)
        roots.emplace_back(folder, false);
    if (mWatcher && roots == mWatchedRoots)
        return;
    if (!mWatcher)
        mWatcher = std::make_unique<VEFolderWatcher>();
    // Any change to the set drops every watch and watches every root again, with the current
    // limit, through its resolved alias path; the rescan deadline starts over.
    mWatcher->unwatchAll();
    mWatcher->setWatchLimit(mWatchLimit.load());
    mWatchedRoots = std::move(roots);
    // Watched before they are listed, so that nothing made meanwhile is missed.
    for (const auto& [folder, applications] : mWatchedRoots)
        mWatcher->watchTree(VEFileManagerAdditions::resolveAliasFileAtPath(folder.path),
                            Scope{applications, folder.subfolders});
    mNextRescan = steadyMilliseconds() + mRescanInterval.load();
}

void VESearchIndex::reportUnwatched()
{
    // The warning is given at most once, since the flag is only ever set here.
    if (mUnwatchedReported || mWatcher->unwatched().empty())
        return;
    mUnwatchedReported = true;
    // The interval is held in milliseconds: 60000 is reported as 60 s.
    qWarning("Quick launcher: the limit of folder watches is reached; %zu folders are listed again every %d s "
             "instead of being watched",
             mWatcher->unwatched().size(), mRescanInterval.load() / 1000);
}

// Waits on the eventfd and the watcher's descriptor. The timeout is infinite unless some folders
// are unwatched; then it is the time left until the next rescan, clamped to 0..INT32_MAX, so an
// overdue rescan makes poll return at once.
void VESearchIndex::waitForWork()
{
    const bool rescanning = !mWatcher->unwatched().empty();
    int timeout = -1;
    if (rescanning)
        timeout = static_cast<int>(std::clamp<int64_t>(mNextRescan - steadyMilliseconds(), 0, INT32_MAX));
    pollfd fds[2] = {{mWakeFd, POLLIN, 0}, {mWatcher->descriptor(), POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0)
        return; // interrupted: the loop comes back
    if (fds[0].revents & POLLIN) {
        eventfd_t value = 0;
        (void)::eventfd_read(mWakeFd, &value);
    }
    if (fds[1].revents & POLLIN)
        applyEvents(mWatcher->readEvents());
    if (rescanning && steadyMilliseconds() >= mNextRescan) {
        rescanUnwatched();
        mNextRescan = steadyMilliseconds() + mRescanInterval.load();
    }
}

void VESearchIndex::publishBoth()
{
    std::lock_guard lock(mPathArrayLock);
    mApplicationPaths.publish();
    mFilePaths.publish();
}

// Applied under mSearchingLock, and published once at the end. An overflow relists every root in
// full. A removal drops the path, and the whole tree when it was a folder. Any other event
// reclassifies the path from the disk: a newly added folder is watched and listed, an item is
// added or reread, and an entry written that is no longer an item is removed. An added entry that
// counts for nothing is ignored.
void VESearchIndex::applyEvents(const std::vector<VEFolderWatcher::Event>& events)
{
    if (events.empty())
        return;
    std::lock_guard searching(mSearchingLock);
    for (const VEFolderWatcher::Event& event : events) {
        if (mStopping.load())
            return;
        if (event.kind == VEFolderWatcher::Event::Overflow) {
            // Changes were lost: every root is listed again.
            for (const auto& [folder, applications] : mWatchedRoots)
                resyncFolder(VEFileManagerAdditions::resolveAliasFileAtPath(folder.path),
                             Scope{applications, folder.subfolders}, true);
            continue;
        }
        VEPathIndex& index = event.scope.applications ? mApplicationPaths : mFilePaths;
        if (event.kind == VEFolderWatcher::Event::Removed) {
            removePath(event.path, event.folder, event.scope);
            continue;
        }
        const EntryKind kind = classifyEntry(event.path, event.scope.applications, event.scope.subfolders);
        if (kind == EntryKind::Folder && event.kind == VEFolderWatcher::Event::Added) {
            addTree(event.path, event.scope);
        } else if (kind == EntryKind::Item) {
            // A file written again keeps its place unless it is a desktop entry,
            // whose names may have changed.
            const bool reread = namesDesktopEntry(event.path);
            // A document written again that is already indexed is left as it is. Added entries,
            // desktop entries and unknown paths go through addListedPath, and when it refuses them
            // (a hidden application, or an id taken by another path) the path is removed.
            if ((event.kind == VEFolderWatcher::Event::Added || reread || !index.contains(event.path)) &&
                !addListedPath(index, event.path, event.scope.applications, true))
                removePath(event.path, false, event.scope);
        } else if (event.kind == VEFolderWatcher::Event::Written) {
            removePath(event.path, false, event.scope); // no longer an application
        }
    }
    publishBoth();
    reportUnwatched();
    mAppliedChanges.fetch_add(events.size());
}

void VESearchIndex::addTree(const QString& folder, Scope scope)
{
    using namespace VEFileManagerAdditions;
    // Watched before listing, as for the roots; every entry goes in replacing mode.
    mWatcher->watchTree(folder, scope);
    const QStringList listing = listFolder(folder, scope.applications, scope.subfolders);
    VEPathIndex& index = scope.applications ? mApplicationPaths : mFilePaths;
    for (const QString& path : listing)
        addListedPath(index, path, scope.applications, true);
}

// Removes the exact entry. For an application desktop entry it also removes every id pointing to
// it, and its details. For a folder it removes every entry at or below the path and stops watching
// it.
void VESearchIndex::removePath(const QString& path, bool folder, Scope scope)
{
    VEPathIndex& index = scope.applications ? mApplicationPaths : mFilePaths;
    const std::string bytes = pathBytes(path);
    index.remove(bytes);
    if (scope.applications && namesDesktopEntry(path)) {
        std::erase_if(mDesktopIds, [&path](const auto& id) { return id.second == path; });
        std::lock_guard lock(mPathArrayLock);
        mApplicationDetails.remove(path);
    }
    if (folder) {
        index.removeIf([&bytes](std::string_view entry) { return isAtOrBelow(entry, bytes); });
        mWatcher->unwatchTree(path);
    }
}

// Deep mode lists the whole tree, adds any paths the index lacks and remembers every listed path.
// Shallow mode looks only at the folder's own entries: it adds new items and lists, in full, any
// new subfolder that is neither watched nor already among the unwatched folders. Entries below the
// folder that were not seen are then removed.
void VESearchIndex::resyncFolder(const QString& folder, Scope scope, bool deep)
{
    using namespace VEFileManagerAdditions;
    VEPathIndex& index = scope.applications ? mApplicationPaths : mFilePaths;
    std::unordered_set<std::string> present;
    if (deep) {
        const QStringList listing = listFolder(folder, scope.applications, scope.subfolders);
        for (const QString& path : listing) {
            if (!index.contains(path))
                addListedPath(index, path, scope.applications, true);
            present.insert(pathBytes(path));
        }
    } else {
        // The folder's own entries; a new subfolder is watched (or, beyond the
        // limit, joins the folders listed again) and listed whole.
        for (const QString& path : directEntries(folder)) {
            const EntryKind kind = classifyEntry(path, scope.applications, scope.subfolders);
            if (kind == EntryKind::Item) {
                if (!index.contains(path) && !addListedPath(index, path, scope.applications, true))
                    continue;
                present.insert(pathBytes(path));
            } else if (kind == EntryKind::Folder && !mWatcher->isWatched(path) &&
                       std::none_of(mWatcher->unwatched().begin(), mWatcher->unwatched().end(),
                                    [&path](const VEFolderWatcher::Unwatched& u) { return u.path == path; })) {
                addTree(path, scope);
            }
        }
    }
    const std::string root = pathBytes(folder);
    index.removeIf([&](std::string_view entry) {
        // For root "/d": "/d" itself is never removed. In shallow mode "/d/a" is checked while
        // "/d/x/y" is kept, because a slash follows after "/d/".
        if (!isAtOrBelow(entry, root) || entry.size() == root.size())
            return false;
        if (!deep && entry.find('/', root.size() + 1) != std::string_view::npos)
            return false; // deeper: its own folder answers for it
        return !present.contains(std::string(entry));
    });
}

// Each unwatched folder whose modification time changed gets its stored time updated in the
// watcher's list and is relisted shallowly; publishing happens only when something changed.
void VESearchIndex::rescanUnwatched()
{
    std::lock_guard searching(mSearchingLock);
    // Listing may add folders to the list: walk a copy.
    const std::vector<VEFolderWatcher::Unwatched> folders = mWatcher->unwatched();
    bool changed = false;
    for (const VEFolderWatcher::Unwatched& folder : folders) {
        if (mStopping.load())
            return;
        const int64_t current = VEFolderWatcher::modificationTime(folder.path);
        if (current == folder.modified)
            continue;
        for (auto& u : mWatcher->unwatched())
            if (u.path == folder.path)
                u.modified = current;
        resyncFolder(folder.path, folder.scope, false);
        changed = true;
    }
    // Folders gone are not looked at again (their entries went with them).
    std::erase_if(mWatcher->unwatched(), [](const VEFolderWatcher::Unwatched& u) {
        bool isFolder = false;
        return !VEFileManagerAdditions::fileExistsAtPathIsDirectory(u.path, &isFolder) || !isFolder;
    });
    if (changed) {
        publishBoth();
        mAppliedChanges.fetch_add(1);
    }
}

// Substring search of the needle. Applications come first, recent ones before the index, up to
// maxApplications; then documents, recent ones first, until the total reaches maxTotal, so the
// documents get what applications left. With limits 3 and 10 there are at most 3 applications and
// at least 7 places for documents. An empty needle, or one with a NUL byte, gives no matches.
QStringList VESearchIndex::filter(const std::string& needle, const std::vector<Recent>* recentApplications,
                                  const std::vector<Recent>* recentFiles, int maxApplications, int maxTotal,
                                  int* applicationCount) const
{
    QStringList matches;
    if (applicationCount)
        *applicationCount = 0;
    if (needle.empty() || needle.find('\0') != std::string::npos)
        return matches;
    // Both limits compare against all matches so far, applications included; duplicates are never
    // appended, so only distinct paths count.
    const auto limit = [&matches](int max) { return matches.size() >= max; };
    const auto add = [&matches](const QString& path) {
        if (!matches.contains(path))
            matches.append(path);
    };
    std::lock_guard lock(mPathArrayLock);
    if (recentApplications)
        for (const Recent& recent : *recentApplications) {
            if (limit(maxApplications))
                break;
            if (recent.foldedName.find(needle) != std::string::npos)
                add(recent.path);
        }
    if (!limit(maxApplications))
        mApplicationPaths.forEachMatch(needle, [&](const QString& path) {
            add(path);
            return !limit(maxApplications);
        });
    const int applications = static_cast<int>(matches.size());
    // The count of matches taken in the application phase, which are the first entries of the
    // list.
    if (applicationCount)
        *applicationCount = applications;
    if (recentFiles)
        for (const Recent& recent : *recentFiles) {
            if (limit(maxTotal))
                break;
            if (recent.foldedName.find(needle) != std::string::npos)
                add(recent.path);
        }
    if (!limit(maxTotal))
        mFilePaths.forEachMatch(needle, [&](const QString& path) {
            add(path);
            return !limit(maxTotal);
        });
    return matches;
}

std::vector<VEApplicationDetails::Action> VESearchIndex::applicationActions(const QString& path) const
{
    std::lock_guard lock(mPathArrayLock);
    const auto it = mApplicationDetails.constFind(path);
    // An unknown path, or one without actions, gives an empty list.
    return it == mApplicationDetails.constEnd() ? std::vector<VEApplicationDetails::Action>() : it->actions;
}

std::vector<VESearchResult> VESearchIndex::rankedFilter(const std::string& needle,
                                                        const std::vector<Recent>* recentApplications,
                                                        const std::vector<Recent>* recentFiles,
                                                        const QHash<QString, double>* usage, int maxApplications,
                                                        int maxTotal) const
{
    using namespace VESmartMatch;
    std::vector<VESearchResult> results;
    const std::vector<std::string> typed = words(needle);
    // No words, a NUL byte or a non-positive maxTotal give no results.
    if (typed.empty() || needle.find('\0') != std::string::npos || maxTotal <= 0)
        return results;
    std::string letters;
    for (const std::string& word : typed)
        letters += word;
    // The longest word finds the documents' candidates.
    const std::string& key =
        *std::max_element(typed.begin(), typed.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });

    struct Candidate {
        QString path;
        bool application;
        int tier;
        int span;  // subsequences: the stretch that holds the letters
        double used;
        size_t order;
    };
    std::vector<Candidate> candidates;
    const auto usageOf = [usage](const QString& path) { return usage ? usage->value(path, 0.0) : 0.0; };
    // In the subsequence pass the tier is kSubsequence with the span of the letters, or kNoMatch.
    // In the text pass it is the better (lower) tier of the name and of the other names.
    const auto applicationTier = [&](std::string_view name, const QString& path, bool subsequence, int* span) {
        if (subsequence) {
            *span = subsequenceSpan(name, letters);
            return *span >= 0 ? int(kSubsequence) : int(kNoMatch);
        }
        // The better of its name and its other names (one a line: each starts a word).
        const int tier = substringTier(name, typed);
        const auto details = mApplicationDetails.constFind(path);
        return details == mApplicationDetails.constEnd() ? tier
                                                         : std::min(tier, substringTier(details->otherNames, typed));
    };
    // Documents: the best (tier, span, path length) kept, as many as can be shown.
    struct Document {
        int tier;
        int span;
        VEPathIndex::PathParts path;
        size_t order;
    };
    // Lower is better: tier, then span, then shorter path, then earlier order.
    const auto documentBefore = [](const Document& a, const Document& b) {
        return std::make_tuple(a.tier, a.span, a.path.size(), a.order) <
               std::make_tuple(b.tier, b.span, b.path.size(), b.order);
    };
    std::vector<Document> documents; // a heap: the worst kept on top
    // documentBefore turns the heap into a max-heap, so its front is the worst document kept. Once
    // maxTotal documents are held, a new one replaces the front only when it ranks better: with
    // maxTotal 2 holding tiers 3 and 1, a tier 2 document replaces the tier 3 one.
    const auto keep = [&](const Document& document) {
        if (static_cast<int>(documents.size()) < maxTotal) {
            documents.push_back(document);
            std::push_heap(documents.begin(), documents.end(), documentBefore);
        } else if (documentBefore(document, documents.front())) {
            std::pop_heap(documents.begin(), documents.end(), documentBefore);
            documents.back() = document;
            std::push_heap(documents.begin(), documents.end(), documentBefore);
        }
    };

    std::lock_guard lock(mPathArrayLock);
    // The subsequence pass runs only when the text pass found no candidate at all. Applications
    // are all visited; documents are reached only through the index entries matching the key, and
    // only the best maxTotal of them are kept.
    for (const bool subsequence : {false, true}) {
        // The order numbers keep each pass's encounter order among equal documents.
        size_t order = 0;
        if (recentApplications)
            for (const Recent& recent : *recentApplications) {
                int span = 0;
                const int tier = applicationTier(recent.foldedName, recent.path, subsequence, &span);
                if (tier != kNoMatch)
                    candidates.push_back({recent.path, true, tier, span, usageOf(recent.path), order++});
            }
        mApplicationPaths.forEachEntry([&](std::string_view name, VEPathIndex::PathParts bytes) {
            const QString path = VEPathIndex::pathString(bytes);
            int span = 0;
            const int tier = applicationTier(name, path, subsequence, &span);
            if (tier != kNoMatch)
                candidates.push_back({path, true, tier, span, usageOf(path), order++});
            return true;
        });
        if (recentFiles)
            for (const Recent& recent : *recentFiles) {
                const int span = subsequence ? subsequenceSpan(recent.foldedName, letters) : 0;
                const int tier = subsequence ? (span >= 0 ? int(kSubsequence) : int(kNoMatch))
                                             : substringTier(recent.foldedName, typed);
                if (tier != kNoMatch)
                    candidates.push_back({recent.path, false, tier, span, usageOf(recent.path), order++});
            }
        if (!subsequence) {
            mFilePaths.forEachMatchEntry(key, [&](std::string_view name, VEPathIndex::PathParts bytes) {
                const int tier = substringTier(name, typed);
                if (tier != kNoMatch)
                    keep({tier, 0, bytes, order++});
                return true;
            });
        } else {
            // Documents are visited through the first of the typed letters, then checked for the
            // whole subsequence.
            mFilePaths.forEachMatchEntry(std::string_view(letters.data(), 1),
                                         [&](std::string_view name, VEPathIndex::PathParts bytes) {
                                             const int span = subsequenceSpan(name, letters);
                                             if (span >= 0)
                                                 keep({int(kSubsequence), span, bytes, order++});
                                             return true;
                                         });
        }
        for (const Document& document : documents) {
            const QString path = VEPathIndex::pathString(document.path);
            candidates.push_back({path, false, document.tier, document.span, usageOf(path), document.order});
        }
        // Cleared so that the second pass, when it runs, keeps its own best documents.
        documents.clear();
        if (!candidates.empty())
            break; // near misses only when nothing matches as text
    }

    // A stable sort by tier, span, higher usage, applications before documents, and then the
    // shorter path; equal candidates keep their order of discovery.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.tier != b.tier)
            return a.tier < b.tier;
        if (a.span != b.span)
            return a.span < b.span;
        if (a.used != b.used)
            return a.used > b.used;
        if (a.application != b.application)
            return a.application;
        return a.path.size() < b.path.size();
    });
    QSet<QString> seen;
    int applications = 0;
    for (const Candidate& candidate : candidates) {
        if (static_cast<int>(results.size()) >= maxTotal)
            break;
        // Applications beyond the cap are skipped rather than ending the loop, so documents lower
        // in the order still fill the results. A path already taken, such as a recent item that is
        // also in the index, keeps only its best-ranked place.
        if (candidate.application && applications >= maxApplications)
            continue;
        if (seen.contains(candidate.path))
            continue;
        seen.insert(candidate.path);
        applications += candidate.application ? 1 : 0;
        results.push_back({candidate.path, candidate.application});
    }
    return results;
}

// Appends without replacing, one kMergeBatch slice at a time, publishing after each slice under
// mSearchingLock, so searches see the new paths grow as they are added.
void VESearchIndex::_appendFilePaths(const std::vector<VEPathIndex::Entry>& entries)
{
    std::lock_guard searching(mSearchingLock);
    for (size_t start = 0; start < entries.size(); start += kMergeBatch) {
        const size_t end = std::min(entries.size(), start + kMergeBatch);
        mFilePaths.append(entries.data() + start, entries.data() + end, false);
        std::lock_guard lock(mPathArrayLock);
        mFilePaths.publish();
    }
}

QStringList VESearchIndex::applicationPaths() const
{
    std::lock_guard lock(mPathArrayLock);
    return mApplicationPaths.paths();
}

QStringList VESearchIndex::filePaths() const
{
    std::lock_guard lock(mPathArrayLock);
    return mFilePaths.paths();
}

