#include "shell/VERelaunch.h"

#include "shell/VESingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VERelaunch {

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString scriptContent(const QString& executablePath, qint64 waitForPid)
{
    // The shell ends at once; the background part waits for the old copy, at
    // most kWaitSteps tenths of a second, then becomes the new copy.
    return QStringLiteral("(i=0; while kill -0 %1 2>/dev/null && [ $i -lt %2 ]; do sleep 0.1; i=$((i+1)); done; "
                          "exec %3) </dev/null >/dev/null 2>&1 &\n")
        .arg(waitForPid)
        .arg(kWaitSteps)
        .arg(shellQuoted(executablePath));
}

std::optional<QString> writeScript(const QString& folder, const QString& content)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = folder + QLatin1Char('/') + kScriptName;
    const QByteArray encoded = QFile::encodeName(path);
    // The older script goes (a link at the name is removed, not followed).
    if (::unlink(encoded.constData()) != 0 && errno != ENOENT)
        return std::nullopt;
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return std::nullopt;
    const QByteArray bytes = content.toUtf8();
    qsizetype written = 0;
    bool ok = true;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += n;
    }
    // The mode is exact whatever the umask was.
    ok = ::fchmod(fd, 0700) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(encoded.constData());
        return std::nullopt;
    }
    return path;
}

QString scriptFolder()
{
    return VESingleInstance::defaultFolder();
}

bool startRelaunchScript(const QString& executablePath)
{
    const auto script = writeScript(scriptFolder(), scriptContent(executablePath, QCoreApplication::applicationPid()));
    if (!script)
        return false;
    return QProcess::execute(QStringLiteral("/bin/sh"), {*script}) == 0;
}

} // namespace VERelaunch
