/*
 * Locates the per-user plugin folder under the XDG data home and performs the file operations on
 * plugin bundles inside it. isInsidePluginFolder gates both removeBundle and installBundle, so
 * neither acts on a path whose resolved parent is not the resolved plugin folder. installBundle
 * stages the new bundle under a hidden temporary name beside the destination, then puts it in
 * place by an atomic exchange, a plain rename, or a rename aside with rollback. isPrivateToUser
 * decides whether the source may be moved rather than copied, and describeBundle checks the
 * library found by libraryPathForBundle before anything loads it.
 */
#include "services/VEPluginBundles.h"

#include "services/VEFileManagerAdditions.h"
#include "services/VEFileTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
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

// Converts to the local 8-bit form Qt uses for file names, because the POSIX calls below take byte
// strings.
QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Swaps two names atomically; false when the file system cannot.
bool exchange(const QString& a, const QString& b)
{
#ifdef SYS_renameat2
    // Called through syscall directly, so no libc wrapper is needed; RENAME_EXCHANGE requires both
    // names to exist, and any nonzero result gives false, which sends installBundle to its
    // rename-aside path.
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
    // absoluteFilePath prepends the working directory to a relative path and cleanPath folds "."
    // and ".." as text, e.g. "a/../Foo.vlplug" with working directory /home/u becomes
    // /home/u/Foo.vlplug.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, as the XDG base directory rules require, and
    // the ~/.local/share default is used instead.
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
    // An empty, "." or ".." name would designate a folder or its parent rather than an entry in
    // it, so it is refused; the name itself is checked only as text, so a link placed in the
    // plugin folder counts as inside.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    const QString folder = QFileInfo(pluginFolder()).canonicalFilePath();
    // canonicalFilePath gives "" for a missing path, so with no plugin folder both sides could be
    // empty; the emptiness test keeps that from counting as a match.
    return !parent.isEmpty() && parent == folder;
}

bool removeBundle(const QString& path)
{
    if (!isInsidePluginFolder(path))
        return false;
    // The check runs on the caller's path and the removal on its cleaned absolute form, which
    // names the same entry.
    return VEFileTree::removeTree(cleanAbsolute(path));
}

bool installBundle(const QString& source, const QString& destination)
{
    if (!isInsidePluginFolder(destination) || !QFileInfo::exists(source))
        return false;
    const QString folder = QFileInfo(destination).path();
    // The temporary name is hidden and takes eight characters of a fresh UUID, e.g.
    // ".../PlugIns/.Foo.vlplug.new-1a2b3c4d"; lying in the same folder as destination, it is on
    // the same file system, which the renames below need.
    const QString temporary =
        folder + QStringLiteral("/.") + QFileInfo(destination).fileName() + QStringLiteral(".new-") +
        QUuid::createUuid().toString(QUuid::Id128).left(8);

    // The new bundle beside the old one: moved when it is the user's alone,
    // copied (and made the user's alone) otherwise.
    bool moved = isPrivateToUser(source) && ::rename(encoded(source).constData(), encoded(temporary).constData()) == 0;
    // A rename fails across file systems or when the source is not private, and then the tree is
    // copied; a partial copy is removed before returning false.
    if (!moved && !VEFileTree::copyTree(source, temporary, VEFileTree::Copy::WithoutSharedWrite)) {
        VEFileTree::removeTree(temporary);
        return false;
    }

    struct stat old {};
    // lstat rather than stat, so a dangling link at destination still counts as an existing entry
    // to replace.
    const bool hasOld = ::lstat(encoded(destination).constData(), &old) == 0;
    if (!hasOld) {
        // With nothing at destination one rename finishes; if it fails, control falls through to
        // the failure path below.
        if (::rename(encoded(temporary).constData(), encoded(destination).constData()) == 0)
            return true;
    } else if (exchange(temporary, destination)) {
        // The old bundle now has the temporary name.
        VEFileTree::removeTree(temporary);
        return true;
    } else {
        // No atomic exchange: the old bundle steps aside, the new one takes its
        // place, and the old one comes back when that fails.
        const QString aside = temporary + QStringLiteral(".old");
        // If stepping aside fails, destination is untouched and the failure path below returns or
        // removes the new bundle.
        if (::rename(encoded(destination).constData(), encoded(aside).constData()) == 0) {
            if (::rename(encoded(temporary).constData(), encoded(destination).constData()) == 0) {
                // The old bundle is deleted only after the new one holds the destination name.
                VEFileTree::removeTree(aside);
                return true;
            }
            ::rename(encoded(aside).constData(), encoded(destination).constData());
        }
    }
    // Failed: the source goes back where it was when it had been moved.
    if (moved)
        ::rename(encoded(temporary).constData(), encoded(source).constData());
    else
        VEFileTree::removeTree(temporary);
    return false;
}

namespace {

// Result flag for the nftw callback, which takes no user argument; thread_local keeps checks on
// different threads from sharing it.
thread_local bool tPrivate = true;

int checkPrivate(const char*, const struct stat* info, int type, struct FTW*)
{
    // Fails on an entry stat could not read (FTW_NS), one owned by another user, or, unless it is
    // a link, one with group or other write bits (022); link modes are ignored because FTW_PHYS
    // reports the link itself. A nonzero return stops the walk at once.
    if (type == FTW_NS || info->st_uid != ::getuid() || (type != FTW_SL && (info->st_mode & 022) != 0)) {
        tPrivate = false;
        return 1;
    }
    return 0;
}

} // namespace

bool isPrivateToUser(const QString& path)
{
    tPrivate = true;
    // nftw returns the callback's nonzero value, or -1 on its own error such as a missing path, so
    // either gives false; FTW_PHYS keeps it from following links, and 16 bounds the descriptors it
    // holds open.
    return ::nftw(encoded(path).constData(), checkPrivate, 16, FTW_PHYS) == 0 && tPrivate;
}

QString libraryPathForBundle(const QString& path)
{
    const QFileInfo bundle(path);
    if (path.isEmpty() || !bundle.isDir())
        return {};
    // For /x/Foo.vlplug the preferred library is /x/Foo.vlplug/Foo.so; completeBaseName drops only
    // the last suffix, so "A.b.vlplug" looks for "A.b.so".
    const QString named = bundle.absoluteFilePath() + QLatin1Char('/') + bundle.completeBaseName() + QStringLiteral(".so");
    // isSymLink is tested as well so a dangling NAME.so link is still returned and describeBundle
    // can report it as a broken link rather than a missing library.
    if (QFileInfo(named).isFile() || QFileInfo(named).isSymLink())
        return named;
    const QStringList libraries =
        QDir(bundle.absoluteFilePath()).entryList({QStringLiteral("*.so")}, QDir::Files | QDir::System);
    if (libraries.size() == 1)
        return bundle.absoluteFilePath() + QLatin1Char('/') + libraries.front();
    return {};
}

BundleDescription describeBundle(const QString& path, const QString& interfaceId)
{
    BundleDescription description;
    const QFileInfo bundle(path);
    if (!bundle.isDir()) {
        // A dangling link at the path reports "not a folder", because it is present though
        // exists() is false for it.
        description.problem = bundle.exists() || bundle.isSymLink() ? QCoreApplication::translate("VEPluginBundles", "it is not a folder")
                                                                     : QCoreApplication::translate("VEPluginBundles", "it does not exist");
        return description;
    }
    const QString library = libraryPathForBundle(path);
    if (library.isEmpty()) {
        description.problem =
            QCoreApplication::translate("VEPluginBundles", "it holds no plugin library (%1.so)").arg(bundle.completeBaseName());
        return description;
    }
    description.library = library;
    const QString name = QFileInfo(library).fileName();
    // Resolved, the library stays inside the resolved bundle: no link leads
    // the program to load a file someone else may change.
    const QString resolved = QFileInfo(library).canonicalFilePath();
    const QString folder = bundle.canonicalFilePath();
    // canonicalFilePath is empty when the link chain ends at nothing.
    if (resolved.isEmpty()) {
        description.problem = QCoreApplication::translate("VEPluginBundles", "its library %1 is a link to a file that does not exist").arg(name);
        return description;
    }
    // The added separator keeps a sibling such as /p/Foo.vlplug2/x.so from passing as inside
    // /p/Foo.vlplug.
    if (!resolved.startsWith(folder + QLatin1Char('/'))) {
        description.problem = QCoreApplication::translate("VEPluginBundles", "its library %1 is a link to a file outside the bundle").arg(name);
        return description;
    }
    if (!QFileInfo(resolved).isFile()) {
        description.problem = QCoreApplication::translate("VEPluginBundles", "its library %1 is not a file").arg(name);
        return description;
    }
    // Without an interface id only the file checks apply, and the library is returned with no
    // problem.
    if (interfaceId.isEmpty())
        return description;
    // The plugin metadata, as Qt reads it from the file without loading it.
    const QJsonObject metaData = QPluginLoader(resolved).metaData();
    if (metaData.isEmpty()) {
        description.problem = QCoreApplication::translate("VEPluginBundles", "its library %1 is not a Qt plugin").arg(name);
        return description;
    }
    const QString id = metaData.value(QStringLiteral("IID")).toString();
    // The foreign id is cut to 200 characters before it goes into the user's message.
    if (id != interfaceId) {
        description.problem = id.isEmpty() ? QCoreApplication::translate("VEPluginBundles", "its library %1 names no plugin interface").arg(name)
                                           : QCoreApplication::translate("VEPluginBundles", "its library %1 is a plugin of another kind (%2), not a Velmora plugin")
                                                 .arg(name, id.left(200));
        return description;
    }
    return description;
}

} // namespace VEPluginBundles
