#include "updater/VEInstaller.h"

#include "services/VELoginItems.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool lstatPath(const QString& path, struct stat* info)
{
    return ::lstat(native(path).constData(), info) == 0;
}

QString lastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString joined(const QString& folder, const QString& name)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + QLatin1Char('/') + name;
}

// Removal through nftw, which has no user argument.
thread_local bool tRemovedAll = true;

int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    const int result = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    if (result != 0 && errno != ENOENT)
        tRemovedAll = false;
    return 0;
}

bool copyByReading(int in, int out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t read = ::read(in, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return read == 0;
        for (ssize_t written = 0; written < read;) {
            const ssize_t n = ::write(out, buffer + written, static_cast<size_t>(read - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            written += n;
        }
    }
}

bool copyFile(const QByteArray& from, const QByteArray& to, mode_t mode)
{
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    // The kernel copies (sharing blocks where the file system can); a plain
    // read and write loop where it cannot.
    bool copied = true;
    bool kernelCopy = true;
    for (;;) {
        const ssize_t n = kernelCopy ? ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0) : -1;
        if (n > 0)
            continue;
        if (n == 0)
            break;
        if (kernelCopy && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            kernelCopy = false;
            copied = copyByReading(in, out);
        } else if (errno != EINTR) {
            copied = false;
        } else {
            continue;
        }
        break;
    }
    copied = copied && ::fchmod(out, mode & 07777) == 0;
    ::close(in);
    copied = ::close(out) == 0 && copied;
    return copied;
}

bool copyNode(const QByteArray& from, const QByteArray& to)
{
    struct stat info {};
    if (::lstat(from.constData(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(static_cast<qsizetype>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(from.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0 || length >= target.size())
            return false;
        target.truncate(length);
        return ::symlink(target.constData(), to.constData()) == 0;
    }
    if (S_ISREG(info.st_mode))
        return copyFile(from, to, info.st_mode);
    if (!S_ISDIR(info.st_mode))
        return true; // sockets, devices and pipes have no place in a bundle
    if (::mkdir(to.constData(), 0700) != 0)
        return false;
    DIR* folder = ::opendir(from.constData());
    if (!folder)
        return false;
    bool copied = true;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!copyNode(from + '/' + name, to + '/' + name)) {
            copied = false;
            break;
        }
    }
    ::closedir(folder);
    return copied && ::chmod(to.constData(), info.st_mode & 07777) == 0;
}

// The copy is on disk before it takes the destination's place: one flush of
// the file system that holds it (cheaper than one per file).
bool flushFileSystem(const QString& path)
{
    const int folder = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool flushed = ::syncfs(folder) == 0;
    ::close(folder);
    return flushed;
}

QString dataHome()
{
    const QString value = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::homePath() + QStringLiteral("/.local/share");
}

QStringList applicationFolders()
{
    QStringList folders{joined(dataHome(), QStringLiteral("applications"))};
    QString dirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS"));
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            folders.append(joined(dir, QStringLiteral("applications")));
    folders.append(VELoginItems::autostartFolder());
    return folders;
}

// The Velmora bundle a desktop file's Exec line starts, or "".
QString bundleOfDesktopFile(const QString& path)
{
    GKeyFile* file = g_key_file_new();
    QString bundle;
    if (g_key_file_load_from_file(file, native(path).constData(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr)) {
            const QString program = VELoginItems::programOfExec(QString::fromUtf8(exec));
            g_free(exec);
            const QFileInfo info(program);
            if (info.isAbsolute() && info.fileName() == VEInstaller::kExecutableName &&
                lastComponent(info.path()) == VEInstaller::kBundleName)
                bundle = QDir::cleanPath(info.path());
        }
    }
    g_key_file_free(file);
    return bundle;
}

// A process's XDG_RUNTIME_DIR ("" when unset or unreadable).
QByteArray runtimeFolderOf(const QByteArray& procFolder)
{
    QFile environ(QString::fromLatin1(procFolder + "/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& entry : environ.readAll().split('\0'))
        if (entry.startsWith("XDG_RUNTIME_DIR="))
            return entry.mid(16);
    return {};
}

// Whether the Debian package installed the bundle (its removal is the package
// manager's business).
bool isPackaged(const QString& bundle)
{
    QFile list(QStringLiteral("/var/lib/dpkg/info/velmora.list"));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QByteArray executable = QFile::encodeName(joined(bundle, VEInstaller::kExecutableName));
    for (const QByteArray& line : list.readAll().split('\n'))
        if (line == executable)
            return true;
    return false;
}

} // namespace

namespace VEInstaller {

bool isVelmoraBundle(const QString& path)
{
    struct stat folder {};
    struct stat executable {};
    if (lastComponent(path) != kBundleName || !lstatPath(path, &folder) || !S_ISDIR(folder.st_mode))
        return false;
    return lstatPath(joined(path, kExecutableName), &executable) && S_ISREG(executable.st_mode) &&
           (executable.st_mode & 0111) != 0;
}

bool removeTree(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || !lstatPath(path, &info))
        return !path.isEmpty();
    tRemovedAll = true;
    ::nftw(native(path).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return tRemovedAll && !lstatPath(path, &info);
}

bool copyTree(const QString& from, const QString& to)
{
    return copyNode(native(from), native(to));
}

QString stageBundle(const QString& source, const QString& folder)
{
    QByteArray pattern = native(joined(folder, QStringLiteral(".Velmora.app.install-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return {};
    const QString stage = QFile::decodeName(pattern);
    const QString staged = joined(stage, kBundleName);
    if (!copyTree(source, staged) || !isVelmoraBundle(staged) || !flushFileSystem(stage)) {
        removeTree(stage);
        return {};
    }
    return staged;
}

bool replaceWithStaged(const QString& staged, const QString& folder)
{
    const QString stage = QFileInfo(staged).path();
    const QString destination = joined(folder, kBundleName);
    struct stat existing {};
    bool replaced = false;
    if (!lstatPath(destination, &existing)) {
        replaced = ::rename(native(staged).constData(), native(destination).constData()) == 0;
    } else if (S_ISLNK(existing.st_mode) || isVelmoraBundle(destination)) {
        // One atomic exchange where the file system has it; else the old copy
        // is moved aside first and put back when the new one cannot follow.
        if (::renameat2(AT_FDCWD, native(staged).constData(), AT_FDCWD, native(destination).constData(),
                        RENAME_EXCHANGE) == 0) {
            replaced = true;
        } else {
            const QString aside = joined(stage, QStringLiteral("previous"));
            if (::rename(native(destination).constData(), native(aside).constData()) == 0) {
                replaced = ::rename(native(staged).constData(), native(destination).constData()) == 0;
                if (!replaced)
                    ::rename(native(aside).constData(), native(destination).constData());
            }
        }
    }
    // The stage now holds the earlier copy (or the new one, on failure).
    removeTree(stage);
    return replaced;
}

bool installBundle(const QString& source, const QString& folder)
{
    const QString staged = stageBundle(source, folder);
    return !staged.isEmpty() && replaceWithStaged(staged, folder);
}

QStringList installedBundles()
{
    QStringList bundles;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString bundle = bundleOfDesktopFile(it.next());
            if (!bundle.isEmpty() && !seen.contains(bundle)) {
                seen.insert(bundle);
                bundles.append(bundle);
            }
        }
    }
    return bundles;
}

bool isSameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() || !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

bool removeOldBundle(const QString& path, const QString& sourceBundle)
{
    struct stat info {};
    if (!isVelmoraBundle(path) || !lstatPath(path, &info) || info.st_uid != ::getuid() || isPackaged(path))
        return false;
    if (isSameFile(path, sourceBundle))
        return false;
    // Nor a bundle that holds the source somewhere inside it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString source = QFileInfo(sourceBundle).canonicalFilePath();
    if (!canonical.isEmpty() && source.startsWith(canonical + QLatin1Char('/')))
        return false;
    return removeTree(path);
}

QList<pid_t> quitRunningCopies()
{
    QList<pid_t> asked;
    const pid_t self = ::getpid();
    const uid_t user = ::getuid();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return asked;
    while (const dirent* entry = ::readdir(proc)) {
        bool number = false;
        const pid_t pid = QByteArray(entry->d_name).toInt(&number);
        if (!number || pid <= 0 || pid == self)
            continue;
        struct stat info {};
        const QByteArray folder = "/proc/" + QByteArray(entry->d_name);
        if (::stat(folder.constData(), &info) != 0 || info.st_uid != user)
            continue;
        QFile comm(QString::fromLatin1(folder + "/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        if (comm.readAll().trimmed() != kExecutableName.toUtf8())
            continue;
        if (runtimeFolderOf(folder) != runtime)
            continue;
        if (::kill(pid, SIGTERM) == 0)
            asked.append(pid);
    }
    ::closedir(proc);
    return asked;
}

QString applicationEntryPath()
{
    return joined(joined(dataHome(), QStringLiteral("applications")), QStringLiteral("velmora.desktop"));
}

bool writeApplicationEntry(const QString& bundle)
{
    GKeyFile* file = g_key_file_new();
    const char* group = "Desktop Entry";
    g_key_file_set_string(file, group, "Type", "Application");
    g_key_file_set_string(file, group, "Name", "Velmora");
    g_key_file_set_string(file, group, "GenericName", "Desktop Strip");
    g_key_file_set_string(file, group, "Comment", "A strip of small tools at the top of the screen");
    g_key_file_set_string(file, group, "Exec",
                          VELoginItems::quotedExecArgument(joined(bundle, kExecutableName)).toUtf8().constData());
    g_key_file_set_string(file, group, "Icon", joined(bundle, QStringLiteral("Resources/Velmora.png")).toUtf8().constData());
    g_key_file_set_boolean(file, group, "Terminal", FALSE);
    g_key_file_set_string(file, group, "Categories", "Utility;");
    g_key_file_set_string(file, group, "StartupWMClass", "Velmora");
    gsize length = 0;
    gchar* data = g_key_file_to_data(file, &length, nullptr);
    const QByteArray text(data, static_cast<qsizetype>(length));
    g_free(data);
    g_key_file_free(file);

    const QString path = applicationEntryPath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text);
    return out.commit();
}

} // namespace VEInstaller
