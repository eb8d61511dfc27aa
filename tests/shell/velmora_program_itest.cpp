// Velmora on a real X server with openbox, the program itself: first launch,
// saving on quit and on signals, dragging the strip, collapsing it, one copy
// per session, and the command line (help, version, usage errors, actions).
#include "tests/shell/velmora_itest_support.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VESessionBus.h"
#include "tests/support/VEXSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

using namespace velmora_itest;

namespace {

const std::string kVelmora = VELMORA_BUNDLE_DIR "/Velmora";

// A private home for one run of the program: its settings and its runtime
// folder (so that no other copy on the machine is found). Without firstRun the
// settings say the first run is over, so that no welcome panel comes up.
struct ProgramHome : VEPrivateHome {
    explicit ProgramHome(bool firstRun = false) : VEPrivateHome(Variable::ConfigHome | Variable::RuntimeDir)
    {
        if (!firstRun)
            writeSettings("{\"FirstRun\": 3}");
    }
};

// The visible top-level windows of the program, by window-manager class.
std::vector<std::string> velmoraWindows()
{
    return VEXSession::current().visibleWindows("--class Velmora");
}

// Waits for the program's one visible strip window (a dock) on the session
// and returns it.
std::string waitForWindow(const VEXSession& session, double seconds = 10)
{
    std::string found;
    VEXSession::waitUntil(
        [&] {
            std::vector<std::string> docks;
            for (const std::string& window : session.visibleWindows("--class Velmora"))
                if (property(session, window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK") !=
                    std::string::npos)
                    docks.push_back(window);
            if (docks.size() == 1)
                found = docks.front();
            return !found.empty();
        },
        seconds);
    return found;
}

std::string waitForWindow(double seconds = 10)
{
    return waitForWindow(VEXSession::current(), seconds);
}

// Waits for a visible window with exactly the given title.
std::string waitForWindowNamed(const std::string& name, double seconds = 10)
{
    return VEXSession::current().waitForVisibleWindowNamed("^" + name + "$", seconds);
}

bool waitForExit(pid_t pid, int* status, double seconds = 10)
{
    return VEXSession::waitUntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, seconds);
}

} // namespace

TEST(VelmoraProgram, FirstLaunchDocksAtTheTopRightAndQuitSaves)
{
    ProgramHome home(true);
    VEXSession& x = VEXSession::current();
    x.run("xsetroot -solid '#4a6d8c'");
    const pid_t pid = x.startClient({kVelmora});
    ASSERT_GT(pid, 0);
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    // The first run's welcome panel, then the preferences window.
    const std::string welcome = waitForWindowNamed("Welcome to Velmora");
    ASSERT_FALSE(welcome.empty());
    x.run("xdotool windowactivate --sync " + welcome + " key Return");
    ASSERT_FALSE(waitForWindowNamed("Velmora Preferences").empty());
    EXPECT_NE(property(window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK"), std::string::npos);
    Geometry g;
    // The window's bottom edge 50 points below the top of the 1280 x 800 screen,
    // its right edge on the screen's right edge; 14 points taller than the strip.
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(window);
        return g.x + g.width == 1280 && g.y + g.height == 50;
    })) << g;
    EXPECT_EQ(g.height, 22 + 14);
    screenshot("control-strip");
    EXPECT_NE(trim(x.output("xdotool getwindowfocus 2>/dev/null")), window); // shown without taking focus
    // Nor does a click into the dock take the keyboard. The click lands in the
    // 7-point margin at the anchored (right) end, where no item takes it.
    const std::string focusBefore = x.focusedWindow();
    x.run("xdotool mousemove " + std::to_string(g.x + g.width - 3) + " " + std::to_string(g.y + 18) +
          " click 1");
    EXPECT_FALSE(VEXSession::waitUntil([&] { return x.focusedWindow() != focusBefore; }, 1));

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QJsonObject settings = home.settings();
    for (const char* key : {"MenuItems", "ControlStrip", "AutoCollapses", "ControlStripOrigin", "IsFlipped", "FirstRun"})
        EXPECT_TRUE(settings.contains(QLatin1String(key))) << key;
    EXPECT_TRUE(settings.value(QStringLiteral("MenuItems")).isArray());
    EXPECT_FALSE(settings.value(QStringLiteral("MenuItems")).toArray().isEmpty());
    EXPECT_EQ(settings.value(QStringLiteral("ControlStrip")), QJsonValue(true));
    EXPECT_EQ(settings.value(QStringLiteral("AutoCollapses")), QJsonValue(false));
    EXPECT_EQ(settings.value(QStringLiteral("IsFlipped")), QJsonValue(true));
    EXPECT_EQ(settings.value(QStringLiteral("FirstRun")), QJsonValue(3));
    EXPECT_EQ(settings.value(QStringLiteral("ControlStripOrigin")).toString(),
              QStringLiteral("{%1, %2}").arg(1280 - g.width).arg(800 - 50));
}

TEST(VelmoraProgram, EveryTerminationSignalSaves)
{
    for (int number : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        ProgramHome home;
        const pid_t pid = VEXSession::current().startClient({kVelmora});
        ASSERT_FALSE(waitForWindow().empty());
        ::kill(pid, number);
        int status = 0;
        ASSERT_TRUE(waitForExit(pid, &status));
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_TRUE(home.settings().contains(QStringLiteral("MenuItems")));
        EXPECT_TRUE(VEXSession::waitUntil([] { return velmoraWindows().empty(); }));
    }
}

TEST(VelmoraProgram, DraggingMovesTheStripAndChangesSides)
{
    ProgramHome home;
    VEXSession& x = VEXSession::current();
    const pid_t pid = x.startClient({kVelmora});
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    Geometry g;
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(window);
        return g.x + g.width == 1280 && g.y == 14;
    })) << g;
    // The drag bar is at the strip's left end when it is docked on the right.
    const int startX = g.x + 5;
    const int startY = g.y + 7 + 11;
    x.run("xdotool mousemove " + std::to_string(startX) + " " + std::to_string(startY));
    x.run("xdotool mousedown 1");
    // Down the right edge first, then across the middle to the left half.
    // Each step waits for the strip to follow before the next.
    for (int step = 1; step <= 6; ++step) {
        x.run("xdotool mousemove " + std::to_string(startX) + " " + std::to_string(startY + step * 20));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return geometryOf(window).y == 14 + step * 20; })) << step;
    }
    EXPECT_EQ(geometryOf(window).x + geometryOf(window).width, 1280);
    for (int step = 1; step <= 8; ++step) {
        // xdotool reads a negative coordinate as an option: stop at the screen's edge.
        x.run("xdotool mousemove " + std::to_string(std::max(0, startX - step * 140)) + " " +
              std::to_string(startY + 120 + step * 10));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return geometryOf(window).y == 14 + 120 + step * 10; })) << step;
    }
    x.run("xdotool mouseup 1");
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(window);
        return g.x == 0 && g.y == 14 + 200 && g.width > 20;
    })) << g;
    screenshot("control-strip-left");
    // A click on the drag bar (now at the strip's right end) collapses the strip
    // to the bar, animated; a second click expands it again.
    const Geometry expanded = g;
    const std::string click = "xdotool mousemove " + std::to_string(g.x + g.width - 5) + " " +
                              std::to_string(g.y + 18) + " click 1";
    x.run(click);
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(window);
        return g.width == 10 && g.x == 0;
    })) << g;
    x.run("xdotool mousemove 5 " + std::to_string(g.y + 18) + " click 1");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return geometryOf(window) == expanded; })) << geometryOf(window);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
    const QJsonObject settings = home.settings();
    EXPECT_EQ(settings.value(QStringLiteral("IsFlipped")), QJsonValue(false));
    EXPECT_EQ(settings.value(QStringLiteral("ControlStripOrigin")).toString(),
              QStringLiteral("{0, %1}").arg(800 - (14 + 200) - 36));
}

TEST(VelmoraProgram, AutoCollapseFollowsThePointer)
{
    ProgramHome home;
    home.writeSettings("{\"ControlStrip\": True, \"AutoCollapses\": True, \"FirstRun\": 3}");
    VEXSession& x = VEXSession::current();
    x.run("xdotool mousemove 1200 30"); // on the strip
    const pid_t pid = x.startClient({kVelmora});
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    Geometry expanded;
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        expanded = geometryOf(window);
        return expanded.x + expanded.width == 1280 && expanded.y == 14 && expanded.width > 10;
    })) << expanded;
    // The pointer leaves the strip and the menu bar: the strip collapses to its
    // handle at the right edge.
    x.run("xdotool mousemove 300 500");
    Geometry g;
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(window);
        return g.width == 10 && g.x == 1270;
    })) << g;
    screenshot("control-strip-collapsed");
    // Back onto the handle: it opens again.
    x.run("xdotool mousemove 1275 32");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return geometryOf(window) == expanded; })) << geometryOf(window);
    // A button held down outside keeps it open (pressed in the strip's margin
    // at its right end: the switcher there, the volume item and the clock would
    // open their menus or windows, the drag bar would move the strip).
    x.run("xdotool mousemove " + std::to_string(expanded.x + expanded.width - 3) +
          " 30 mousedown 1 mousemove 300 500");
    VEXSession::waitUntil([] { return false; }, 0.6);
    EXPECT_EQ(geometryOf(window), expanded);
    x.run("xdotool mouseup 1");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return geometryOf(window).width == 10; }));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
    EXPECT_EQ(home.settings().value(QStringLiteral("AutoCollapses")), QJsonValue(true));
}

TEST(VelmoraProgram, OneCopyPerSessionHandsRequestsOver)
{
    ProgramHome home;
    VEXSession& x = VEXSession::current();
    const pid_t first = x.startClient({kVelmora});
    ASSERT_FALSE(waitForWindow().empty());
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{kVelmora}, std::vector<std::string>{kVelmora, "/tmp/Example.vlplug"}}) {
        const pid_t second = x.startClient(argv);
        int status = 0;
        ASSERT_TRUE(waitForExit(second, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The reopen opened the preferences window; the plugin asks to be added
    // (cancelled here).
    EXPECT_FALSE(waitForWindowNamed("Velmora Preferences").empty());
    const std::string question = waitForWindowNamed("Velmora");
    ASSERT_FALSE(question.empty());
    x.run("xdotool windowactivate --sync " + question + " key Escape");
    EXPECT_TRUE(VEXSession::waitUntil([] { return velmoraWindows().size() == 2; }));
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0); // still running
    EXPECT_FALSE(waitForWindow().empty());
    VEXSession::stopProcess(first);
}

TEST(VelmoraProgram, OneCopyPerDisplayOfTheSameUser)
{
    ProgramHome home;
    VEXSession& x = VEXSession::current();
    const pid_t first = x.startClient({kVelmora});
    ASSERT_FALSE(waitForWindow().empty());
    // The same user on a second X display gets a copy of its own there.
    const std::string display = x.display();
    VEXSession other;
    const bool started = other.startServer(800, 600) && other.startWindowManager("openbox");
    const pid_t second = started ? other.startClient({kVelmora}) : -1;
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_TRUE(started);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(VEXSession::waitUntil(
        [&] { return !other.output("xdotool search --onlyvisible --class Velmora 2>/dev/null").empty(); }, 10));
    EXPECT_EQ(waitpid(second, nullptr, WNOHANG), 0); // still running
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
    EXPECT_EQ(velmoraWindows().size(), 1u);
    other.stop();
    VEXSession::stopProcess(first);
}

// The strip's place reaches the disk as it changes: killing the program, or its
// display, once it is there loses nothing.
TEST(VelmoraProgram, AMovedStripIsOnDiskBeforeTheProgramOrItsDisplayIsKilled)
{
    const std::string mainDisplay = VEXSession::current().display();
    for (const bool killDisplay : {false, true}) {
        SCOPED_TRACE(killDisplay ? "the display killed" : "the program killed");
        ProgramHome home;
        VEXSession own;
        if (killDisplay) {
            const bool started = own.startServer(1280, 800) && own.startWindowManager("openbox");
            ASSERT_TRUE(started);
        }
        VEXSession& x = killDisplay ? own : VEXSession::current();
        const pid_t pid = x.startClient({kVelmora});
        const std::string window = waitForWindow(x);
        ASSERT_FALSE(window.empty());
        Geometry g;
        ASSERT_TRUE(VEXSession::waitUntil([&] {
            g = geometryOf(x, window);
            return g.x + g.width == 1280 && g.y == 14;
        })) << g;
        // Down by 100 pixels with the drag bar (at the strip's left end).
        const int startX = g.x + 5;
        const int startY = g.y + 7 + 11;
        x.run("xdotool mousemove " + std::to_string(startX) + " " + std::to_string(startY) + " mousedown 1");
        x.run("xdotool mousemove " + std::to_string(startX) + " " + std::to_string(startY + 100));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return geometryOf(x, window).y == 114; })) << geometryOf(x, window);
        x.run("xdotool mouseup 1");
        const QString origin = QStringLiteral("{%1, %2}").arg(1280 - g.width).arg(800 - 114 - 36);
        EXPECT_TRUE(VEXSession::waitUntil(
            [&] { return home.settings().value(QStringLiteral("ControlStripOrigin")).toString() == origin; }, 10))
            << home.settings().value(QStringLiteral("ControlStripOrigin")).toString().toStdString();

        int status = 0;
        ::kill(killDisplay ? own.serverPid() : pid, SIGKILL);
        ASSERT_TRUE(waitForExit(pid, &status));
        if (killDisplay) {
            own.stop();
            setenv("DISPLAY", mainDisplay.c_str(), 1);
        }
        // The next start puts the strip where it was left.
        const pid_t next = VEXSession::current().startClient({kVelmora});
        const std::string again = waitForWindow();
        ASSERT_FALSE(again.empty());
        EXPECT_TRUE(VEXSession::waitUntil([&] {
            g = geometryOf(again);
            return g.x + g.width == 1280 && g.y == 114;
        })) << g;
        VEXSession::stopProcess(next);
    }
}

// The session bus going away (the desktop session ending) ends the program the
// normal way: it saves and quits, as on SIGTERM.
TEST(VelmoraProgram, TheSessionBusGoingAwayQuitsTheNormalWay)
{
    ProgramHome home;
    VESessionBus bus;
    ASSERT_TRUE(bus.start());
    const std::string harnessBus = VEXSession::current().busAddress();
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    const pid_t pid = VEXSession::current().startClient({kVelmora});
    setenv("DBUS_SESSION_BUS_ADDRESS", harnessBus.c_str(), 1);
    ASSERT_FALSE(waitForWindow().empty());
    // The program is connected to its bus before its strip shows.
    bus.kill();
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const char* key : {"MenuItems", "ControlStrip", "ControlStripOrigin"})
        EXPECT_TRUE(home.settings().contains(QLatin1String(key))) << key;
    EXPECT_TRUE(VEXSession::waitUntil([] { return velmoraWindows().empty(); }));
}

// Auto-collapse looks at the pointer only once the window manager has put the
// strip where it belongs: a strip that starts under the pointer stays open, even
// when the window manager is slow to place it.
TEST(VelmoraProgram, AutoCollapseWaitsForTheStripToBePlaced)
{
    ProgramHome home;
    home.writeSettings("{\"ControlStrip\": True, \"AutoCollapses\": True, \"FirstRun\": 3}");
    VEXSession& x = VEXSession::current();
    x.run("xdotool mousemove 1200 30"); // where the strip will be
    // The window manager holds the strip's window back until it goes on.
    const pid_t manager = x.windowManagerPid();
    ASSERT_GT(manager, 0);
    ::kill(manager, SIGSTOP);
    const pid_t pid = x.startClient({kVelmora});
    // The strip's window exists (its type is written before it is mapped) and
    // the program has answered the pointer check it makes on starting.
    std::string window;
    const bool made = VEXSession::waitUntil([&] {
        const std::string ids = x.output("xdotool search --class Velmora 2>/dev/null");
        std::stringstream lines(ids);
        for (std::string id; std::getline(lines, id);)
            if (!id.empty() && property(id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK") != std::string::npos)
                window = id;
        return !window.empty();
    }, 10);
    ::kill(manager, SIGCONT);
    ASSERT_TRUE(made);
    Geometry g;
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(window);
        return g.x + g.width == 1280 && g.y == 14 && g.width > 10;
    })) << g;
    VEXSession::stopProcess(pid);
}

namespace {

struct Finished {
    int status = -1;
    QString out, err;
};

// Runs the program to its end with the given arguments and environment
// changes (a name mapped to an empty value is removed); none when it does not
// end within 30 seconds.
std::optional<Finished> runToEnd(const QStringList& arguments, const QMap<QString, QString>& environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (it.value().isEmpty())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(kVelmora), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return Finished{process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                    QString::fromLocal8Bit(process.readAllStandardError())};
}

// The program's visible dock windows (the strip).
std::vector<std::string> visibleDocks()
{
    std::vector<std::string> docks;
    for (const std::string& window : velmoraWindows())
        if (property(window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK") != std::string::npos)
            docks.push_back(window);
    return docks;
}

} // namespace

// --help, --version and usage errors answer without a display, and without
// starting anything.
TEST(VelmoraCommandLine, HelpVersionAndUsageErrorsNeedNoDisplay)
{
    ProgramHome home;
    const QMap<QString, QString> noDisplay{{QStringLiteral("DISPLAY"), QString()},
                                           {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                                           {QStringLiteral("QT_QPA_PLATFORM"), QString()}};
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
        const auto version = runToEnd({option}, noDisplay);
        ASSERT_TRUE(version);
        EXPECT_EQ(version->status, 0);
        EXPECT_EQ(version->out, QStringLiteral("Velmora 3.0.5\n"));
        EXPECT_EQ(version->err, QString());
    }
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const auto help = runToEnd({option}, noDisplay);
        ASSERT_TRUE(help);
        EXPECT_EQ(help->status, 0);
        EXPECT_TRUE(help->out.startsWith(QStringLiteral("Usage: Velmora [options] [files...]\n"))) << help->out.toStdString();
        for (const char* listed : {"--toggle-hide", "--show-launcher", "--toggle-auto-hide", "--preferences", "--quit",
                                   "--version"})
            EXPECT_TRUE(help->out.contains(QLatin1String(listed))) << listed;
        // Qt's own options are taken but not listed.
        EXPECT_FALSE(help->out.contains(QStringLiteral("platform")));
    }
    const struct {
        QStringList arguments;
        const char* error;
    } errors[] = {
        {{QStringLiteral("--bogus")}, "Velmora: Unknown option 'bogus'.\n"},
        {{QStringLiteral("--quit"), QStringLiteral("--preferences")}, "Velmora: --preferences, --quit: one action at a time.\n"},
        {{QStringLiteral("--toggle-hide"), QStringLiteral("/tmp/A.vlplug")}, "Velmora: --toggle-hide takes no files.\n"},
        {{QStringLiteral("-platform")}, "Velmora: Missing value after '-platform'.\n"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.arguments.join(QLatin1Char(' ')).toStdString());
        const auto finished = runToEnd(e.arguments, noDisplay);
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->status, 2);
        EXPECT_EQ(finished->out, QString());
        EXPECT_EQ(finished->err, QLatin1String(e.error) + QStringLiteral("Usage: Velmora [options] [files...]\n"));
    }
    // The help and the errors speak the language of the environment.
    QMap<QString, QString> german = noDisplay;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        german.insert(QLatin1String(name), QString());
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    const auto germanHelp = runToEnd({QStringLiteral("--help")}, german);
    ASSERT_TRUE(germanHelp);
    EXPECT_EQ(germanHelp->status, 0);
    EXPECT_TRUE(germanHelp->out.startsWith(QStringLiteral("Aufruf: Velmora "))) << germanHelp->out.toStdString();
    const auto germanError = runToEnd({QStringLiteral("--toggle-hide"), QStringLiteral("/tmp/A.vlplug")}, german);
    ASSERT_TRUE(germanError);
    EXPECT_EQ(germanError->status, 2);
    EXPECT_TRUE(germanError->err.contains(QStringLiteral("Aufruf: Velmora "))) << germanError->err.toStdString();
    EXPECT_FALSE(germanError->err.contains(QStringLiteral("takes no files"))) << germanError->err.toStdString();
    // Nothing ran: no settings were written.
    EXPECT_FALSE(home.settings().contains(QStringLiteral("MenuItems")));
}

// The actions reach the running copy from a second invocation; with no copy
// running an action starts one, a quit does not.
TEST(VelmoraCommandLine, ActionsReachTheRunningCopy)
{
    ProgramHome home;
    VEXSession& x = VEXSession::current();
    // A quit with nothing running starts nothing.
    const auto quitNothing = runToEnd({QStringLiteral("--quit")});
    ASSERT_TRUE(quitNothing);
    EXPECT_EQ(quitNothing->status, 0);
    EXPECT_TRUE(velmoraWindows().empty());

    const pid_t pid = x.startClient({kVelmora});
    ASSERT_FALSE(waitForWindow().empty());
    const auto act = [](const char* option) {
        const auto finished = runToEnd({QLatin1String(option)});
        return finished && finished->status == 0 && finished->err.isEmpty();
    };
    ASSERT_TRUE(act("--toggle-hide"));
    EXPECT_TRUE(VEXSession::waitUntil([] { return visibleDocks().empty(); }));
    ASSERT_TRUE(act("--toggle-hide"));
    EXPECT_TRUE(VEXSession::waitUntil([] { return visibleDocks().size() == 1; }));
    ASSERT_TRUE(act("--preferences"));
    EXPECT_FALSE(waitForWindowNamed("Velmora Preferences").empty());
    ASSERT_TRUE(act("--show-launcher"));
    EXPECT_FALSE(waitForWindowNamed("Quick Launcher").empty());
    screenshot("command-line-launcher");
    ASSERT_TRUE(act("--toggle-auto-hide"));
    ASSERT_TRUE(act("--quit"));
    int status = 0;
    ASSERT_TRUE(waitForExit(pid, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(VEXSession::waitUntil([] { return velmoraWindows().empty(); }));
    // The quit saved the strip, the switcher's mode turned on with it.
    bool autoHides = false;
    for (const QJsonValue& item : home.settings().value(QStringLiteral("MenuItems")).toArray())
        if (item.toObject().value(QStringLiteral("ClassName")).toString() == QStringLiteral("VEApplicationSwitcherMenuItem"))
            autoHides = item.toObject().value(QStringLiteral("AutoHide")).toBool();
    EXPECT_TRUE(autoHides);

    // With none running, an action starts a copy that does it; a toggle of
    // the strip starts a copy that shows it.
    const struct {
        const char* option;
        const char* window;
    } starts[] = {{"--preferences", "Velmora Preferences"}, {"--show-launcher", "Quick Launcher"}, {"--toggle-hide", nullptr}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.option);
        const pid_t started = x.startClient({kVelmora, start.option});
        EXPECT_FALSE(waitForWindow().empty());
        if (start.window) {
            EXPECT_FALSE(waitForWindowNamed(start.window).empty());
        }
        EXPECT_EQ(waitpid(started, nullptr, WNOHANG), 0); // it is the running copy
        ASSERT_TRUE(act("--quit"));
        EXPECT_TRUE(waitForExit(started, &status));
        EXPECT_TRUE(VEXSession::waitUntil([] { return velmoraWindows().empty(); }));
    }
}
