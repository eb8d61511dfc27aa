// The process backends against real X clients under Xvfb with openbox (and
// fluxbox, and no window manager at all).
#include "platform/linux/VELinuxApplicationTable.h"
#include "platform/linux/VELinuxProcesses.h"
#include "platform/linux/VEX11.h"
#include "services/VEDesktop.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <cstring>
#include <xcb/xcb.h>
#include <sys/wait.h>

namespace {

// The desktop of these tests: a private data and configuration home, set before
// anything reads them, with a default file manager whose entry starts xlogo.
struct PrivateDesktop {
    VEPrivateHome home{VEPrivateHome::Variable::ConfigHome | VEPrivateHome::Variable::DataHome};
    QString fileManagerEntry = home.writeApplicationEntry(
        QStringLiteral("org.example.Files.desktop"),
        "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\nExec=sh -c xlogo files %U\n"
        "StartupWMClass=XLogo\nMimeType=inode/directory;\n");
    PrivateDesktop() { home.setDefaultApplications("inode/directory=org.example.Files.desktop\n"); }
};

PrivateDesktop& desktop()
{
    static PrivateDesktop instance;
    return instance;
}
// Made before main, before anything asks GLib for these folders.
const PrivateDesktop& gDesktop = desktop();

const QString kXClock = QStringLiteral("/usr/bin/xclock");
const QString kXEyes = QStringLiteral("/usr/bin/xeyes");
const QString kXTermEntry = QStringLiteral("/usr/share/applications/debian-xterm.desktop");

std::string clientsHelper()
{
    return VELMORA_BINARY_DIR "/tests/processes_clients";
}

class ProcessesITest : public ::testing::Test {
protected:
    VEXSession& session() { return VEXSession::current(); }
    VEProcessService& processes() { return VEProcessService::shared(); }

    std::vector<VELaunchedApplication> launched() { return processes().launchedApplications(); }

    QStringList paths()
    {
        QStringList result;
        for (const auto& application : launched())
            result << application.path;
        return result;
    }

    // Starts a client and waits until the list has grown to `count` applications
    // and, for a client that sets its pid (xlogo and xeyes set none), until its
    // pid is known: a client may set it a moment after its window appeared, and
    // its windows group by class until then.
    pid_t start(const std::vector<std::string>& argv, size_t count)
    {
        const pid_t pid = session().startClient(argv);
        EXPECT_GT(pid, 0);
        const bool setsPid = argv[0] != "xlogo" && argv[0] != "xeyes" && std::find(argv.begin(), argv.end(), "--no-pid") == argv.end() &&
                             std::find(argv.begin(), argv.end(), "--dock") == argv.end();
        EXPECT_TRUE(VEXSession::waitUntil(
            [&] {
                const auto applications = launched();
                return applications.size() == count &&
                       (!setsPid || std::any_of(applications.begin(), applications.end(),
                                                [&](const auto& a) { return a.processIdentifier == pid; }));
            },
            10))
            << argv[0] << ": " << paths().join(QLatin1Char(' ')).toStdString();
        return pid;
    }

    // Starts a client and waits until an application with the path runs.
    void launch(const std::vector<std::string>& argv, const QString& path)
    {
        EXPECT_GT(session().startClient(argv), 0);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return paths().contains(path); }, 10)) << argv[0];
    }

    VELaunchedApplication application(const QString& path)
    {
        for (const auto& application : launched()) {
            if (application.path == path)
                return application;
        }
        ADD_FAILURE() << "not running: " << path.toStdString() << " in " << paths().join(QLatin1Char(' ')).toStdString();
        return {};
    }

    bool visible(VEApplicationHandle handle) { return processes().isProcessVisible(handle); }
    // Waits for the window manager: the state is read back from the server, not
    // taken from what this turn has just asked for.
    bool waitVisible(VEApplicationHandle handle, bool wanted)
    {
        return VEXSession::waitUntil([&] {
            VELinuxApplicationTable::shared().invalidate();
            return visible(handle) == wanted;
        });
    }
    // Window managers animate iconifying; a request arriving meanwhile may be
    // dropped, so tests wait until the window has left the screen.
    bool waitOffScreen(const std::string& name)
    {
        return VEXSession::waitUntil(
            [&] { return session().output("xwininfo -name " + name).find("IsUnMapped") != std::string::npos; });
    }
    bool waitFront(VEApplicationHandle handle)
    {
        return VEXSession::waitUntil([&] { return VEFrontProcessService::shared().frontProcess() == handle; });
    }
    static bool exited(pid_t pid)
    {
        return VEXSession::waitUntil([pid] {
            int status = 0;
            return waitpid(pid, &status, WNOHANG) == pid;
        });
    }

    // Hide, show and activation under the running window manager.
    void checkHideShowAndActivation()
    {
        // xterm and xlogo take the focus (xclock and xeyes refuse it). xlogo is
        // the private desktop's file manager.
        const QString kXLogo = gDesktop.fileManagerEntry;
        launch({"xterm"}, kXTermEntry);
        launch({"xlogo"}, kXLogo);
        const auto term = application(kXTermEntry).handle;
        const auto logo = application(kXLogo).handle;
        EXPECT_TRUE(visible(term));

        processes().showHideProcess(term, false);
        ASSERT_TRUE(waitVisible(term, false));
        EXPECT_TRUE(visible(logo));
        // The answer follows the request at once; the window manager follows.
        EXPECT_TRUE(VEXSession::waitUntil(
            [this] { return session().output("xprop -name xterm WM_STATE").find("Iconic") != std::string::npos; }));
        processes().showHideProcess(term, true);
        ASSERT_TRUE(waitVisible(term, true));
        EXPECT_TRUE(VEXSession::waitUntil(
            [this] { return session().output("xprop -name xterm WM_STATE").find("Normal") != std::string::npos; }));

        // The active application names the front one. A window manager may
        // pass the focus back for a moment while an earlier focus change
        // reaches it late (fluxbox under a slow test process): the answer
        // follows it, and settles on the window asked for.
        const auto activeIs = [this](const QString& path) {
            return VEXSession::waitUntil([&] {
                const auto active = processes().activeApplication();
                return active && active->path == path;
            });
        };
        processes().setFrontProcess(logo);
        ASSERT_TRUE(waitFront(logo));
        EXPECT_TRUE(activeIs(kXLogo));
        processes().setFrontProcess(term);
        ASSERT_TRUE(waitFront(term));
        EXPECT_TRUE(activeIs(kXTermEntry));
        // Activating a hidden application restores it.
        processes().showHideProcess(logo, false);
        ASSERT_TRUE(waitVisible(logo, false));
        ASSERT_TRUE(waitOffScreen("xlogo"));
        processes().setFrontProcess(logo);
        ASSERT_TRUE(waitFront(logo));
        EXPECT_TRUE(waitVisible(logo, true));
    }
};

} // namespace

TEST_F(ProcessesITest, ApplicationsAreEntriesOrClassesAcrossProcessesInTheOrderOfTheirFirstWindows)
{
    EXPECT_TRUE(launched().empty()) << paths().join(QLatin1Char(' ')).toStdString();
    start({"xclock"}, 1);
    start({clientsHelper(), "--windows", "2", "--class", "TwoWindows"}, 2);
    start({"xterm"}, 3);
    // Clients without a pid are grouped by their class; docks are no applications.
    start({clientsHelper(), "--no-pid", "--class", "Nopid"}, 4);
    start({clientsHelper(), "--no-pid", "--class", "Nopid"}, 4);
    session().startClient({clientsHelper(), "--dock", "--class", "Panel"});
    // More processes of the same programs join their applications: a second
    // xclock (no entry: its class), a second xterm (its desktop entry), and
    // an xterm of another class, which its executable matches with the entry.
    session().startClient({"xclock"});
    session().startClient({"xterm"});
    session().startClient({"xterm", "-class", "OtherTerm"});
    auto windowsOf = [](const QString& path) {
        for (const auto& application : VELinuxApplicationTable::shared().refresh().applications) {
            if (application.record.path == path)
                return application.windows.size();
        }
        return size_t{0};
    };
    ASSERT_TRUE(VEXSession::waitUntil([&] { return windowsOf(kXClock) == 2 && windowsOf(kXTermEntry) == 3; }, 10))
        << windowsOf(kXClock) << " " << windowsOf(kXTermEntry);

    const auto applications = launched();
    SCOPED_TRACE(paths().join(QLatin1Char(' ')).toStdString());
    ASSERT_EQ(applications.size(), 4u);
    EXPECT_EQ(applications[0].path, kXClock);
    EXPECT_EQ(applications[0].name, QStringLiteral("XClock"));
    EXPECT_EQ(applications[1].name, QStringLiteral("TwoWindows"));
    EXPECT_TRUE(applications[1].path.endsWith(QLatin1String("/processes_clients")));
    EXPECT_EQ(applications[2].path, kXTermEntry); // matched by StartupWMClass
    EXPECT_EQ(applications[2].name, QStringLiteral("XTerm"));
    EXPECT_EQ(applications[3].name, QStringLiteral("Nopid"));
    EXPECT_EQ(applications[3].processIdentifier, -1);

    // Serial numbers are distinct, never the special ones, and stable.
    for (size_t i = 0; i < applications.size(); ++i) {
        EXPECT_NE(applications[i].handle, kVENoApplication);
        EXPECT_NE(applications[i].handle, kVEThisProgram);
        for (size_t j = i + 1; j < applications.size(); ++j)
            EXPECT_NE(applications[i].handle, applications[j].handle);
    }
    EXPECT_EQ(launched(), applications);

    // This program's own windows are left out.
    QWidget own;
    own.resize(100, 60);
    own.show();
    VEXSession::waitUntil([&] { return session().output("xprop -root _NET_CLIENT_LIST").find(',') != std::string::npos &&
                                       own.isVisible(); });
    EXPECT_EQ(launched(), applications);
}

TEST_F(ProcessesITest, ActivationHidingAndShowingUnderOpenbox)
{
    checkHideShowAndActivation();
}

TEST_F(ProcessesITest, ActivationHidingAndShowingUnderFluxbox)
{
    // A home of its own where fluxbox leaves the background alone (setting it
    // fails under Xvfb, and fluxbox then shows a message window of its own).
    const VEPrivateHome home(VEPrivateHome::Variable::Home);
    VEPrivateHome::writeFile(home.path() + QStringLiteral("/.fluxbox/overlay"), "background: none\n");
    ASSERT_TRUE(session().startWindowManager("fluxbox"));
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        return session()
                   .output("xprop -id $(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $5}') _NET_WM_NAME")
                   .find("Fluxbox") != std::string::npos;
    }));
    checkHideShowAndActivation();
}

TEST_F(ProcessesITest, ActivatingAHiddenApplicationRestoresEveryWindow)
{
    start({clientsHelper(), "--windows", "2", "--class", "TwoWindows"}, 1);
    const auto two = launched().front().handle;
    auto viewable = [&](const std::string& name) {
        return session().output("xwininfo -name '" + name + "'").find("IsViewable") != std::string::npos;
    };
    ASSERT_TRUE(VEXSession::waitUntil([&] { return viewable("TwoWindows 1") && viewable("TwoWindows 2"); }));
    // Both windows are in the window manager's list: hiding hides both.
    ASSERT_TRUE(VEXSession::waitUntil(
        [&] { return VELinuxApplicationTable::shared().refresh().applications.front().windows.size() == 2; }));
    processes().showHideProcess(two, false);
    ASSERT_TRUE(waitVisible(two, false));
    ASSERT_TRUE(waitOffScreen("'TwoWindows 1'"));
    ASSERT_TRUE(waitOffScreen("'TwoWindows 2'"));
    processes().setFrontProcess(two);
    ASSERT_TRUE(waitFront(two));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return viewable("TwoWindows 1") && viewable("TwoWindows 2"); }))
        << session().output("xprop -name 'TwoWindows 1' WM_STATE; xprop -name 'TwoWindows 2' WM_STATE");
}

TEST_F(ProcessesITest, BackToBackRequestsAreSeenAtOnce)
{
    VEDesktop desktop;
    launch({"xclock"}, kXClock);
    launch({"xeyes"}, kXEyes);
    const auto clock = application(kXClock).handle;
    // Each answer follows the requests already sent, though the window manager
    // carries them out a moment later.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        processes().showHideProcess(clock, false);
        processes().launchedApplications();
        ASSERT_FALSE(visible(clock));
        processes().showHideProcess(clock, true);
        processes().launchedApplications();
        ASSERT_TRUE(visible(clock));
    }
    ASSERT_TRUE(waitVisible(clock, true));
    // The window manager ends on the last request, however the requests
    // crossed on their way (it may pass through the other state first).
    EXPECT_TRUE(VEXSession::waitUntil(
        [&] { return session().output("xprop -name xclock WM_STATE").find("Normal") != std::string::npos; }, 10));
    EXPECT_TRUE(waitVisible(clock, true));

    // Hiding the last two visible applications back to back brings the file manager
    // forward.
    launch({"xlogo"}, gDesktop.fileManagerEntry);
    const auto logo = application(gDesktop.fileManagerEntry).handle;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        desktop.hideApplicationWithHandle(logo);
        ASSERT_TRUE(waitVisible(logo, false));
        ASSERT_TRUE(waitOffScreen("xlogo"));
        desktop.showApplication(kXClock);
        desktop.showApplication(kXEyes);
        ASSERT_TRUE(waitVisible(clock, true));
        ASSERT_TRUE(waitVisible(application(kXEyes).handle, true));
        desktop.hideApplication(kXClock);
        desktop.hideApplication(kXEyes);
        EXPECT_TRUE(waitVisible(logo, true));
        EXPECT_TRUE(waitFront(logo));
        EXPECT_TRUE(waitVisible(clock, false));
    }
}

// Requests that cross on their way to the window manager: a show that reaches
// the server while the manager has yet to carry out a hide finds the window
// still mapped and does nothing, and the hide lands last; or another client
// iconifies the window right after the show. The manager is held meanwhile
// (stopped), so that the requests queue up exactly so. Whatever the order, the
// window ends as the program last asked, and the program's answer agrees.
TEST_F(ProcessesITest, AShowCrossedByAHideStillEndsShown)
{
    launch({"xclock"}, kXClock);
    const auto clock = application(kXClock).handle;
    ASSERT_TRUE(waitVisible(clock, true));
    const pid_t manager = session().windowManagerPid();
    ASSERT_GT(manager, 0);
    const std::string found = session().output("xdotool search --name '^xclock$' | head -1");
    ASSERT_FALSE(found.empty());
    const auto window = static_cast<uint32_t>(std::stoul(found));
    auto wmState = [&](const char* state) {
        return session().output("xprop -name xclock WM_STATE").find(state) != std::string::npos;
    };
    // Holds the manager until it has really stopped, runs the requests and
    // lets the manager go on.
    auto whileManagerHeld = [&](const std::function<void()>& requests) {
        ::kill(manager, SIGSTOP);
        ASSERT_TRUE(VEXSession::waitUntil([&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(manager));
            return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T ");
        }));
        requests();
        ::kill(manager, SIGCONT);
    };
    struct Crossing {
        const char* name;
        bool hiddenBefore;
        std::function<void()> requests;
    };
    const Crossing crossings[] = {
        {"an earlier hide of the program's own", false,
         [&] {
             processes().showHideProcess(clock, false);
             processes().showHideProcess(clock, true);
         }},
        {"another client's iconify right after the show", true,
         [&] {
             processes().showHideProcess(clock, true);
             session().run("xdotool search --name '^xclock$' windowminimize");
         }},
    };
    for (const Crossing& crossing : crossings) {
        SCOPED_TRACE(crossing.name);
        if (crossing.hiddenBefore) {
            processes().showHideProcess(clock, false);
            ASSERT_TRUE(waitVisible(clock, false));
            ASSERT_TRUE(waitOffScreen("xclock"));
        }
        whileManagerHeld(crossing.requests);
        EXPECT_TRUE(visible(clock));
        // The manager carries out the crossing iconify last...
        EXPECT_TRUE(VEXSession::waitUntil([&] { return wmState("Iconic"); }));
        // ...and then the show again, and keeps it.
        EXPECT_TRUE(VEXSession::waitUntil([&] { return wmState("Normal"); }));
        EXPECT_TRUE(waitVisible(clock, true));
        // ...and keeps it once the program has stopped watching its request
        // and the manager has done all it was asked.
        EXPECT_TRUE(VEXSession::waitUntil([&] { return !VELinuxApplicationTable::shared().isRequestPending(window); }));
        ASSERT_TRUE(VEXSession::syncWithWindowManager());
        EXPECT_TRUE(wmState("Normal"));
        VELinuxApplicationTable::shared().invalidate();
        EXPECT_TRUE(visible(clock));
    }
}

TEST_F(ProcessesITest, ThisProgramInFrontIsTheCurrentProcess)
{
    start({"xlogo"}, 1);
    const auto logo = application(gDesktop.fileManagerEntry).handle;
    processes().setFrontProcess(logo);
    ASSERT_TRUE(waitFront(logo));

    QWidget own;
    own.resize(100, 60);
    own.show();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return own.isVisible() && own.windowHandle()->isExposed(); }));
    VEXSession::syncWithServer();
    processes().setFrontProcess(kVEThisProgram);
    ASSERT_TRUE(waitFront(kVEThisProgram));
    EXPECT_EQ(processes().activeApplication(), std::nullopt);
}

TEST_F(ProcessesITest, TheQuitRequestClosesTheClientPolitely)
{
    const pid_t clock = start({"xclock"}, 1);
    const pid_t two = start({clientsHelper(), "--windows", "2"}, 2);
    const auto helper = launched().back().handle;
    processes().sendQuitEvent(application(kXClock).handle);
    EXPECT_TRUE(exited(clock));
    processes().sendQuitEvent(helper);
    EXPECT_TRUE(exited(two));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return launched().empty(); }));
}

TEST_F(ProcessesITest, TheFileManagerIsTheDesktopsDefaultOne)
{
    VEDesktop desktop;
    // Not running: its entry stands in for it.
    EXPECT_EQ(processes().fileManagerLocation(), gDesktop.fileManagerEntry);
    start({"xclock"}, 1);
    start({"xlogo"}, 2);
    const auto fileManager = desktop.fileManagerApplicationPath();
    ASSERT_TRUE(fileManager);
    EXPECT_EQ(*fileManager, gDesktop.fileManagerEntry);
    EXPECT_EQ(application(*fileManager).name, QStringLiteral("Files"));
    const auto logo = desktop.handleForApplication(*fileManager);

    // Never quit; never hidden as the only visible application.
    desktop.quitApplication(*fileManager);
    desktop.hideApplication(kXClock);
    ASSERT_TRUE(waitVisible(application(kXClock).handle, false));
    desktop.hideApplication(*fileManager);
    ASSERT_TRUE(VEXSession::syncWithWindowManager());
    EXPECT_TRUE(desktop.isVisibleApplication(*fileManager));
    EXPECT_EQ(launched().size(), 2u);

    // Hiding the only other visible application brings the file manager to the front.
    desktop.showApplication(kXClock);
    desktop.hideApplicationWithHandle(logo);
    ASSERT_TRUE(waitVisible(logo, false));
    ASSERT_TRUE(waitVisible(application(kXClock).handle, true));
    ASSERT_TRUE(waitOffScreen("xlogo"));
    desktop.hideApplication(kXClock);
    EXPECT_TRUE(waitFront(logo));
    EXPECT_TRUE(waitVisible(application(kXClock).handle, false));
    EXPECT_TRUE(waitVisible(logo, true));
}

TEST_F(ProcessesITest, VanishedWindowsAndWindowManagerRestartsAreHarmless)
{
    start({"xclock"}, 1);
    const pid_t eyes = start({"xeyes"}, 2);
    const auto before = launched();
    auto& table = VELinuxApplicationTable::shared();
    table.current(); // the snapshot of this turn still names xeyes' window
    VEXSession::stopProcess(eyes);
    const VEApplicationHandle gone = before[1].handle;
    processes().showHideProcess(gone, false);
    processes().setFrontProcess(gone);
    processes().sendQuitEvent(gone);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return launched().size() == 1; }));
    EXPECT_EQ(launched().front(), before.front());

    // openbox --replace: the same applications with the same handles, once
    // the new manager has put up its own check window and answers requests
    // (it has taken over the clients by then).
    auto managerCheck = [&] { return session().output("xprop -root _NET_SUPPORTING_WM_CHECK"); };
    const std::string previous = managerCheck();
    const pid_t replacement =
        session().startClient({"openbox", "--replace", "--sm-disable", "--config-file", "/dev/null"});
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        const std::string now = managerCheck();
        return now != previous && now.find("window id") != std::string::npos;
    }));
    ASSERT_TRUE(VEXSession::syncWithWindowManager());
    EXPECT_TRUE(VEXSession::waitUntil([&] { return launched().size() == 1 && table.current().managed; }));
    EXPECT_EQ(launched().front(), before.front());

    // No window manager at all: the mapped clients still answer.
    VEXSession::stopProcess(replacement);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return !table.refresh().managed; }));
    ASSERT_EQ(launched().size(), 1u);
    EXPECT_EQ(launched().front().handle, before.front().handle);
    const auto clock = before.front().handle;
    processes().showHideProcess(clock, false);
    EXPECT_TRUE(waitVisible(clock, false));
    processes().showHideProcess(clock, true);
    EXPECT_TRUE(waitVisible(clock, true));
    processes().setFrontProcess(clock);
    EXPECT_TRUE(waitFront(clock));
    processes().sendQuitEvent(clock);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return launched().empty(); }));
}

// The server gives a window id out again once its window is gone, usually to
// the next client's first window: what was known or asked of the old window
// must not stick to the new one.
TEST_F(ProcessesITest, AWindowIdGivenAgainNamesTheNewWindowsApplication)
{
    auto clientWindows = [&] { return session().output("xprop -root _NET_CLIENT_LIST"); };
    auto listedPid = [&] {
        return session().output("xprop -id \"$(xprop -root _NET_CLIENT_LIST | sed 's/.*# //;s/,.*//')\" _NET_WM_PID "
                                "2>/dev/null");
    };
    pid_t current = start({clientsHelper(), "--class", "Again"}, 1);
    VELaunchedApplication before;
    bool reused = false;
    // The new client gets the lowest free client number, so its window the
    // old one's id, once the old client had the lowest free number itself.
    for (int attempt = 0; attempt < 8 && !reused; ++attempt) {
        before = launched().front();
        ASSERT_EQ(before.processIdentifier, current);
        // Hidden, then shown: a request the manager has yet to settle.
        processes().showHideProcess(before.handle, false);
        ASSERT_TRUE(waitVisible(before.handle, false));
        processes().showHideProcess(before.handle, true);
        const std::string windowsBefore = clientWindows();
        // The next client starts while nothing asks the table, once the server
        // has let the old one go (asked on this program's own connection: any
        // other client meanwhile could take the old one's number).
        const auto window = static_cast<xcb_window_t>(std::stoul(windowsBefore.substr(windowsBefore.rfind(' ') + 1), nullptr, 16));
        VEXSession::stopProcess(current);
        ASSERT_TRUE(VEXSession::waitUntil([&] {
            xcb_connection_t* c = VEX11::connection();
            xcb_generic_error_t* error = nullptr;
            std::free(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
            const bool gone = error != nullptr;
            std::free(error);
            return gone;
        }));
        current = session().startClient({clientsHelper(), "--class", "Again"});
        const std::string pid = "_NET_WM_PID(CARDINAL) = " + std::to_string(current) + "\n";
        ASSERT_TRUE(VEXSession::waitUntil([&] { return listedPid() == pid; }));
        reused = clientWindows() == windowsBefore;
    }
    ASSERT_TRUE(reused) << "the server never gave the id again";

    const auto after = launched();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().processIdentifier, current);
    // (The same application as before: its class names it, not its process.)
    EXPECT_EQ(after.front().path, before.path);
    EXPECT_TRUE(visible(after.front().handle));
    processes().showHideProcess(after.front().handle, false);
    EXPECT_TRUE(VEXSession::waitUntil(
        [&] { return session().output("xprop -name 'Again 1' WM_STATE").find("Iconic") != std::string::npos; }));
}

TEST_F(ProcessesITest, DesktopOperationsOnARealDesktop)
{
    EXPECT_EQ(processes().displayNameAtPath(kXTermEntry), QStringLiteral("XTerm"));
    EXPECT_EQ(processes().displayNameAtPath(QStringLiteral("/usr/bin/xclock")), QStringLiteral("xclock"));
    EXPECT_FALSE(processes().launchApplication(QStringLiteral("/nowhere/missing.desktop")));
    EXPECT_FALSE(processes().openFile(QStringLiteral("/nowhere/missing.txt")));
    EXPECT_FALSE(processes().selectFile(QStringLiteral("/nowhere/missing.txt")));

    // Launching the file manager's entry starts its program.
    EXPECT_TRUE(processes().launchApplication(gDesktop.fileManagerEntry));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return paths().contains(gDesktop.fileManagerEntry); }, 10));
    // An entry that asks for startup notification announces the launch to the desktop.
    const QString notifying = gDesktop.home.path() + QStringLiteral("/eyes.desktop");
    VEPrivateHome::writeFile(notifying, "[Desktop Entry]\nType=Application\nName=Eyes\nExec=xeyes\nStartupNotify=true\n");
    xcb_connection_t* watcher = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(watcher)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(watcher, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(watcher);
    EXPECT_TRUE(processes().launchApplication(notifying));
    std::string message;
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(watcher)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* data = reinterpret_cast<xcb_client_message_event_t*>(event)->data.data8;
                message.append(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), 20));
            }
            std::free(event);
        }
        return message.find("NAME=") != std::string::npos && message.find("SCREEN=") != std::string::npos;
    }));
    xcb_disconnect(watcher);
    EXPECT_EQ(message.rfind("new: ID=\"velmora-", 0), 0u) << message;
    EXPECT_NE(message.find("NAME=\"Eyes\""), std::string::npos) << message;
    EXPECT_TRUE(VEXSession::waitUntil([&] { return paths().contains(kXEyes); }, 10));
    // An executable starts too.
    EXPECT_TRUE(processes().launchApplication(QStringLiteral("/usr/bin/xclock")));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return paths().contains(kXClock); }, 10));
    // Opening a folder goes to the default file manager (another xlogo, which
    // joins the first: xlogo sets no pid); with no FileManager1 service,
    // revealing a file opens its folder the same way.
    auto fileManagerWindows = [&] {
        for (const auto& application : VELinuxApplicationTable::shared().refresh().applications) {
            if (application.record.path == gDesktop.fileManagerEntry)
                return application.windows.size();
        }
        return size_t{0};
    };
    EXPECT_EQ(fileManagerWindows(), 1u);
    EXPECT_TRUE(processes().openFile(QDir::tempPath()));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return fileManagerWindows() == 2; }, 10));
    EXPECT_TRUE(processes().selectFile(gDesktop.fileManagerEntry));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return fileManagerWindows() == 3; }, 10));
    EXPECT_EQ(launched().size(), 3u) << paths().join(QLatin1Char(' ')).toStdString();
    for (const auto& application : launched())
        processes().sendQuitEvent(application.handle);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return launched().empty(); }, 10));
}
