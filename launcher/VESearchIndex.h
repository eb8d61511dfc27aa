#pragma once

#include "launcher/VEFolderWatcher.h"
#include "launcher/VEPathIndex.h"
#include "services/VEPropertyList.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A folder the quick launcher scans, with its Subfolders flag.
struct VESearchFolder {
    QString path;
    bool subfolders = true;
    bool operator==(const VESearchFolder&) const = default;
};
using VESearchFolderList = std::vector<VESearchFolder>;

// The names the quick launcher matches typed text against.
namespace VESearchNames {
// The display name: a desktop entry's localized Name, else the last path
// component without its real extension.
QString displayNameForPath(const QString& path);
// The same, read from the file (desktop entries) only when the path names one.
// shown is set to false for a desktop entry kept off this desktop (NoDisplay,
// Hidden, OnlyShowIn or NotShowIn against $XDG_CURRENT_DESKTOP), whose TryExec
// program is not installed, or unreadable.
QString displayNameForPath(const QString& path, bool* shown);
// Case-folded UTF-8 form used for matching (names and typed text alike).
std::string folded(const QString& text);
std::string foldedView(QStringView text);
// The last path component without its real extension, as a view into the path.
QStringView plainNameView(QStringView path);
// The desktop-file id of a desktop entry inside one of the applications folders
// ("sub/foo.desktop" under one gives "sub-foo.desktop"); empty otherwise.
QString desktopFileId(const QString& path, const QStringList& applicationFolders);
} // namespace VESearchNames

// What else an application is called, and what else it does, from its desktop
// entry.
struct VEApplicationDetails {
    // Case-folded: the localized GenericName and Keywords and the name of the
    // program it runs, one a line.
    std::string otherNames;
    struct Action {
        QString id;
        QString name; // localized
    };
    std::vector<Action> actions;
};

namespace VESearchNames {
VEApplicationDetails applicationDetails(const QString& path);
}

// A row of smart results: a path, and whether it is an application.
struct VESearchResult {
    QString path;
    bool application = false;
    bool operator==(const VESearchResult&) const = default;
};

// Folder lists as stored: a flat array alternating folder path and Subfolders
// flag. Reading skips pairs that are not (string, boolean or number) and an odd
// last element; writing gives the flat form back.
namespace VESearchFolderLists {
VESearchFolderList fromPlist(const VEPlistValue::Array& array);
VEPlistValue::Array toPlist(const VESearchFolderList& folders);
// The default folders: the applications folders of $XDG_DATA_HOME and of every
// $XDG_DATA_DIRS folder, then ~/Applications; the documents folder, then the
// desktop folder. Only existing folders, each with Subfolders on.
VESearchFolderList defaultApplicationFolders();
VESearchFolderList defaultDocumentFolders();
} // namespace VESearchFolderLists

// The quick launcher's index: the application and document paths found by
// scanning two folder lists on a background thread, the folders' timestamps,
// and the filtering pass the search field runs on every keystroke.
//
// Threads and locks. Scans run on one worker thread the index owns, one pass at
// a time under mSearchingLock; a pass uses the folder lists as they were when
// it was asked for (requests that wait while another pass runs are merged into
// one pass with the latest lists). mPathArrayLock guards the two path lists
// between the worker's merges and the main thread's filtering; the worker
// writes new entries where filtering does not look and takes the lock (after
// mSearchingLock) only to publish them, so filtering never waits for a
// listing's work. A live index's worker also follows the folders it has
// listed (VEFolderWatcher): between passes it waits for their changes and
// applies them as they come (under mSearchingLock, published like a listing),
// and lists the folders it could not watch again every rescan interval when
// their timestamp changed. mFolderLock guards the folder lists and the timestamps, which the
// settings pane changes on the main thread while a pass may run; it is never
// held while another lock is taken. Destroying the index stops the worker after
// the folder it is listing and waits for it.
class VESearchIndex {
public:
    VESearchIndex();
    ~VESearchIndex();
    VESearchIndex(const VESearchIndex&) = delete;
    VESearchIndex& operator=(const VESearchIndex&) = delete;

    // A disabled index starts no pass (a pass asked for while enabled still runs).
    void setEnabled(bool enabled) { mEnabled.store(enabled); }
    bool isEnabled() const { return mEnabled.load(); }

    VESearchFolderList applicationSearchPaths() const;
    VESearchFolderList fileSearchPaths() const;
    void setApplicationSearchPaths(VESearchFolderList folders);
    void setFileSearchPaths(VESearchFolderList folders);

    // Timestamps by folder path (one table for both lists).
    std::optional<uint32_t> folderTimestamp(const QString& path) const;
    void setFolderTimestamp(const QString& path, uint32_t timestamp);
    void removeAllFolderTimestamps();

    // A live index watches the folders of its lists from its next pass on: an
    // entry added, renamed or removed there is added or removed at once; the
    // folders beyond the limit of watches are checked every rescan interval
    // instead (said once in the log). Without it entries only come with
    // passes and never leave.
    void setLive(bool live) { mLive.store(live); }
    bool isLive() const { return mLive.load(); }
    // A limit of watches below the system's, and the rescan interval (tests
    // and benchmarks); set before the first pass.
    void setWatchLimit(size_t limit) { mWatchLimit.store(limit); }
    void setRescanInterval(int milliseconds) { mRescanInterval.store(milliseconds); }
    static constexpr int kDefaultRescanInterval = 30000;
    // Changes applied from watches and rescans so far (tests).
    uint64_t appliedChanges() const { return mAppliedChanges.load(); }

    // Asks for one pass over both folder lists as they stand now.
    void startScan();
    // Waits until no pass runs or waits (tests and benchmarks).
    void waitUntilIdle();
    // Passes completed so far.
    uint64_t completedScans() const { return mCompletedScans.load(); }

    // The filtering pass: the matches of the typed text (case-folded UTF-8,
    // not empty) in walk order: recent applications, indexed applications (at
    // most maxApplications so far), recent documents, indexed documents (at
    // most maxTotal in all); each path once. applicationCount receives the
    // number of application matches. recent* give each path with its folded
    // name. Holds the path-array lock while it reads the lists.
    struct Recent {
        QString path;
        std::string foldedName;
    };
    QStringList filter(const std::string& needle, const std::vector<Recent>* recentApplications,
                       const std::vector<Recent>* recentFiles, int maxApplications, int maxTotal,
                       int* applicationCount) const;

    // Smart results: the matches of the typed words (case-folded UTF-8, split
    // at spaces), every word found in the name (or all in an application's
    // other names), ranked: the name starts with the text, then a word of it
    // does, then anywhere; among equals the higher usage (path to score),
    // applications before documents, the shorter path.
    // When nothing matches so, the names holding the letters in order, the
    // tightest first. At most maxApplications applications, maxTotal in all.
    std::vector<VESearchResult> rankedFilter(const std::string& needle, const std::vector<Recent>* recentApplications,
                                             const std::vector<Recent>* recentFiles,
                                             const QHash<QString, double>* usage, int maxApplications,
                                             int maxTotal) const;
    // The desktop actions of an indexed application.
    std::vector<VEApplicationDetails::Action> applicationActions(const QString& path) const;

    // Snapshots of the path lists (tests).
    QStringList applicationPaths() const;
    QStringList filePaths() const;

    // One pass, on the calling thread (the worker runs this).
    void _backgroundFileSearch(const VESearchFolderList& applicationFolders, const VESearchFolderList& fileFolders);

    // Appends entries to the document list as a pass would (benchmarks).
    void _appendFilePaths(const std::vector<VEPathIndex::Entry>& entries);

    // Entries appended per hold of the path-array lock.
    static constexpr size_t kMergeBatch = 4096;

private:
    using Scope = VEFolderWatcher::Scope;
    void workerLoop();
    void scanFolders(const VESearchFolderList& folders, bool applications);
    // Adds one listed path to its list as a pass does; false when it is left out.
    bool addListedPath(VEPathIndex& index, const QString& path, bool applications, bool replacing);
    // Live index (worker only).
    void watchRoots(const VESearchFolderList& applicationFolders, const VESearchFolderList& fileFolders);
    void waitForWork();
    void applyEvents(const std::vector<VEFolderWatcher::Event>& events);
    void addTree(const QString& folder, Scope scope);
    void removePath(const QString& path, bool folder, Scope scope);
    // Brings the entries of a folder up to date with a fresh listing: its
    // direct entries (deep: every entry below it).
    void resyncFolder(const QString& folder, Scope scope, bool deep);
    void rescanUnwatched();
    void reportUnwatched();
    void publishBoth();

    std::atomic<bool> mEnabled{true};
    std::atomic<bool> mStopping{false};
    std::atomic<uint64_t> mCompletedScans{0};
    std::atomic<bool> mLive{false};
    std::atomic<size_t> mWatchLimit{SIZE_MAX};
    std::atomic<int> mRescanInterval{kDefaultRescanInterval};
    std::atomic<uint64_t> mAppliedChanges{0};

    mutable std::mutex mFolderLock; // folder lists and timestamps
    VESearchFolderList mApplicationSearchPaths;
    VESearchFolderList mFileSearchPaths;
    QHash<QString, uint32_t> mFolderTimestamps;

    std::mutex mSearchingLock;      // one pass at a time
    mutable std::mutex mPathArrayLock; // the two path lists
    VEPathIndex mApplicationPaths;
    VEPathIndex mFilePaths;
    QHash<QString, VEApplicationDetails> mApplicationDetails; // by path, under mPathArrayLock
    // Desktop-file id to the path that stands for it (worker only, under
    // mSearchingLock): the first entry of an id in folder order wins.
    std::unordered_map<std::string, QString> mDesktopIds;
    QStringList mXdgApplicationFolders;

    // Requests to the worker.
    std::mutex mRequestLock;
    std::condition_variable mRequestChanged;
    bool mPending = false;
    bool mRunning = false;
    VESearchFolderList mPendingApplications;
    VESearchFolderList mPendingFiles;
    int mWakeFd = -1; // an eventfd that wakes the worker for a request
    std::thread mWorker;

    // The worker's watches, the roots they were made for, and when the
    // unwatched folders are next listed again (a steady clock reading).
    std::unique_ptr<VEFolderWatcher> mWatcher;
    std::vector<std::pair<VESearchFolder, bool>> mWatchedRoots;
    int64_t mNextRescan = 0;
    bool mUnwatchedReported = false;
};
