/*
 * Finds and clears away an earlier Velmora. isRunningCopy checks a /proc entry's name, owner and
 * session values against the caller's; oldVelmoraProcesses collects the matches and quitOldVelmora
 * sends them SIGTERM. uninstallOldVelmora runs its three steps in order: signal the copies, drop
 * the login items, delete the folder. It ignores the results of those steps.
 */
#include "services/VEOldVelmora.h"

#include "services/VELoginItems.h"
#include "services/VEFileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace VEOldVelmora {

namespace {

const QString kProgramName = QStringLiteral("Velmora");

// The values of DISPLAY and XDG_RUNTIME_DIR in a process's environment; none
// when the environment cannot be read.
std::optional<std::pair<QByteArray, QByteArray>> sessionOfProcess(const QString& folder)
{
    QFile environ(folder + QStringLiteral("/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::pair<QByteArray, QByteArray> session;
    // A variable that is missing stays empty, and qgetenv gives empty for the caller too, so a
    // process without DISPLAY matches only a caller without it. When a variable appears twice, the
    // last one wins.
    for (const QByteArray& entry : environ.readAll().split('\0')) {
        if (entry.startsWith("DISPLAY="))
            session.first = entry.mid(8);
        else if (entry.startsWith("XDG_RUNTIME_DIR="))
            session.second = entry.mid(16);
    }
    return session;
}

// Whether the process of the /proc folder is a copy of this program of this
// user in this session (the display and the runtime folder).
bool isRunningCopy(const QString& folder, uid_t user, const std::pair<QByteArray, QByteArray>& session)
{
    QFile comm(folder + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    // comm ends in a newline, which trimmed removes before the name is compared.
    if (QString::fromUtf8(comm.readAll()).trimmed() != kProgramName)
        return false;
    struct stat info {};
    // The owner of the /proc/<pid> folder is compared with the caller's real user id.
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || info.st_uid != user)
        return false;
    return sessionOfProcess(folder) == session;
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
    // canonicalFilePath resolves links and is empty for a missing folder. The result then differs
    // from the home folder's canonical path plus the fixed tail, and nothing is removed. Only the
    // parent is resolved; the last component itself is passed on unresolved.
    if (QFileInfo(parent).canonicalFilePath() != QDir::cleanPath(QDir(QDir::homePath()).canonicalPath() +
                                                                   QStringLiteral("/Library/PreferencePanes")))
        return false;
    return VEFileTree::removeTree(path);
}

QList<pid_t> oldVelmoraProcesses()
{
    QList<pid_t> processes;
    const std::pair<QByteArray, QByteArray> session{qgetenv("DISPLAY"), qgetenv("XDG_RUNTIME_DIR")};
    const pid_t self = ::getpid();
    const uid_t user = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        // Non-numeric entries such as "self" fail toInt and are skipped, and this process's own
        // pid is left out.
        const pid_t pid = static_cast<pid_t>(entry.toInt(&ok));
        if (ok && pid > 0 && pid != self && isRunningCopy(QStringLiteral("/proc/") + entry, user, session))
            processes.append(pid);
    }
    return processes;
}

QList<pid_t> quitOldVelmora()
{
    QList<pid_t> asked;
    for (const pid_t pid : oldVelmoraProcesses())
        if (::kill(pid, SIGTERM) == 0)
            asked.append(pid);
    return asked;
}

bool removeOldAutoLaunches()
{
    return VELoginItems::removeAutoLaunchesNamed(kProgramName + QStringLiteral(".app"));
}

bool uninstallOldVelmora()
{
    // Once the old path exists, the result is true whether or not the steps below succeed.
    if (!oldVelmoraExists())
        return false;
    quitOldVelmora();
    removeOldAutoLaunches();
    removeEarlierInstallation();
    return true;
}

} // namespace VEOldVelmora
