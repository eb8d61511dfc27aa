#include "services/VEOldVelmora.h"

#include "services/VELoginItems.h"
#include "services/VEPluginBundles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace VEOldVelmora {

namespace {

const QString kProgramName = QStringLiteral("Velmora");

// The value of DISPLAY in a process's environment; empty when it has none or
// the environment cannot be read.
QByteArray displayOfProcess(const QString& folder)
{
    QFile environ(folder + QStringLiteral("/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& entry : environ.readAll().split('\0'))
        if (entry.startsWith("DISPLAY="))
            return entry.mid(8);
    return {};
}

// Whether the process of the /proc folder is a copy of this program of this
// user on the display.
bool isRunningCopy(const QString& folder, uid_t user, const QByteArray& display)
{
    QFile comm(folder + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    if (QString::fromUtf8(comm.readAll()).trimmed() != kProgramName)
        return false;
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != user)
        return false;
    return displayOfProcess(folder) == display;
}

} // namespace

QString earlierInstallationPath()
{
    return QDir::homePath() + QStringLiteral("/Library/PreferencePanes/Velmora.prefPane");
}

bool oldVelmoraExists()
{
    return QFileInfo::exists(earlierInstallationPath()) || QFileInfo(earlierInstallationPath()).isSymLink();
}

bool removeEarlierInstallation()
{
    const QString path = earlierInstallationPath();
    // Only the exact path, reached without a link in the home folder's part of it.
    const QString parent = QFileInfo(path).path();
    if (QFileInfo(parent).canonicalFilePath() != QDir::cleanPath(QDir(QDir::homePath()).canonicalPath() +
                                                                   QStringLiteral("/Library/PreferencePanes")))
        return false;
    return VEPluginBundles::removeTree(path);
}

QList<pid_t> oldVelmoraProcesses()
{
    QList<pid_t> processes;
    const QByteArray display = qgetenv("DISPLAY");
    const pid_t self = ::getpid();
    const uid_t user = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&ok));
        if (ok && pid > 0 && pid != self && isRunningCopy(QStringLiteral("/proc/") + entry, user, display))
            processes.append(pid);
    }
    return processes;
}

void quitOldVelmora()
{
    for (const pid_t pid : oldVelmoraProcesses())
        ::kill(pid, SIGTERM);
}

bool removeOldAutoLaunches()
{
    return VELoginItems::removeAutoLaunchesNamed(kProgramName + QStringLiteral(".app"));
}

bool uninstallOldVelmora()
{
    if (!oldVelmoraExists())
        return false;
    quitOldVelmora();
    removeOldAutoLaunches();
    removeEarlierInstallation();
    return true;
}

} // namespace VEOldVelmora
