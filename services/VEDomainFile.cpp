#include "services/VEDomainFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void reportLine(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

bool fsyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool ensureFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file a domain's path stands for: the path itself, or the file its
// symbolic link leads to, followed through further links, whether that file
// exists or not. The path itself when the links loop or cannot be read.
QString linkTarget(const QString& path)
{
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray encoded = QFile::encodeName(current);
        struct stat st {};
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(encoded.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n <= 0 || n >= target.size())
            return path;
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        // A relative link is relative to the folder holding it (no ".." folding:
        // the folder may itself be reached through links).
        current = next.startsWith(QLatin1Char('/')) ? next : QFileInfo(current).absolutePath() + QLatin1Char('/') + next;
    }
    return path;
}

// The prefix of the temporary files written beside a file of that name.
QString temporaryPrefix(const QString& fileName)
{
    return QLatin1Char('.') + fileName + QLatin1Char('.');
}

// Removes temporary files for the named file left by processes that no longer run.
void removeStaleTemporaries(const QString& folder, const QString& fileName)
{
    const QString prefix = temporaryPrefix(fileName);
    const QDir dir(folder);
    // Every entry, matched by hand: a name filter would load the expression
    // engine at the first save.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (!entry.startsWith(prefix))
            continue;
        // ".<name>.plist.<pid>.XXXXXX"
        const QStringList rest = entry.mid(prefix.size()).split(QLatin1Char('.'));
        if (rest.size() != 2 || rest.at(1).size() != 6)
            continue;
        bool ok = false;
        const qint64 pid = rest.at(0).toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) == 0)
            continue; // a live writer
        if (pid != ::getpid() && errno == EPERM)
            continue; // a live process of someone else
        ::unlink(QFile::encodeName(dir.filePath(entry)).constData());
    }
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes the bytes to a temporary file beside the target, flushed, and renames
// it over the target; false with the error when that fails (the target is then
// as it was).
bool replaceAtomically(const QString& target, const QByteArray& bytes, int& error)
{
    const QFileInfo targetInfo(target);
    const QString targetFolder = targetInfo.absolutePath();
    removeStaleTemporaries(targetFolder, targetInfo.fileName());
    QByteArray temporary = QFile::encodeName(targetFolder + QLatin1Char('/') + temporaryPrefix(targetInfo.fileName())
                                             + QString::number(::getpid()) + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    ok = ok && writeAll(fd, bytes);
    ok = ok && ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        error = code;
        return false;
    }
    fsyncFolder(QFile::encodeName(targetFolder));
    return true;
}

// Writes the property list as the file of that path (or its link's target) in
// the folder, made when missing; false with the error when that fails.
bool writeInFolder(const QString& folder, const QString& path, const QByteArray& xml, int& error)
{
    if (xml.isEmpty()) {
        error = EINVAL;
        return false;
    }
    if (!ensureFolder(folder)) {
        error = errno ? errno : ENOTDIR;
        return false;
    }
    return replaceAtomically(linkTarget(path), xml, error);
}

// Moves an unreadable file aside; the new name, or empty when it could not be moved.
QString moveAside(const QString& linkOrFile)
{
    const QString path = linkTarget(linkOrFile);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'hhmmss"));
    const QString base = path + QStringLiteral(".corrupt-") + stamp;
    for (int i = 0; i < 100; ++i) {
        const QString candidate = i == 0 ? base : base + QLatin1Char('-') + QString::number(i);
        const QByteArray from = QFile::encodeName(path);
        const QByteArray to = QFile::encodeName(candidate);
        // link + unlink never replaces an existing file of that name.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        // File systems without hard links: rename when the name is free.
        struct stat st {};
        if (::lstat(to.constData(), &st) != 0 && ::rename(from.constData(), to.constData()) == 0)
            return candidate;
        return {};
    }
    return {};
}

constexpr qint64 kLargestFile = 16 << 20;

// The bytes of a domain file (empty for one over 16 MB); none when it is missing, or when it cannot be
// read (the domain is then marked as existing and not writable).
std::optional<QByteArray> readBytes(const QString& path, VEDomainRecord& domain)
{
    // Only the failed open tells whether the file is missing: one removed by
    // another writer a moment ago is missing, not unreadable.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    QFile file;
    struct stat st {};
    const bool opened = fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (fd >= 0 && !opened)
        ::close(fd);
    if (!opened || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        domain.exists = true;
        domain.writable = false;
        reportLine(QStringLiteral("Velmora: cannot read the preferences file \"%1\"; its settings are not used and it is left unchanged.").arg(path));
        return std::nullopt;
    }
    // A file beyond any real preferences is damaged, and is not read whole:
    // the empty answer sets it aside as one.
    const QByteArray bytes = file.read(kLargestFile + 1);
    file.close();
    return bytes.size() > kLargestFile ? QByteArray() : bytes;
}

} // namespace

namespace VEDomainFile {

QString pathFor(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name + QStringLiteral(".plist");
}

void read(const QString& path, VEDomainRecord& domain)
{
    domain.loaded = true;
    domain.values.clear();
    domain.exists = false;
    domain.writable = true;
    const std::optional<QByteArray> bytes = readBytes(path, domain);
    if (!bytes)
        return;
    std::optional<VEPlistValue> value = VEPlistValue::fromData(*bytes);
    if (value && value->isDictionary()) {
        domain.values = std::move(*value->dictionaryValue());
        domain.exists = true;
        return;
    }
    const QString aside = moveAside(path);
    if (aside.isEmpty()) {
        domain.exists = true;
        domain.writable = false;
        reportLine(QStringLiteral("Velmora: the preferences file \"%1\" is not a property list and could not be moved aside; it is left unchanged and not used.").arg(path));
        return;
    }
    reportLine(QStringLiteral("Velmora: the preferences file \"%1\" is not a property list; it was moved to \"%2\" and its settings start empty.").arg(path, aside));
}

bool write(const QString& folder, const QString& name, const VEPlistDictionary& values, int* errorOut)
{
    const QString path = pathFor(folder, name);
    const QByteArray xml = VEPlistValue(values).toXml();
    int error = 0;
    errno = 0;
    if (writeInFolder(folder, path, xml, error))
        return true;
    reportLine(QStringLiteral("Velmora: could not save the preferences file \"%1\" (%2); the file on disk is unchanged.")
                   .arg(path, describeError(error)));
    if (errorOut)
        *errorOut = error;
    return false;
}

QString describeError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("VEDomainFile", "the disk is full");
    case EROFS:
        return QCoreApplication::translate("VEDomainFile", "the disk is read-only");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("VEDomainFile", "permission denied");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool remove(const QString& path)
{
    const QString target = linkTarget(path);
    if (::unlink(QFile::encodeName(target).constData()) != 0)
        return errno == ENOENT;
    fsyncFolder(QFile::encodeName(QFileInfo(target).absolutePath()));
    return true;
}

} // namespace VEDomainFile
