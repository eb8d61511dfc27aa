// Velmora on a real X server with openbox: the program itself (first launch,
// dragging the strip, quitting on signals, one copy per session) and the
// controller's status-item mode with its bar.
#include "platform/VECoordinates.h"
#include "platform/VEProcessService.h"
#include "services/VENotificationCenter.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "shell/VEStatusBar.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuView.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sstream>
#include <thread>

namespace {

const std::string kVelmora = VELMORA_BUNDLE_DIR "/Velmora";

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

std::string trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// A private home for one run of the program: its settings and its runtime
// folder (so that no other copy on the machine is found).
struct ProgramHome {
    QTemporaryDir dir;
    // Without firstRun the settings say the first run is over, so that no
    // welcome panel comes up.
    explicit ProgramHome(bool firstRun = false)
    {
        QDir(dir.path()).mkpath(QStringLiteral("config/Velmora"));
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(dir.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", (dir.path() + QStringLiteral("/runtime")).toUtf8());
        if (!firstRun)
            writeSettings("{\"FirstRun\": 3}");
    }
    QString settingsPath() const { return dir.path() + QStringLiteral("/config/Velmora/com.Corvane.Velmora.plist"); }
    // The settings file as python3's plistlib reads it (an implementation we did
    // not write), as JSON (data and dates as text); empty when it cannot be read.
    QJsonObject settings() const
    {
        const std::string json = VEXSession::current().output(
            "python3 -c 'import plistlib,json,sys; print(json.dumps(plistlib.load(open(sys.argv[1],\"rb\")), default=str))' '" +
            settingsPath().toStdString() + "' 2>/dev/null");
        return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    }
    void writeSettings(const std::string& pythonDict) const
    {
        VEXSession::current().run("python3 -c 'import plistlib,sys; plistlib.dump(" + pythonDict +
                                  ", open(sys.argv[1],\"wb\"))' '" + settingsPath().toStdString() + "'");
    }
};

// The visible top-level windows of the program, by window-manager class.
std::vector<std::string> velmoraWindows()
{
    const std::string ids = VEXSession::current().output("xdotool search --onlyvisible --class Velmora 2>/dev/null");
    std::vector<std::string> result;
    std::stringstream in(ids);
    for (std::string id; std::getline(in, id);)
        if (!id.empty())
            result.push_back(id);
    return result;
}

Geometry geometryOf(const std::string& window)
{
    const std::string info = VEXSession::current().output("xwininfo -id " + window + " 2>/dev/null");
    Geometry g;
    const QString text = QString::fromStdString(info);
    auto value = [&text](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        const auto m = re.match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -99999;
    };
    g.x = value("Absolute upper-left X");
    g.y = value("Absolute upper-left Y");
    g.width = value("Width");
    g.height = value("Height");
    return g;
}

std::string property(const std::string& window, const std::string& name)
{
    return trim(VEXSession::current().output("xprop -id " + window + " " + name + " 2>/dev/null"));
}

std::string property(const std::string& window, const std::string& name);

// Waits for the program's one visible strip window (a dock) and returns it.
std::string waitForWindow(double seconds = 10)
{
    std::string found;
    VEXSession::waitUntil(
        [&] {
            std::vector<std::string> docks;
            for (const std::string& window : velmoraWindows())
                if (property(window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK") != std::string::npos)
                    docks.push_back(window);
            if (docks.size() == 1)
                found = docks.front();
            return !found.empty();
        },
        seconds);
    return found;
}

// Waits for a visible window of the program with the given title.
std::string waitForWindowNamed(const std::string& name, double seconds = 10)
{
    std::string found;
    VEXSession::waitUntil(
        [&] {
            found = trim(VEXSession::current().output("xdotool search --onlyvisible --name '^" + name +
                                                      "$' 2>/dev/null | head -1"));
            return !found.empty();
        },
        seconds);
    return found;
}

bool waitForExit(pid_t pid, int* status, double seconds = 10)
{
    return VEXSession::waitUntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, seconds);
}

void screenshot(const std::string& name)
{
    const std::string folder = VELMORA_BINARY_DIR "/screenshots";
    VEXSession::current().run("mkdir -p " + folder + " && import -window root " + folder + "/" + name +
                              ".png >/dev/null 2>&1");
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
    // A click into the dock gives it the keyboard (window managers do not focus
    // docks by themselves). The click lands in the 7-point margin at the
    // anchored (right) end, where no item takes it.
    x.run("xdotool mousemove " + std::to_string(g.x + g.width - 3) + " " + std::to_string(g.y + 18) +
          " click 1");
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        return trim(x.output("xdotool getwindowfocus 2>/dev/null")) == window;
    }));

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
    for (int step = 1; step <= 6; ++step) {
        x.run("xdotool mousemove " + std::to_string(startX) + " " + std::to_string(startY + step * 20));
        VEXSession::waitUntil([] { return false; }, 0.05);
    }
    VEXSession::waitUntil([&] { return geometryOf(window).y == 14 + 120; }, 3);
    EXPECT_EQ(geometryOf(window).y, 14 + 120);
    EXPECT_EQ(geometryOf(window).x + geometryOf(window).width, 1280);
    for (int step = 1; step <= 8; ++step) {
        // xdotool reads a negative coordinate as an option: stop at the screen's edge.
        x.run("xdotool mousemove " + std::to_string(std::max(0, startX - step * 140)) + " " +
              std::to_string(startY + 120 + step * 10));
        VEXSession::waitUntil([] { return false; }, 0.1);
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

TEST(VelmoraStatusItemMode, TheBarReservesItsBandAndHoldsTheStripAtTheRight)
{
    VETestEnvironment::resetPreferences();
    registerBuiltInItemClasses();
    VEUserDefaults::standardUserDefaults().setBoolForKey(false, QStringLiteral("ControlStrip"));
    VEXSession::current().run("xsetroot -solid '#4a6d8c'");
    VEAppController controller;
    controller.prepareToStart();
    controller.startVelmora();
    auto* bar = dynamic_cast<VEStatusBar*>(controller.statusItem());
    ASSERT_NE(bar, nullptr);
    QWidget* barWindow = bar->barWindow();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return barWindow->isVisible(); }));
    const std::string id = std::to_string(barWindow->winId());
    EXPECT_NE(property(id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK"), std::string::npos);
    EXPECT_NE(property(id, "_NET_WM_STRUT_PARTIAL").find("= 0, 0, 22, 0, 0, 0, 0, 0, 0, 1279, 0, 0"),
              std::string::npos)
        << property(id, "_NET_WM_STRUT_PARTIAL");
    // The window manager keeps other windows out of the band.
    EXPECT_TRUE(VEXSession::waitUntil([] {
        return VEXSession::current().output("xprop -root _NET_WORKAREA").find("= 0, 22, 1280, 778") !=
               std::string::npos;
    }));
    Geometry g;
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(id);
        return g == Geometry{0, 0, 1280, 22};
    })) << g;
    // The strip at the bar's right end, as wide as the strip.
    VEMenuView* view = controller.menuView();
    EXPECT_TRUE(bar->isOnScreen());
    const QRect strip(view->mapToGlobal(QPoint(0, 0)), view->size());
    EXPECT_EQ(strip.right(), 1279);
    EXPECT_EQ(strip.top(), 0);
    EXPECT_EQ(strip.height(), 22);
    EXPECT_FALSE(view->showsDragBar());
    VEXSession::waitUntil([] { return false; }, 0.5);
    screenshot("status-item");
    controller.applicationWillTerminate();
    EXPECT_FALSE(VEUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("ControlStrip")));
}

namespace {

// Another program's panel (an xlogo) reserving the top rows of the 1280-pixel
// screen with a partial strut; its pid, or -1.
pid_t startTopPanel(int height)
{
    VEXSession& x = VEXSession::current();
    // A name of its own: a panel of an earlier case may still be going away.
    const std::string name = "VEPanel" + std::to_string(height);
    const pid_t pid = x.startClient({"xlogo", "-name", name, "-geometry", "1280x" + std::to_string(height) + "+0+0"});
    std::string panel;
    if (pid <= 0 || !VEXSession::waitUntil([&] {
            panel = trim(x.output("xdotool search --onlyvisible --classname " + name + " 2>/dev/null | head -n1"));
            return !panel.empty();
        }))
        return -1;
    x.run("xprop -id " + panel + " -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL '0, 0, " +
          std::to_string(height) + ", 0, 0, 0, 0, 0, 0, 1279, 0, 0'");
    return pid;
}

} // namespace

TEST(VelmoraStatusItemMode, TheBarGoesBelowAPanelThatHoldsTheTop)
{
    // Another program's panel reserving 30 rows at the top of the screen.
    ASSERT_GT(startTopPanel(30), 0);
    VEStatusBar bar;
    EXPECT_EQ(bar.frame(), VERect(0, 800 - 30 - 22, 1280, 22));
    const std::string id = std::to_string(bar.barWindow()->winId());
    EXPECT_NE(property(id, "_NET_WM_STRUT_PARTIAL").find("= 0, 0, 52, 0,"), std::string::npos)
        << property(id, "_NET_WM_STRUT_PARTIAL");
    Geometry g;
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(id);
        return g == Geometry{0, 30, 1280, 22};
    })) << g;
}

TEST(VelmoraStatusItemMode, TheControlStripClearsATallerTopPanel)
{
    VEXSession& x = VEXSession::current();
    for (const int panelHeight : {30, 60}) {
        SCOPED_TRACE(panelHeight);
        const pid_t panelPid = startTopPanel(panelHeight);
        ASSERT_GT(panelPid, 0);
        ASSERT_TRUE(VEXSession::waitUntil([&] {
            return x.output("xprop -root _NET_WORKAREA").find("= 0, " + std::to_string(panelHeight) + ",") !=
                   std::string::npos;
        }));
        // The program takes in the desktop's events first (the panel that went
        // and the one that came), as a running program would have.
        VEXSession::waitUntil([] { return false; }, 0.3);
        VETestEnvironment::resetPreferences();
        registerBuiltInItemClasses();
        {
            VEAppController controller;
            controller.startVelmora();
            QWidget* window = controller.controlStripWindow();
            ASSERT_NE(window, nullptr);
            Geometry g;
            // The same 28-point clearance below the panel as below a 22-point bar.
            EXPECT_TRUE(VEXSession::waitUntil([&] {
                g = geometryOf(std::to_string(window->winId()));
                return window->isVisible() && g.x + g.width == 1280 && g.y + g.height == panelHeight + 28;
            })) << g;
            controller.applicationWillTerminate();
        }
        VEXSession::stopProcess(panelPid);
        ASSERT_TRUE(VEXSession::waitUntil(
            [&] { return x.output("xprop -root _NET_WORKAREA").find("= 0, 0,") != std::string::npos; }));
    }
}

TEST(VelmoraStatusItemMode, TwoMonitorsUseTheFirstOnly)
{
    VEXSession& x = VEXSession::current();
    ASSERT_TRUE(x.setSideBySideMonitors(1280, 800));
    ASSERT_TRUE(VEXSession::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    VETestEnvironment::resetPreferences();
    registerBuiltInItemClasses();
    VEAppController controller;
    controller.startVelmora();
    // The control strip docks at the right edge of the menu-bar screen, not of
    // the desktop.
    QWidget* window = controller.controlStripWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return window->isVisible(); }));
    Geometry g;
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(std::to_string(window->winId()));
        return g.x + g.width == 1280 && g.y + g.height == 50;
    })) << g;
    controller.setShowsAsControlStrip(false);
    auto* bar = dynamic_cast<VEStatusBar*>(controller.statusItem());
    ASSERT_NE(bar, nullptr);
    const std::string id = std::to_string(bar->barWindow()->winId());
    EXPECT_NE(property(id, "_NET_WM_STRUT_PARTIAL").find("= 0, 0, 22, 0, 0, 0, 0, 0, 0, 1279, 0, 0"),
              std::string::npos)
        << property(id, "_NET_WM_STRUT_PARTIAL");
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(id);
        return g == Geometry{0, 0, 1280, 22};
    })) << g;
}

TEST(VelmoraEvents, AutoCollapseWakesOnPointerEventsOnly)
{
    VETestEnvironment::resetPreferences();
    registerBuiltInItemClasses();
    VEUserDefaults::standardUserDefaults().setBoolForKey(true, QStringLiteral("AutoCollapses"));
    VEXSession& x = VEXSession::current();
    x.run("xdotool mousemove 1200 30");
    VEAppController controller;
    controller.startVelmora();
    QWidget* window = controller.controlStripWindow();
    VEMenuView* view = controller.menuView();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(view->autoCollapses());
    // No timer of its own: the server's pointer events wake it.
    EXPECT_TRUE(view->watchesPointerEvents());
    EXPECT_EQ(view->mouseCheckTimer(), nullptr);
    const std::string id = std::to_string(window->winId());
    Geometry expanded;
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        expanded = geometryOf(id);
        return window->isVisible() && expanded.x + expanded.width == 1280 && expanded.width > 10;
    })) << expanded;
    x.run("xdotool mousemove 300 500");
    Geometry g;
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        g = geometryOf(id);
        return g.width == 10 && g.x == 1270;
    })) << g;
    // The pointer at rest: nothing left running.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !view->pointerCheckTimer()->isActive(); }));
    // Onto the handle: it opens.
    x.run("xdotool mousemove 1275 32");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return geometryOf(id) == expanded; })) << geometryOf(id);
    // Away, then a device's moves to just beside the handle (never onto the
    // strip's window): those events alone open it again.
    x.run("xdotool mousemove 300 500");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return geometryOf(id).width == 10; })) << geometryOf(id);
    x.run("xdotool mousemove 1264 32 sleep 0.3 mousemove_relative 2 0 mousemove_relative 2 0");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return geometryOf(id) == expanded; })) << geometryOf(id);
    controller.applicationWillTerminate();
}

TEST(VelmoraEvents, AFrontApplicationChangeIsPostedAtOnce)
{
    VETestEnvironment::resetPreferences();
    registerBuiltInItemClasses();
    VEXSession& x = VEXSession::current();
    x.startClient({"xlogo"});
    x.startClient({"xterm"});
    VEProcessService& processes = VEProcessService::shared();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return processes.launchedApplications().size() == 2; }, 10));
    const auto applications = processes.launchedApplications();
    VEAppController controller;
    controller.prepareToStart();
    EXPECT_TRUE(controller.watchesFrontProcessChanges());
    EXPECT_EQ(controller.frontProcessPollTimer(), nullptr);
    struct Observer : QObject {
        int posts = 0;
    } observer;
    VENotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("VelmoraFrontApplicationDidChange"),
                                                      &controller, [&observer](const VENotification&) { ++observer.posts; });
    // What the window manager still reports of the clients' start arrives first,
    // so that each round below waits for its own change.
    VEXSession::waitUntil([] { return false; }, 0.5);
    const size_t first = controller.currentProcess() == applications[0].handle ? 1 : 0;
    std::vector<qint64> delays;
    for (size_t round = 0; round < 5; ++round) {
        const auto& application = applications[(first + round) % 2];
        const int before = observer.posts;
        QElapsedTimer clock;
        clock.start();
        processes.setFrontProcess(application.handle);
        ASSERT_TRUE(VEXSession::waitUntil(
            [&] { return observer.posts > before && controller.currentProcess() == application.handle; }, 3))
            << round;
        delays.push_back(clock.elapsed());
    }
    std::sort(delays.begin(), delays.end());
    EXPECT_LT(delays[delays.size() / 2], 100) << delays.front() << " .. " << delays.back() << " ms";
}
