/*
 * Decides whether a path names a script and starts it detached. isScriptAtPath accepts a ".sh"
 * name, or an executable regular file whose first two bytes are "#!". runScriptAtPath checks the
 * path again, then either runs the file itself or hands its absolute path to /bin/sh.
 */
#include "menus/VEScripts.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool hasShellExtension(const QFileInfo& info)
{
    // A bare ".sh" has an empty complete base name, so it is not taken as a shell script.
    return info.suffix() == QLatin1String("sh") && !info.completeBaseName().isEmpty();
}

bool isExecutableRegularFile(const QByteArray& nativePath)
{
    struct stat st {};
    if (::stat(nativePath.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // stat follows symbolic links, so a link to an executable script counts; access checks execute
    // permission for the real user.
    return ::access(nativePath.constData(), X_OK) == 0;
}

bool startsWithInterpreterLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char head[2] = {0, 0};
    return file.read(head, 2) == 2 && head[0] == '#' && head[1] == '!';
}

} // namespace

namespace VEScripts {

bool isScriptAtPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (hasShellExtension(info))
        return true;
    return isExecutableRegularFile(QFile::encodeName(path)) && startsWithInterpreterLine(path);
}

bool runScriptAtPath(const QString& path)
{
    if (!isScriptAtPath(path))
        return false;
    const QFileInfo info(path);
    // A ".sh" name passes isScriptAtPath without touching the disk, so a missing file or a folder
    // is refused here.
    if (!info.isFile())
        return false;
    const QString absolute = info.absoluteFilePath();
    QProcess process;
    // A ".sh" file that is executable and starts with "#!" also runs directly. Otherwise sh reads
    // it: "run.sh" without the execute bit runs as "/bin/sh -- /abs/run.sh".
    if (isExecutableRegularFile(QFile::encodeName(absolute)) && startsWithInterpreterLine(absolute)) {
        // The file itself is the program: the kernel reads its "#!" line.
        process.setProgram(absolute);
    } else {
        process.setProgram(QStringLiteral("/bin/sh"));
        // "--" ends sh's options, so the path is always read as the script file.
        process.setArguments({QStringLiteral("--"), absolute});
    }
    process.setWorkingDirectory(info.absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    // Returns once the process has started; its exit status is never collected.
    return process.startDetached();
}

} // namespace VEScripts
