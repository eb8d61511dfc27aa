/*
 * Installs the bundle from the source into a destination folder and manages the copies around it.
 * install runs clearLeftovers, then checkInstall, then stageBundle, which copies into a hidden
 * temporary folder inside the destination folder and flushes it, and finally replaceWithStaged,
 * which renames the copy into place. Failures come back as a Result with a Problem, the path
 * concerned and an errno, which failureText turns into a sentence. Earlier copies are found by
 * reading the Exec lines of desktop files in the XDG application and autostart folders, and
 * removeOldBundle deletes one only when it is a bundle owned by the current user, not from the
 * Debian package and not the source.
 */
#include "updater/VEInstaller.h"

#include "services/VEFileTree.h"
#include "services/VELoginItems.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <cstring>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Converts to the file system's byte encoding for the POSIX calls below.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// lstat does not follow symbolic links, so a link is seen as a link rather than as what it points
// to.
bool lstatPath(const QString& path, struct stat* info)
{
    return ::lstat(native(path).constData(), info) == 0;
}

// Trailing slashes are dropped first, e.g. "/opt/Velmora.app/" gives "Velmora.app"; "/" gives an
// empty string.
QString lastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Drops the folder's trailing slashes so the result has exactly one, e.g. "/opt/" and "x" give
// "/opt/x".
QString joined(const QString& folder, const QString& name)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + QLatin1Char('/') + name;
}

// The copy is on disk before it takes the destination's place: one flush of
// the file system that holds it (cheaper than one per file).
bool flushFileSystem(const QString& path)
{
    // syncfs needs a descriptor on the file system, so the folder itself is opened; on failure
    // errno is left for stageBundle to read.
    const int folder = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool flushed = ::syncfs(folder) == 0;
    ::close(folder);
    return flushed;
}

// A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
QString dataHome()
{
    const QString value = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::homePath() + QStringLiteral("/.local/share");
}

// The user's applications folder comes first, then one for each absolute entry of XDG_DATA_DIRS
// (the usual two when it is unset), then the autostart folder, so login items also count as
// installations.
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
    // The key file is freed on every path, whether loading or reading Exec failed or not.
    GKeyFile* file = g_key_file_new();
    QString bundle;
    if (g_key_file_load_from_file(file, native(path).constData(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr)) {
            const QString program = VELoginItems::programOfExec(QString::fromUtf8(exec));
            g_free(exec);
            const QFileInfo info(program);
            // Only an absolute program named kExecutableName directly inside a folder named
            // kBundleName counts; the bundle is that folder's cleaned path.
            if (info.isAbsolute() && info.fileName() == VEInstaller::kExecutableName &&
                lastComponent(info.path()) == VEInstaller::kBundleName)
                bundle = QDir::cleanPath(info.path());
        }
    }
    g_key_file_free(file);
    return bundle;
}

// Whether the Debian package installed the bundle (its removal is the package
// manager's business).
bool isPackaged(const QString& bundle)
{
    // The package's list file holds one installed path per line; a missing or unreadable file
    // means the bundle is not packaged.
    QFile list(QStringLiteral("/var/lib/dpkg/info/velmora.list"));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QByteArray executable = QFile::encodeName(joined(bundle, VEInstaller::kExecutableName));
    for (const QByteArray& line : list.readAll().split('\n'))
        if (line == executable)
            return true;
    return false;
}

// A real folder holding an executable regular file named Velmora.
bool holdsVelmora(const QString& path)
{
    // Both are checked with lstat, so a linked folder or a linked executable does not count; any
    // execute bit is enough.
    struct stat folder {};
    struct stat executable {};
    if (!lstatPath(path, &folder) || !S_ISDIR(folder.st_mode))
        return false;
    return lstatPath(joined(path, VEInstaller::kExecutableName), &executable) && S_ISREG(executable.st_mode) &&
           (executable.st_mode & 0111) != 0;
}

// The leading dot keeps stage folders hidden; clearLeftovers finds them again by this prefix.
const QString kStagePrefix = QStringLiteral(".Velmora.app.install-");
const QString kPreviousName = QStringLiteral("previous");
// The free space must exceed the tree's size by this 1 MiB.
constexpr qint64 kRoomToSpare = 1 << 20;

// What an error of a file operation means to the user.
VEInstaller::Problem problemOfError(int error)
{
    // Everything not about space or permission becomes CopyFailed, where failureText also shows
    // the errno text.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return VEInstaller::Problem::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return VEInstaller::Problem::FolderNotWritable;
    default:
        return VEInstaller::Problem::CopyFailed;
    }
}

} // namespace

namespace VEInstaller {

// The name must be kBundleName and the folder must hold the executable; either alone is not
// enough.
bool isVelmoraBundle(const QString& path)
{
    return lastComponent(path) == kBundleName && holdsVelmora(path);
}

// Checks run in order and the first problem found is returned: the source, the folder, its
// writability, what is at the destination, then free space.
Result checkInstall(const QString& source, const QString& folder)
{
    // The new bundle: a Velmora bundle whose every file can be read.
    const qint64 size = isVelmoraBundle(source) ? VEFileTree::treeSize(source) : -1;
    // A source that is not a bundle, or whose tree size comes back negative, is reported as
    // incomplete.
    if (size < 0)
        return {Problem::SourceIncomplete, source};
    struct stat info {};
    if (::stat(native(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {Problem::FolderNotWritable, folder};
    // Writable, as found by trying (permission bits do not tell for root, a
    // read-only mount or the kernel's own folders).
    QByteArray probe = native(joined(folder, kStagePrefix + QStringLiteral("XXXXXX")));
    // mkdtemp replaces the X's with a unique suffix and creates the folder, so the probe cannot
    // collide with an existing entry.
    if (!::mkdtemp(probe.data()))
        return {problemOfError(errno), folder, errno};
    ::rmdir(probe.constData());
    // Only an earlier Velmora (or a link) may be replaced.
    const QString destination = joined(folder, kBundleName);
    // A missing destination or a symbolic link passes; the rename later replaces the link itself,
    // not what it points to.
    if (lstatPath(destination, &info) && !S_ISLNK(info.st_mode) && !isVelmoraBundle(destination))
        return {Problem::InTheWay, destination};
    // Room for the copy, with a block of slack per file system block it spans.
    struct statvfs disk {};
    // When statvfs fails the space check is skipped. Example: 1000 free blocks of 4096 bytes give
    // 4 096 000 bytes, enough for a 3 000 000 byte tree, which needs 4 048 576.
    if (::statvfs(native(folder).constData(), &disk) == 0) {
        const auto available = static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
        if (available < size + kRoomToSpare)
            return {Problem::DiskFull, folder};
    }
    return {};
}

// Returns the staged bundle's path inside a fresh stage folder, or an empty string with *result
// filled in when result is not null.
QString stageBundle(const QString& source, const QString& folder, Result* result)
{
    const auto fail = [&](Problem problem, int error) {
        if (result)
            *result = {problem, folder, error};
        return QString();
    };
    QByteArray pattern = native(joined(folder, kStagePrefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return fail(problemOfError(errno), errno);
    const QString stage = QFile::decodeName(pattern);
    const QString staged = joined(stage, kBundleName);
    int error = 0;
    // EIO is used when a failed step leaves errno at zero, so the result always carries an error.
    if (!VEFileTree::copyTree(source, staged))
        error = errno ? errno : EIO;
    else if (!isVelmoraBundle(staged))
        error = EIO;
    else if (!flushFileSystem(stage))
        error = errno ? errno : EIO;
    if (error != 0) {
        // Any failure removes the whole stage folder, so nothing half-copied stays in the
        // destination folder.
        VEFileTree::removeTree(stage);
        return fail(problemOfError(error), error);
    }
    return staged;
}

// Three cases: no destination means a plain rename; a link or an earlier bundle is exchanged or
// moved aside; anything else is left alone and false is returned.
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
        // is moved aside first and put back when the new one cannot follow
        // (an interruption between the two is undone by the next install,
        // see clearLeftovers).
        if (::renameat2(AT_FDCWD, native(staged).constData(), AT_FDCWD, native(destination).constData(),
                        RENAME_EXCHANGE) == 0) {
            replaced = true;
        } else {
            const QString aside = joined(stage, kPreviousName);
            // When the exchange is unavailable, the earlier copy goes to "previous" in the stage,
            // and is renamed back if the new copy cannot take its place.
            if (::rename(native(destination).constData(), native(aside).constData()) == 0) {
                replaced = ::rename(native(staged).constData(), native(destination).constData()) == 0;
                if (!replaced)
                    ::rename(native(aside).constData(), native(destination).constData());
            }
        }
    }
    // The stage now holds the earlier copy (or the new one, on failure).
    VEFileTree::removeTree(stage);
    return replaced;
}

// Only real folders matching the stage prefix are considered; symbolic links are skipped.
void clearLeftovers(const QString& folder)
{
    const QString destination = joined(folder, kBundleName);
    const QStringList stages =
        QDir(folder).entryList({kStagePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : stages) {
        const QString stage = joined(folder, name);
        struct stat info {};
        // An earlier copy set aside by an install that was stopped before the
        // new one took its place goes back first.
        const QString previous = joined(stage, kPreviousName);
        // "previous" is moved back only when nothing is at the destination and it still holds the
        // executable.
        if (!lstatPath(destination, &info) && holdsVelmora(previous))
            ::rename(native(previous).constData(), native(destination).constData());
        // Stage folders owned by another user are left in place.
        if (lstatPath(stage, &info) && info.st_uid == ::getuid())
            VEFileTree::removeTree(stage);
    }
}

// Leftovers are cleared before the checks so a copy set aside earlier is back at the destination
// when it is inspected.
Result install(const QString& source, const QString& folder)
{
    clearLeftovers(folder);
    Result result = checkInstall(source, folder);
    if (result.problem != Problem::None)
        return result;
    const QString staged = stageBundle(source, folder, &result);
    if (staged.isEmpty())
        return result;
    if (!replaceWithStaged(staged, folder))
        return {Problem::CopyFailed, joined(folder, kBundleName)};
    return {};
}

// The same install, reporting success only.
bool installBundle(const QString& source, const QString& folder)
{
    return install(source, folder).problem == Problem::None;
}

// Each message names the Result's path; a CopyFailed with an errno adds the system's description
// of it.
QString failureText(const Result& result)
{
    switch (result.problem) {
    case Problem::None:
        return {};
    case Problem::SourceIncomplete:
        return QCoreApplication::translate("VEInstaller", "The Velmora beside the updater (“%1”) is incomplete or cannot be read. "
                              "Please get the release again and try again.")
            .arg(result.path);
    case Problem::FolderNotWritable:
        return QCoreApplication::translate("VEInstaller", "Please ensure that the destination folder you are installing to (“%1”) "
                              "is write-able and try again.")
            .arg(result.path);
    case Problem::InTheWay:
        return QCoreApplication::translate("VEInstaller", "“%1” is in the way and is not a copy of Velmora. Please move it "
                              "elsewhere and try again.")
            .arg(result.path);
    case Problem::DiskFull:
        return QCoreApplication::translate("VEInstaller", "The disk that holds “%1” is full. Please make room on it and try again.")
            .arg(result.path);
    case Problem::CopyFailed:
        if (result.error == 0)
            return QCoreApplication::translate("VEInstaller", "Velmora could not be copied into “%1”. Please try again.").arg(result.path);
        return QCoreApplication::translate("VEInstaller", "Velmora could not be copied into “%1” (%2). Please try again.")
            .arg(result.path, QString::fromLocal8Bit(std::strerror(result.error)));
    }
    return {};
}

// Subfolders are searched too; each bundle path is listed once, in the order first found.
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

// canonicalFilePath is empty for a path that does not exist; if only one exists the result is
// false, and if neither exists the cleaned texts are compared.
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
    // Only a bundle owned by the current user and not listed by the Debian package is removed.
    if (!isVelmoraBundle(path) || !lstatPath(path, &info) || info.st_uid != ::getuid() || isPackaged(path))
        return false;
    if (isSameFile(path, sourceBundle))
        return false;
    // Nor a bundle that holds the source somewhere inside it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString source = QFileInfo(sourceBundle).canonicalFilePath();
    // The added slash keeps "/opt/Velmora.app" from matching "/opt/Velmora.appx"; a source at
    // "/opt/Velmora.app/inner/Velmora.app" blocks removal of "/opt/Velmora.app".
    if (!canonical.isEmpty() && source.startsWith(canonical + QLatin1Char('/')))
        return false;
    return VEFileTree::removeTree(path);
}

QString applicationEntryPath()
{
    return joined(joined(dataHome(), QStringLiteral("applications")), QStringLiteral("velmora.desktop"));
}

// The entry is built in memory first; Exec gets the quoted path, while TryExec and Icon get plain
// paths inside the bundle.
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
    g_key_file_set_string(file, group, "TryExec", joined(bundle, kExecutableName).toUtf8().constData());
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
    // QSaveFile writes to a temporary file and commit renames it over the entry, so the old entry
    // is replaced whole or left as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text);
    return out.commit();
}

} // namespace VEInstaller
