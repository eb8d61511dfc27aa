#pragma once
// Shared pieces of the update and install tests: a private home for programs
// the tests start, the loopback feed server, and waiting for windows.

#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace dist_test {

inline std::string trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

inline std::string quoted(const QString& path)
{
    QString q = path;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    // Appended piece by piece: GCC 12 misreads `"'" + std::string` at -O3
    // as an overlapping copy (a false -Wrestrict).
    std::string result(1, '\'');
    result += q.toStdString();
    result += '\'';
    return result;
}

inline void writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    ASSERT_TRUE(VEPrivateHome::writeFile(path, text, executable)) << path.toStdString();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private home for the programs a test starts (HOME and the XDG folders) with
// a URL handler for http and https that appends every URL it is given to
// openedURLsFile().
struct PrivateHome : VEPrivateHome {
    PrivateHome()
    {
        const QString recorder = path() + QStringLiteral("/bin/record-url");
        writeFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/../opened-urls\"\n", true);
        writeApplicationEntry(QStringLiteral("url-recorder.desktop"),
                              "[Desktop Entry]\nType=Application\nName=URL Recorder\nExec=" + recorder.toUtf8() +
                                  " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
        setDefaultApplications("x-scheme-handler/http=url-recorder.desktop\n"
                               "x-scheme-handler/https=url-recorder.desktop\n");
    }
    QString openedURLsFile() const { return path() + QStringLiteral("/opened-urls"); }
    QStringList openedURLs() const
    {
        return QString::fromUtf8(readFile(openedURLsFile())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The loopback feed server (feed_server.py): serves feedFile() at
// .../versions.xml and records every request.
struct FeedServer {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;

    FeedServer()
    {
        process.setProgram(QStringLiteral("python3"));
        process.setArguments({QStringLiteral(VELMORA_SOURCE_DIR "/tests/updater/feed_server.py"), feedFile(), logFile()});
        process.start();
        if (process.waitForStarted(5000) && process.waitForReadyRead(5000))
            port = process.readLine().trimmed().toInt();
    }
    ~FeedServer()
    {
        process.kill();
        process.waitForFinished(2000);
    }
    QString feedFile() const { return dir.path() + QStringLiteral("/versions.xml"); }
    QString logFile() const { return dir.path() + QStringLiteral("/requests"); }
    QString url(const QString& path = {}) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
    QStringList requests() const
    {
        return QString::fromUtf8(readFile(logFile())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // How many connections the server has accepted, with a request or without.
    qsizetype connections() const
    {
        return QString::fromUtf8(readFile(logFile() + QStringLiteral(".connections")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    }
    // A feed naming the given version, link and download.
    void serveVersion(const QString& version, const QString& link = QStringLiteral("https://example.org/velmora/"),
                      const QString& download = {}) const
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\"><dict><key>Velmora</key><dict>"
                         "<key>Version</key><string>" + version.toUtf8() + "</string>"
                         "<key>Link</key><string>" + link.toHtmlEscaped().toUtf8() + "</string>";
        if (!download.isEmpty())
            xml += "<key>Download</key><string>" + download.toHtmlEscaped().toUtf8() + "</string>";
        xml += "</dict></dict></plist>\n";
        writeFile(feedFile(), xml);
    }
};

// The visible windows whose title matches the pattern (of one process only,
// when a process id is given).
inline std::vector<std::string> windowsNamed(const std::string& pattern, pid_t pid = 0)
{
    const std::string ofProcess = pid > 0 ? "--pid " + std::to_string(pid) + " " : std::string();
    return VEXSession::current().visibleWindows(ofProcess + "--name '" + pattern + "'");
}

inline std::string waitForWindowNamed(const std::string& pattern, double seconds = 10)
{
    return VEXSession::current().waitForVisibleWindowNamed(pattern, seconds);
}

inline bool waitForExit(pid_t pid, int* status, double seconds = 10)
{
    return VEXSession::waitUntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, seconds);
}

inline void screenshot(const std::string& name)
{
    const std::string folder = VELMORA_BINARY_DIR "/screenshots";
    VEXSession::current().run("mkdir -p " + folder + " && import -window root " + folder + "/" + name +
                              ".png >/dev/null 2>&1");
}

} // namespace dist_test
