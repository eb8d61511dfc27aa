// The update check for real: the fetching program against a loopback HTTP server (feeds,
// huge, silent and looping servers), and the Velmora program asking, skipping,
// opening URLs through the desktop's handler and quitting during a check.
#include "shell/VEUpdateCheck.h"
#include "tests/updater/dist_test_support.h"

#include <QFileInfo>
#include <csignal>
#include <thread>

using namespace dist_test;

namespace {

const std::string kVelmora = VELMORA_BUNDLE_DIR "/Velmora";

// This test program lives outside the bundle: it fetches through the bundle's
// fetching program, as Velmora does.
[[maybe_unused]] const bool kFetcherChosen = [] {
    VEUpdateCheck::setFetcherPath(QStringLiteral(VELMORA_BUNDLE_DIR "/velmora-fetch"));
    return true;
}();
const std::string kAlert = "^Velmora Update$";

bool eventually(const std::function<bool()>& condition, double seconds = 10)
{
    return VEXSession::waitUntil(condition, seconds);
}

// The fetching programs running as children of a process.
int fetchersOf(pid_t parent)
{
    int count = 0;
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(entry.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ..."; the name may hold spaces, the last ")" ends it.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (close > 0 && rest.size() > 1 && line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) == "velmora-fetch" &&
            rest[1].toInt() == parent)
            ++count;
    }
    return count;
}

// Whether a process still runs its update check: the named thread ends with
// the check, once the feed is read and any question answered.
bool checking(pid_t pid)
{
    for (const QFileInfo& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == VEUpdateCheck::kThreadName)
            return true;
    }
    return false;
}

// The network libraries a process has mapped.
QStringList networkLibrariesOf(pid_t pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    QStringList found;
    const QString text = QString::fromLatin1(maps.readAll());
    for (const char* name : {"libcurl", "libssl", "libcrypto", "libgnutls", "libnghttp2", "libssh2"})
        if (text.contains(QLatin1String(name)))
            found.append(QLatin1String(name));
    return found;
}

TEST(UpdateFetch, ServesFeedsAndRefusesWhatItMustNot)
{
    FeedServer server;
    ASSERT_GT(server.port, 0);
    server.serveVersion(QStringLiteral("3.1"));
    const auto feed = VEUpdateCheck::fetch(QUrl(server.url(QStringLiteral("/versions.xml"))));
    ASSERT_TRUE(feed);
    const auto parsed = VEPlistValue::fromData(*feed);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(VEUpdateCheck::entryToOffer(parsed, std::nullopt));

    const struct {
        const char* name;
        QString url;
    } refused[] = {
        {"missing", server.url(QStringLiteral("/missing"))},
        {"over 1 MiB with a length", server.url(QStringLiteral("/huge"))},
        {"over 1 MiB in chunks", server.url(QStringLiteral("/chunked"))},
        {"redirect loop", server.url(QStringLiteral("/loop"))},
        {"https to a plain server", QStringLiteral("https://127.0.0.1:%1/versions.xml").arg(server.port)},
        {"http off the loopback", QStringLiteral("http://192.0.2.1/versions.xml")},
        {"file", QStringLiteral("file:///etc/hostname")},
        {"custom scheme", QStringLiteral("velmora://x/versions.xml")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VEUpdateCheck::fetch(QUrl(c.url)));
    }
    // Neither of the two last reached any server.
    for (const QString& request : server.requests())
        EXPECT_FALSE(request.contains(QStringLiteral("192.0.2.1")));
}

TEST(UpdateFetch, CancellingEndsASilentOrSlowTransferAtOnce)
{
    FeedServer server;
    ASSERT_GT(server.port, 0);
    for (const QString& path : {QStringLiteral("/silent/versions.xml"), QStringLiteral("/slow/versions.xml")}) {
        SCOPED_TRACE(path.toStdString());
        // The check object's own cancellation path: destroying it.
        auto check = std::make_unique<VEUpdateCheck>(QUrl(server.url(path)), nullptr,
                                                      [](const VEPlistDictionary&) { ADD_FAILURE() << "asked"; });
        ASSERT_TRUE(eventually([&] { return server.requests().contains(path); }, 5));
        EXPECT_FALSE(check->isFinished());
        EXPECT_EQ(fetchersOf(::getpid()), 1);
        check.reset();
        // The fetching program was ended, not left behind (a thread that did
        // not heed the cancellation would be left to run with it).
        EXPECT_EQ(fetchersOf(::getpid()), 0);
    }
}

TEST(UpdateFetch, WithoutItsFetchingProgramFetchesNothing)
{
    FeedServer server;
    ASSERT_GT(server.port, 0);
    server.serveVersion(QStringLiteral("3.1"));
    const QString fetcher = VEUpdateCheck::fetcherPath();
    QTemporaryDir empty;
    for (const QString& path : {empty.filePath(QStringLiteral("velmora-fetch")), empty.path(), QStringLiteral("/bin/false")}) {
        SCOPED_TRACE(path.toStdString());
        VEUpdateCheck::setFetcherPath(path);
        EXPECT_FALSE(VEUpdateCheck::fetch(QUrl(server.url(QStringLiteral("/versions.xml")))));
    }
    VEUpdateCheck::setFetcherPath(fetcher);
    EXPECT_TRUE(VEUpdateCheck::fetch(QUrl(server.url(QStringLiteral("/versions.xml")))));
}

// Starts Velmora with the given settings against the server, as a later
// (not first) launch.
pid_t startVelmora(const PrivateHome& home, const QString& serverURL, const std::string& extra = {})
{
    home.writeSettings("{\"FirstRun\": 3, \"UpdateServerURL\": \"" + serverURL.toStdString() + "\"" + extra + "}");
    return VEXSession::current().startClient({kVelmora});
}

TEST(UpdateCheckProgram, NewerVersionAsksSkipStoresItAndTheNextLaunchAsksNothing)
{
    PrivateHome home;
    FeedServer server;
    ASSERT_GT(server.port, 0);
    server.serveVersion(QStringLiteral("3.1"));
    pid_t pid = startVelmora(home, server.url());
    std::string alert = waitForWindowNamed(kAlert);
    ASSERT_FALSE(alert.empty());
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("/versions.xml")});
    // The question holds the check open.
    EXPECT_TRUE(checking(pid));
    screenshot("update-alert");
    // "s" presses "Skip this Version".
    VEXSession::current().run("xdotool windowactivate --sync " + alert + " key s");
    EXPECT_TRUE(eventually([&] { return windowsNamed(kAlert).empty(); }));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
    EXPECT_EQ(home.settings().value(QStringLiteral("SkipVersion")).toString(), QStringLiteral("3.1"));
    EXPECT_TRUE(home.openedURLs().isEmpty());

    // The next launch fetches the same feed and asks nothing.
    home.writeSettings("{\"FirstRun\": 3, \"SkipVersion\": \"3.1\", \"UpdateServerURL\": \"" + server.url().toStdString() + "\"}");
    pid = VEXSession::current().startClient({kVelmora});
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));
    // An offer would hold the check open until answered.
    EXPECT_TRUE(eventually([&] { return !checking(pid); }, 20));
    EXPECT_TRUE(windowsNamed(kAlert).empty());

    // A feed naming yet another version asks again.
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitForExit(pid, &status));
    server.serveVersion(QStringLiteral("3.2"));
    home.writeSettings("{\"FirstRun\": 3, \"SkipVersion\": \"3.1\", \"UpdateServerURL\": \"" + server.url().toStdString() + "\"}");
    pid = VEXSession::current().startClient({kVelmora});
    alert = waitForWindowNamed(kAlert);
    EXPECT_FALSE(alert.empty());
    // Escape answers "Later": nothing stored, nothing opened.
    VEXSession::current().run("xdotool windowactivate --sync " + alert + " key Escape");
    EXPECT_TRUE(eventually([&] { return windowsNamed(kAlert).empty(); }));
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitForExit(pid, &status));
    EXPECT_EQ(home.settings().value(QStringLiteral("SkipVersion")).toString(), QStringLiteral("3.1"));
    EXPECT_TRUE(home.openedURLs().isEmpty());
}

TEST(UpdateCheckProgram, UpdateNowOpensLinkThenDownloadWithTheDesktopsHandler)
{
    PrivateHome home;
    FeedServer server;
    ASSERT_GT(server.port, 0);
    server.serveVersion(QStringLiteral("3.1"), QStringLiteral("https://example.org/velmora/?from=3.04&x=1"),
                        QStringLiteral("https://example.org/Velmora-3.1.tar.gz"));
    const pid_t pid = startVelmora(home, server.url());
    const std::string alert = waitForWindowNamed(kAlert);
    ASSERT_FALSE(alert.empty());
    VEXSession::current().run("xdotool windowactivate --sync " + alert + " key Return");
    EXPECT_TRUE(eventually([&] { return home.openedURLs().size() == 2; }));
    // The two handlers run side by side, so the order in which they record
    // is theirs; the order of opening (link first) is the unit tests' to check.
    QStringList opened = home.openedURLs();
    opened.sort();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://example.org/Velmora-3.1.tar.gz"),
                                   QStringLiteral("https://example.org/velmora/?from=3.04&x=1")}));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
    EXPECT_FALSE(home.settings().contains(QStringLiteral("SkipVersion")));
}

TEST(UpdateCheckProgram, CurrentVersionAsksNothingAndLeavesNoNetworkLibraryMapped)
{
    PrivateHome home;
    FeedServer server;
    ASSERT_GT(server.port, 0);
    server.serveVersion(QStringLiteral("3.04"));
    const pid_t pid = startVelmora(home, server.url());
    ASSERT_TRUE(eventually([&] { return !server.requests().isEmpty(); }));
    EXPECT_TRUE(eventually([&] { return !checking(pid); }, 20));
    EXPECT_TRUE(windowsNamed(kAlert).empty());
    // The program that keeps running checked through its fetching program,
    // which is gone, and maps none of the network libraries itself.
    EXPECT_TRUE(eventually([&] { return fetchersOf(pid) == 0; }, 5));
    EXPECT_EQ(networkLibrariesOf(pid).join(QStringLiteral(", ")).toStdString(), "");
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
}

TEST(UpdateCheckProgram, SilentServerDelaysNothingAndQuitDoesNotWaitForIt)
{
    PrivateHome home;
    FeedServer server;
    ASSERT_GT(server.port, 0);
    const pid_t pid = startVelmora(home, server.url(QStringLiteral("/silent")));
    // The strip comes up while the server holds the request: the fetching
    // program still waits for it.
    ASSERT_TRUE(eventually([&] { return server.requests().contains(QStringLiteral("/silent/versions.xml")); }));
    ASSERT_TRUE(eventually([&] {
        return VEXSession::current().output("xdotool search --onlyvisible --class Velmora 2>/dev/null").size() > 0;
    }));
    EXPECT_EQ(fetchersOf(pid), 1);

    // Quitting ends the program long before the fetch's own time limits would.
    static_assert(VEUpdateCheck::kConnectTimeoutMs + VEUpdateCheck::kTotalTimeoutMs > 5 * 1000);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status, 5));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Quitting ended the fetching program still waiting for the server.
    EXPECT_TRUE(eventually([&] { return fetchersOf(pid) == 0 && fetchersOf(1) == 0 && fetchersOf(::getpid()) == 0; }, 2));
    EXPECT_TRUE(home.settings().contains(QStringLiteral("MenuItems")));
}

// With the switch in the General pane off the program connects to nothing:
// no fetching program runs and the server accepts no connection while the
// strip comes up and afterwards, where the same launch with the switch on
// fetches the feed at once.
TEST(UpdateCheckProgram, SwitchedOffConnectsToNothing)
{
    PrivateHome home;
    FeedServer server;
    ASSERT_GT(server.port, 0);
    server.serveVersion(QStringLiteral("3.1"));
    const auto stripShown = [] {
        return VEXSession::current().output("xdotool search --onlyvisible --class Velmora 2>/dev/null").size() > 0;
    };
    pid_t pid = startVelmora(home, server.url(), ", \"CheckForUpdates\": False");
    ASSERT_TRUE(eventually(stripShown));
    // Nothing to wait for when nothing is to come: the check would have
    // started with the strip, and a generous while passes without it.
    EXPECT_FALSE(eventually([&] { return server.connections() > 0 || fetchersOf(pid) > 0; }, 3));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(windowsNamed(kAlert).empty());
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(home.settings().value(QStringLiteral("CheckForUpdates")), QJsonValue(false));

    // Switched on, the same launch asks the server.
    pid = startVelmora(home, server.url(), ", \"CheckForUpdates\": True");
    EXPECT_FALSE(waitForWindowNamed(kAlert).empty());
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("/versions.xml")});
    EXPECT_GE(server.connections(), 1);
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitForExit(pid, &status));
}

} // namespace
