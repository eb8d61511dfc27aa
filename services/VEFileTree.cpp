/*
 * Copies, removes and measures file trees without following symbolic links. copyNode recurses by
 * lstat type: links are recreated verbatim, regular files go through copy_file_range with a
 * read/write fallback, and folders are created private and given their final mode after their
 * contents. Removal and measuring walk with nftw, whose callbacks report back through thread-local
 * variables. copyTree returns the first error through errno.
 */
#include "services/VEFileTree.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The error of the first failing call (0 when all went well).
int copyByReading(int in, int out)
{
    // Short writes are completed in a loop before the next read.
    char buffer[65536];
    for (;;) {
        const ssize_t read = ::read(in, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return errno;
        if (read == 0)
            return 0;
        for (ssize_t written = 0; written < read;) {
            const ssize_t n = ::write(out, buffer + written, static_cast<size_t>(read - written));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes is reported as EIO rather than being retried forever.
            if (n <= 0)
                return n < 0 ? errno : EIO;
            written += n;
        }
    }
}

mode_t modeOfCopy(mode_t mode, VEFileTree::Copy how)
{
    // Only permission and special bits are kept. WithoutSharedWrite clears group and other write,
    // setuid and setgid, and keeps the sticky bit: 06775 becomes 0755.
    mode &= 07777;
    return how == VEFileTree::Copy::WithoutSharedWrite ? mode & 01755 : mode;
}

int copyFile(const QByteArray& from, const QByteArray& to, mode_t mode)
{
    // O_NOFOLLOW: a link put in the source's place after the lstat in copyNode fails instead of
    // being followed.
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    // O_EXCL never overwrites an existing destination (EEXIST), and the file stays 0600 until its
    // contents are in. A failure after this point leaves the partial file behind.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    // The kernel copies (sharing blocks where the file system can); a plain
    // read and write loop where it cannot.
    int error = 0;
    for (;;) {
        // Null offsets advance the file positions, so copyByReading continues from wherever the
        // kernel copy stopped; 0 means end of file.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            error = copyByReading(in, out);
        else
            error = errno;
        break;
    }
    // The final mode is applied only after a complete copy.
    if (error == 0 && ::fchmod(out, mode) != 0)
        error = errno;
    ::close(in);
    // An error from close is reported too, but never replaces an earlier one.
    if (::close(out) != 0 && error == 0)
        error = errno;
    return error;
}

int copyNode(const QByteArray& from, const QByteArray& to, VEFileTree::Copy how)
{
    struct stat info {};
    if (::lstat(from.constData(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode)) {
        // st_size of a link is the length of its target. The extra byte shows whether the target
        // grew, since readlink does not NUL-terminate.
        QByteArray target(static_cast<qsizetype>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(from.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0)
            return errno;
        if (length >= target.size())
            return EAGAIN; // the link changed meanwhile
        target.truncate(length);
        // The target text is copied as is, so relative links stay relative to their new place.
        return ::symlink(target.constData(), to.constData()) == 0 ? 0 : errno;
    }
    if (S_ISREG(info.st_mode))
        return copyFile(from, to, modeOfCopy(info.st_mode, how));
    if (!S_ISDIR(info.st_mode))
        return 0; // sockets, devices and pipes have no place in a bundle
    // The folder starts 0700, so the copy can fill it even when the source mode is read-only. An
    // existing destination fails with EEXIST.
    if (::mkdir(to.constData(), 0700) != 0)
        return errno;
    DIR* folder = ::opendir(from.constData());
    if (!folder)
        return errno;
    int error = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // Recursion depth follows the tree's depth. The first error stops the walk and leaves what
        // was copied so far.
        error = copyNode(from + '/' + name, to + '/' + name, how);
        if (error != 0)
            break;
    }
    ::closedir(folder);
    if (error == 0 && ::chmod(to.constData(), modeOfCopy(info.st_mode, how)) != 0)
        error = errno;
    return error;
}

// Removal and measuring through nftw, which has no user argument.
thread_local bool tRemovedAll = true;
thread_local qint64 tTreeBytes = 0;

int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    // FTW_DEPTH delivers each folder as FTW_DP after its contents; everything else, links
    // included, is unlinked. An entry already gone is not a failure, and returning 0 keeps the
    // walk going past failures.
    const int result = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    if (result != 0 && errno != ENOENT)
        tRemovedAll = false;
    return 0;
}

int measureEntry(const char* path, const struct stat* info, int type, struct FTW*)
{
    // An unreadable folder, an entry without a status, or an unreadable regular file stops the
    // walk with 1, and treeSize then gives -1.
    if (type == FTW_DNR || type == FTW_NS)
        return 1;
    if (type == FTW_F && S_ISREG(info->st_mode)) {
        if (::access(path, R_OK) != 0)
            return 1;
        // Only regular files count; folders and links add nothing.
        tTreeBytes += info->st_size;
    }
    return 0;
}

} // namespace

namespace VEFileTree {

bool copyTree(const QString& from, const QString& to, Copy mode)
{
    const int error = copyNode(QFile::encodeName(from), QFile::encodeName(to), mode);
    // errno is set even on success (to 0), so callers can always read it.
    errno = error;
    return error == 0;
}

bool removeTree(const QString& path)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty())
        return false;
    // A path that is already missing counts as removed.
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    tRemovedAll = true;
    ::nftw(name.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    // True only when every entry was removed and the path itself no longer exists.
    return tRemovedAll && ::lstat(name.constData(), &info) != 0;
}

qint64 treeSize(const QString& path)
{
    // Reset for each call. A missing path makes nftw fail and gives -1, while a single regular
    // file gives its own size.
    tTreeBytes = 0;
    if (::nftw(QFile::encodeName(path).constData(), measureEntry, 16, FTW_PHYS) != 0)
        return -1;
    return tTreeBytes;
}

} // namespace VEFileTree
