/*
 * Keeps inotify watches over folder trees and turns the kernel's events into the index's events.
 * watchTree walks a tree recursively, adding one watch per folder a listing would enter. mWatches
 * maps each watch descriptor to its path and scope, and mByPath maps paths back to descriptors. A
 * folder that cannot be watched because inotify is missing or the limit is reached goes into
 * mUnwatched with its modification time. readEvents drains the non-blocking descriptor and turns
 * each raw event into an event on a child path of the watched folder, dropping watches the kernel
 * reports as gone.
 */
#include "launcher/VEFolderWatcher.h"

#include "services/VEFileManagerAdditions.h"
#include "services/VEFileSystemNames.h"
#include "platform/VEPathBytes.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace VEFileSystemNames;

// IN_ONLYDIR makes adding a watch fail on anything but a folder. IN_EXCL_UNLINK stops events for
// children once they are unlinked.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF |
                           IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// Deeper trees are not watched below this depth (a listing goes on; the index
// then rescans those folders slowly).
constexpr int kMaxDepth = 128;

// A name that is not UTF-8 is carried escaped (VEPathBytes).
QString childPath(const QString& folder, std::string_view name, bool* ok)
{
    *ok = true;
    const QString decoded = VEPathBytes::decode(name);
    // The slash is not doubled for a folder such as "/", so "/" and "usr" give "/usr".
    return folder.endsWith(QLatin1Char('/')) ? folder + decoded : folder + QLatin1Char('/') + decoded;
}

int64_t nanoseconds(const struct stat& st)
{
    // For example, 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

int64_t VEFolderWatcher::modificationTime(const QString& folder)
{
    struct stat st;
    return ::stat(VEPathBytes::encode(folder).constData(), &st) == 0 ? nanoseconds(st) : 0;
}

// The descriptor is non-blocking so that readEvents returns when the queue is empty. If inotify
// cannot be opened, mFd is -1.
VEFolderWatcher::VEFolderWatcher() : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

VEFolderWatcher::~VEFolderWatcher()
{
    if (mFd >= 0)
        ::close(mFd);
}

bool VEFolderWatcher::addWatch(const QString& folder, Scope scope, bool top)
{
    // A path already watched keeps its scope and watch; this is why a folder keeps its first
    // scope.
    if (mByPath.contains(folder))
        return true;
    int wd = -1;
    if (mFd >= 0 && mWatches.size() < mLimit)
        wd = ::inotify_add_watch(mFd, VEPathBytes::encode(folder).constData(), kMask | (top ? 0 : IN_DONT_FOLLOW));
    if (wd < 0) {
        // The limit (ENOSPC), no inotify, or a folder that cannot be watched:
        // the index rescans it slowly, unless it is gone.
        struct stat st;
        // Only a missing inotify or a reached limit sends the folder to the slow rescan, and only
        // if it still exists as a folder. Any other failure drops it.
        if (mFd < 0 || errno == ENOSPC || mWatches.size() >= mLimit)
            if (::stat(VEPathBytes::encode(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode))
                mUnwatched.push_back({folder, scope, nanoseconds(st)});
        return false;
    }
    // A folder moved within the tree keeps its watch: it now stands for the new path.
    const auto known = mWatches.find(wd);
    // inotify returns the existing descriptor for an inode already watched. A folder moved in the
    // tree therefore comes back with its old descriptor, and its old path is dropped.
    if (known != mWatches.end())
        mByPath.remove(known->second.path);
    mWatches[wd] = Watch{folder, scope};
    mByPath.insert(folder, wd);
    return true;
}

void VEFolderWatcher::walk(const QString& folder, Scope scope, bool top, int depth)
{
    addWatch(folder, scope, top);
    // The top folder is watched even when its subfolders are not searched.
    if (!scope.subfolders || depth >= kMaxDepth)
        return;
    const QByteArray bytes = VEPathBytes::encode(folder);
    const int fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (top ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    QSet<QByteArray> hidden;
    // .hidden is opened relative to fd, so it is read from the same folder that is being listed.
    const int hiddenFd = ::openat(fd, ".hidden", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (hiddenFd >= 0)
        hidden = parseHiddenNames(readAndClose(hiddenFd, kHiddenFileLimit));
    QStringList children;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.empty() || name.front() == '.' || isPackageName(name) || isSystemFolderName(name) ||
            hidden.contains(QByteArray(name.data(), static_cast<qsizetype>(name.size()))))
            continue;
        bool folderEntry = entry->d_type == DT_DIR;
        // Some file systems give no type. The stat does not follow links, so a link to a folder is
        // not entered.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            folderEntry = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (!folderEntry)
            continue;
        bool ok = false;
        const QString child = childPath(folder, name, &ok);
        if (ok)
            children.append(child);
    }
    ::closedir(dir);
    // Recursing only after closedir keeps at most one directory open at a time, however deep the
    // tree.
    for (const QString& child : children)
        walk(child, scope, false, depth + 1);
}

void VEFolderWatcher::watchTree(const QString& folder, Scope scope)
{
    walk(folder, scope, true, 0);
}

void VEFolderWatcher::unwatchTree(const QString& folder)
{
    // The trailing slash keeps "/a/bc" from counting as inside "/a/b".
    const QString below = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const auto inside = [&](const QString& path) { return path == folder || path.startsWith(below); };
    for (auto it = mWatches.begin(); it != mWatches.end();) {
        if (inside(it->second.path)) {
            ::inotify_rm_watch(mFd, it->first);
            mByPath.remove(it->second.path);
            it = mWatches.erase(it);
        } else {
            ++it;
        }
    }
    // Unwatched folders inside the tree are forgotten as well.
    std::erase_if(mUnwatched, [&](const Unwatched& u) { return inside(u.path); });
}

void VEFolderWatcher::unwatchAll()
{
    for (const auto& [wd, watch] : mWatches)
        ::inotify_rm_watch(mFd, wd);
    mWatches.clear();
    mByPath.clear();
    mUnwatched.clear();
}

void VEFolderWatcher::forget(int wd)
{
    const auto it = mWatches.find(wd);
    if (it == mWatches.end())
        return;
    const auto byPath = mByPath.constFind(it->second.path);
    // The path is removed only while it still maps to this descriptor, so another watch that now
    // holds the path keeps it.
    if (byPath != mByPath.constEnd() && *byPath == wd)
        mByPath.remove(it->second.path);
    mWatches.erase(it);
}

std::vector<VEFolderWatcher::Event> VEFolderWatcher::readEvents()
{
    std::vector<Event> events;
    if (mFd < 0)
        return events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        // Reading goes on until read returns nothing or fails; with a non-blocking descriptor,
        // that means the queue is empty.
        const ssize_t n = ::read(mFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            inotify_event raw;
            std::memcpy(&raw, buffer + at, sizeof raw);
            const char* name = buffer + at + sizeof(inotify_event);
            // Each record is a header plus len bytes of padded name. The offset advances before
            // any check, so every continue moves on to the next record.
            at += static_cast<ssize_t>(sizeof(inotify_event) + raw.len);
            if (raw.mask & IN_Q_OVERFLOW) {
                events.push_back(Event{Event::Overflow, {}, false, {}});
                continue;
            }
            // The kernel sends this when a watch ends, whether it was removed or its folder is
            // gone; the watch is then dropped.
            if (raw.mask & IN_IGNORED) {
                forget(raw.wd);
                continue;
            }
            const auto watch = mWatches.find(raw.wd);
            if (watch == mWatches.end())
                continue;
            const Watch& w = watch->second;
            // The watched folder itself is reported as a removed folder.
            if (raw.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                events.push_back(Event{Event::Removed, w.path, true, w.scope});
                continue;
            }
            // The name is NUL-padded up to len, and strnlen gives its real length. An event with
            // no name comes out empty and is skipped.
            const std::string_view entryName(name, raw.len ? ::strnlen(name, raw.len) : 0);
            if (entryName.empty() || entryName.front() == '.')
                continue;
            bool ok = false;
            QString path = childPath(w.path, entryName, &ok);
            if (!ok)
                continue;
            const bool folder = (raw.mask & IN_ISDIR) != 0;
            // A mask with several of these bits yields only the first kind that matches, in this
            // order.
            if (raw.mask & (IN_CREATE | IN_MOVED_TO))
                events.push_back(Event{Event::Added, std::move(path), folder, w.scope});
            else if (raw.mask & (IN_DELETE | IN_MOVED_FROM))
                events.push_back(Event{Event::Removed, std::move(path), folder, w.scope});
            else if (raw.mask & IN_CLOSE_WRITE)
                events.push_back(Event{Event::Written, std::move(path), folder, w.scope});
        }
    }
    return events;
}
