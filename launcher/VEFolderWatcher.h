#pragma once

#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

// The folders of the quick launcher's index, watched with inotify, so that an
// entry added, renamed or deleted in them reaches the index at once.
//
// A tree is watched folder by folder; the folders a listing would not enter
// (names beginning with ".", names in the folder's ".hidden" file, packages,
// system folders, links) are not watched either. When the limit of watches is
// reached (the system's, or one a test sets), the folders that could not be
// watched are kept in a list that the index rescans slowly instead.
//
// Used by one thread at a time (the index's worker); the descriptor is for
// poll(). Without inotify every folder asked for goes to the unwatched list.
class VEFolderWatcher {
public:
    VEFolderWatcher();
    ~VEFolderWatcher();
    VEFolderWatcher(const VEFolderWatcher&) = delete;
    VEFolderWatcher& operator=(const VEFolderWatcher&) = delete;

    int descriptor() const { return mFd; }

    // What a watched folder belongs to: the application or the document list,
    // and whether its subfolders are searched.
    struct Scope {
        bool applications = false;
        bool subfolders = true;
    };

    struct Event {
        enum Kind {
            Added,    // created or moved in
            Removed,  // deleted or moved out
            Written,  // a file closed after writing
            Overflow, // events were lost: everything must be listed again
        };
        Kind kind = Added;
        QString path;
        bool folder = false;
        Scope scope;
    };

    // Watches the folder and, when the scope searches subfolders, every folder
    // below it that a listing enters. A folder already watched keeps its first
    // scope.
    void watchTree(const QString& folder, Scope scope);
    // Stops watching the folder and every watched folder below it, and forgets
    // the unwatched ones there.
    void unwatchTree(const QString& folder);
    void unwatchAll();
    // Reads the events waiting, without blocking.
    std::vector<Event> readEvents();

    // Folders that could not be watched, each with its modification time (in
    // nanoseconds) seen when its entries were last brought up to date.
    struct Unwatched {
        QString path;
        Scope scope;
        int64_t modified = 0;
    };
    // A folder's modification time in nanoseconds; 0 when it cannot be read.
    static int64_t modificationTime(const QString& folder);
    std::vector<Unwatched>& unwatched() { return mUnwatched; }
    size_t watchCount() const { return mWatches.size(); }
    bool isWatched(const QString& folder) const { return mByPath.contains(folder); }

    // A limit below the system's (tests and benchmarks).
    void setWatchLimit(size_t limit) { mLimit = limit; }

private:
    struct Watch {
        QString path;
        Scope scope;
    };
    bool addWatch(const QString& folder, Scope scope, bool top);
    void walk(const QString& folder, Scope scope, bool top, int depth);
    void forget(int wd);

    int mFd = -1;
    std::unordered_map<int, Watch> mWatches;
    QHash<QString, int> mByPath;
    std::vector<Unwatched> mUnwatched;
    size_t mLimit = std::numeric_limits<size_t>::max();
};
