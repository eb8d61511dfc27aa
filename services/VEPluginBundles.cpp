#include "services/VEPluginBundles.h"

#include "services/VEFileManagerAdditions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace VEPluginBundles {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    const int result = (type == FTW_DP) ? ::rmdir(path) : ::unlink(path);
    return result == 0 || errno == ENOENT ? 0 : -1;
}

// Swaps two names atomically; false when the file system cannot.
bool exchange(const QString& a, const QString& b)
{
#ifdef SYS_renameat2
    return ::syscall(SYS_renameat2, AT_FDCWD, encoded(a).constData(), AT_FDCWD, encoded(b).constData(),
                     RENAME_EXCHANGE) == 0;
#else
    Q_UNUSED(a);
    Q_UNUSED(b);
    return false;
#endif
}

} // namespace

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString pluginFolder()
{
    return dataHome() + QStringLiteral("/Velmora/PlugIns");
}

bool hasPluginExtension(const QString& path)
{
    return VEFileManagerAdditions::pathExtensionView(path) == kExtension;
}

bool isInsidePluginFolder(const QString& path)
{
    const QString clean = cleanAbsolute(path);
    const QFileInfo info(clean);
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    const QString folder = QFileInfo(pluginFolder()).canonicalFilePath();
    return !parent.isEmpty() && parent == folder;
}

bool removeTree(const QString& path)
{
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(encoded(path).constData()) == 0;
    // Depth first, never following a link, never leaving the file system.
    return ::nftw(encoded(path).constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

bool removeBundle(const QString& path)
{
    if (!isInsidePluginFolder(path))
        return false;
    return removeTree(cleanAbsolute(path));
}

bool copyTree(const QString& source, const QString& destination)
{
    const QFileInfo info(source);
    if (info.isSymLink()) {
        // The link itself, with its target exactly as written.
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(encoded(source).constData(), target.data(), static_cast<size_t>(target.size()));
        if (n <= 0 || n >= target.size())
            return false;
        target.truncate(n);
        return ::symlink(target.constData(), encoded(destination).constData()) == 0;
    }
    if (info.isDir()) {
        if (!QDir().mkdir(destination))
            return false;
        const QStringList entries =
            QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            if (!copyTree(source + QLatin1Char('/') + entry, destination + QLatin1Char('/') + entry))
                return false;
        QFile::setPermissions(destination, QFile::permissions(source));
        return true;
    }
    if (!info.isFile())
        return false;
    return QFile::copy(source, destination);
}

bool installBundle(const QString& source, const QString& destination)
{
    if (!isInsidePluginFolder(destination) || !QFileInfo::exists(source))
        return false;
    const QString folder = QFileInfo(destination).path();
    const QString temporary =
        folder + QStringLiteral("/.") + QFileInfo(destination).fileName() + QStringLiteral(".new-") +
        QUuid::createUuid().toString(QUuid::Id128).left(8);

    // The new bundle beside the old one: moved, or copied when it cannot be.
    bool moved = ::rename(encoded(source).constData(), encoded(temporary).constData()) == 0;
    if (!moved && !copyTree(source, temporary)) {
        removeTree(temporary);
        return false;
    }

    struct stat old {};
    const bool hasOld = ::lstat(encoded(destination).constData(), &old) == 0;
    if (!hasOld) {
        if (::rename(encoded(temporary).constData(), encoded(destination).constData()) == 0)
            return true;
    } else if (exchange(temporary, destination)) {
        // The old bundle now has the temporary name.
        removeTree(temporary);
        return true;
    } else {
        // No atomic exchange: the old bundle steps aside, the new one takes its
        // place, and the old one comes back when that fails.
        const QString aside = temporary + QStringLiteral(".old");
        if (::rename(encoded(destination).constData(), encoded(aside).constData()) == 0) {
            if (::rename(encoded(temporary).constData(), encoded(destination).constData()) == 0) {
                removeTree(aside);
                return true;
            }
            ::rename(encoded(aside).constData(), encoded(destination).constData());
        }
    }
    // Failed: the source goes back where it was when it had been moved.
    if (moved)
        ::rename(encoded(temporary).constData(), encoded(source).constData());
    else
        removeTree(temporary);
    return false;
}

} // namespace VEPluginBundles
