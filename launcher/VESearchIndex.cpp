#include "launcher/VESearchIndex.h"

#include "services/VEFileManagerAdditions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <glib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kMainGroup = "Desktop Entry";

QString takeString(gchar* value)
{
    const QString result = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return result;
}

// The desktops named by $XDG_CURRENT_DESKTOP (colon-separated).
QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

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

// Whether the path ends in ".desktop" (compared unit by unit).
bool namesDesktopEntry(QStringView path)
{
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
    const QString plain = VEFileManagerAdditions::stringByDeletingRealPathExtension(
        VEFileManagerAdditions::lastPathComponent(path));
    if (!path.endsWith(QLatin1String(".desktop")))
        return plain;
    GKeyFile* file = g_key_file_new();
    QString name = plain;
    if (g_key_file_load_from_file(file, QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr) &&
        g_key_file_has_group(file, kMainGroup)) {
        const QString type = takeString(g_key_file_get_string(file, kMainGroup, "Type", nullptr));
        const QString localized = takeString(g_key_file_get_locale_string(file, kMainGroup, "Name", nullptr, nullptr));
        if (!localized.isEmpty())
            name = localized;
        if (g_key_file_get_boolean(file, kMainGroup, "NoDisplay", nullptr) ||
            g_key_file_get_boolean(file, kMainGroup, "Hidden", nullptr) || type != QLatin1String("Application"))
            *shown = false;
        const QStringList desktops = currentDesktops();
        bool onlyPresent = false;
        bool notPresent = false;
        const bool onlyHere = listsAnyOf(file, "OnlyShowIn", desktops, &onlyPresent);
        const bool notHere = listsAnyOf(file, "NotShowIn", desktops, &notPresent);
        if ((onlyPresent && !onlyHere) || (notPresent && notHere))
            *shown = false;
    } else {
        *shown = false;
    }
    g_key_file_free(file);
    return name;
}

std::string VESearchNames::folded(const QString& text)
{
    return foldedView(text);
}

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
    if (!desktop.isEmpty() && desktop != QDir::homePath() && desktop != documents && isExistingFolder(desktop))
        folders.push_back({desktop, true});
    return folders;
}

// ---- The index -------------------------------------------------------------------

VESearchIndex::VESearchIndex() : mXdgApplicationFolders(VEFileManagerAdditions::applicationFolders()) {}

VESearchIndex::~VESearchIndex()
{
    {
        std::lock_guard lock(mRequestLock);
        mStopping.store(true);
        mPending = false;
    }
    mRequestChanged.notify_all();
    if (mWorker.joinable())
        mWorker.join();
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

void VESearchIndex::removeAllFolderTimestamps()
{
    std::lock_guard lock(mFolderLock);
    mFolderTimestamps.clear();
}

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
        if (mStopping.load())
            return;
        mPendingApplications = std::move(applications);
        mPendingFiles = std::move(files);
        mPending = true;
        if (!mWorker.joinable())
            mWorker = std::thread([this] { workerLoop(); });
    }
    mRequestChanged.notify_all();
}

void VESearchIndex::waitUntilIdle()
{
    std::unique_lock lock(mRequestLock);
    mRequestChanged.wait(lock, [this] { return (!mPending && !mRunning) || mStopping.load(); });
}

void VESearchIndex::workerLoop()
{
    std::unique_lock lock(mRequestLock);
    for (;;) {
        mRequestChanged.wait(lock, [this] { return mPending || mStopping.load(); });
        if (mStopping.load())
            break;
        const VESearchFolderList applications = std::move(mPendingApplications);
        const VESearchFolderList files = std::move(mPendingFiles);
        mPending = false;
        mRunning = true;
        lock.unlock();
        _backgroundFileSearch(applications, files);
        lock.lock();
        mRunning = false;
        mCompletedScans.fetch_add(1);
        mRequestChanged.notify_all();
    }
    mRunning = false;
    mRequestChanged.notify_all();
}

void VESearchIndex::_backgroundFileSearch(const VESearchFolderList& applicationFolders,
                                          const VESearchFolderList& fileFolders)
{
    if (!mEnabled.load())
        return;
    std::lock_guard searching(mSearchingLock);
    scanFolders(applicationFolders, true);
    scanFolders(fileFolders, false);
}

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
        const QStringList listing =
            applications ? applicationsAtPathSearchSubfoldersSearchSystemFolders(folder.path, folder.subfolders, false)
                         : absoluteDirectoryContentsAtPathIncludeFoldersSearchSubfoldersSearchSystemFolders(
                               folder.path, false, folder.subfolders, false);
        VEPathIndex& index = applications ? mApplicationPaths : mFilePaths;
        if (hadTimestamp)
            index.reserve(static_cast<size_t>(listing.size()));
        // Written where filtering does not look, published under the lock
        // every kMergeBatch entries, so that results grow during a large
        // listing and a keystroke never waits for the listing's work.
        size_t unpublished = 0;
        for (const QString& path : listing) {
            if (!namesDesktopEntry(path)) {
                index.appendPath(path, VESearchNames::plainNameView(path), hadTimestamp);
            } else {
                bool shown = true;
                const QString name = VESearchNames::displayNameForPath(path, &shown);
                if (applications) {
                    if (!shown)
                        continue;
                    const QString id = VESearchNames::desktopFileId(path, mXdgApplicationFolders);
                    if (!id.isEmpty()) {
                        const auto [it, inserted] = mDesktopIds.try_emplace(id.toStdString(), path);
                        if (!inserted && it->second != path)
                            continue; // an entry of the same id came earlier: it stands for the application
                    }
                }
                index.appendPath(path, name, hadTimestamp);
            }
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

QStringList VESearchIndex::filter(const std::string& needle, const std::vector<Recent>* recentApplications,
                                  const std::vector<Recent>* recentFiles, int maxApplications, int maxTotal,
                                  int* applicationCount) const
{
    QStringList matches;
    if (applicationCount)
        *applicationCount = 0;
    if (needle.empty() || needle.find('\0') != std::string::npos)
        return matches;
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

