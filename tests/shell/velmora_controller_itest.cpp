// Velmora's controller in this process on a real X server with openbox: the
// status-item mode with its bar, the strip beside other programs' panels and on
// two monitors, and the desktop events that wake it.
#include "platform/VEFrontProcessService.h"
#include "platform/VEProcessService.h"
#include "services/VENotificationCenter.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "shell/VEStatusBar.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuView.h"
#include "tests/shell/velmora_itest_support.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace velmora_itest;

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
    VEXSession::syncWithServer();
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
        ASSERT_TRUE(VEXSession::waitUntil(
            [&] { return QGuiApplication::primaryScreen()->availableGeometry().top() == panelHeight; }));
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

TEST(VelmoraEvents, AFrontApplicationChangeIsPostedFromTheDesktopsEvent)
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
    // What the window manager still reports of the clients' start arrives first:
    // the controller has caught up with the front application, so that each
    // round below waits for its own change.
    ASSERT_TRUE(VEXSession::waitUntil(
        [&] { return controller.currentProcess() == VEFrontProcessService::shared().frontProcess(); }, 10));
    const size_t first = controller.currentProcess() == applications[0].handle ? 1 : 0;
    // Each change is posted from the window manager's report (no poll timer runs).
    for (size_t round = 0; round < 5; ++round) {
        const auto& application = applications[(first + round) % 2];
        const int before = observer.posts;
        processes.setFrontProcess(application.handle);
        ASSERT_TRUE(VEXSession::waitUntil(
            [&] { return observer.posts > before && controller.currentProcess() == application.handle; }, 10))
            << round;
    }
}
