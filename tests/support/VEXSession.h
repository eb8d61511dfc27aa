#pragma once

#include "tests/support/VESessionBus.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A private X session for integration tests: a D-Bus session bus of its own
// (VESessionBus), an Xvfb server on a free display, a window manager, and X
// clients started by the tests. Starting the server sets DISPLAY and
// DBUS_SESSION_BUS_ADDRESS for this process and everything it starts, so that
// nothing reaches the user's display or session bus (nor a bus that GIO would
// start for the private display on its own, which would end with it).
// Everything started is stopped when the session is stopped or destroyed, the
// bus after the X server.
//
// Monitors: the server has ONE X screen (one root window); several monitors are
// RandR 1.5 monitors laid over it (what `xrandr --setmonitor` makes), which Qt
// lists as separate QScreens and openbox (through Xinerama) as separate heads,
// exactly like a real multi-head desktop. (Xvfb's own "+xinerama -screen 0 ...
// -screen 1 ..." makes several X screens instead, which Qt and the window
// manager do not treat as one desktop.) Xvfb cannot grow its framebuffer past the
// size it started with, so the server starts with room for a second monitor of
// the same size beside the first (and one below) and shrinks to the requested
// layout at once; setMonitors() changes the layout at run time, within that room.
class VEXSession {
public:
    // One monitor, in root-window pixels (origin top-left).
    struct Monitor {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Monitor&) const = default;
    };

    VEXSession() = default;
    ~VEXSession();
    VEXSession(const VEXSession&) = delete;
    VEXSession& operator=(const VEXSession&) = delete;

    // Starts the session bus, then Xvfb with one monitor of the given size (or
    // `screens` monitors of that size side by side, the first at the left), and
    // sets DBUS_SESSION_BUS_ADDRESS and DISPLAY. False on failure.
    bool startServer(int width = 1280, int height = 800, int screens = 1);
    // Lays the given monitors over the X screen (the first is the primary one,
    // Qt's first screen) and resizes the root window to their bounding box,
    // which must start at (0, 0) and fit the framebuffer room (maxMonitorArea).
    // Qt and the window manager follow within a moment; wait for Qt with
    // waitUntil([] { return QGuiApplication::screens().size() == 2; }).
    // One monitor covering the whole box is the plain single-head layout.
    // False when the layout does not fit or xrandr fails.
    bool setMonitors(const std::vector<Monitor>& monitors);
    // Two monitors of the given size side by side (width x height each).
    bool setSideBySideMonitors(int width, int height) { return setMonitors({{0, 0, width, height}, {width, 0, width, height}}); }
    // The largest bounding box setMonitors() accepts.
    Monitor maxMonitorArea() const { return mMaxArea; }
    // The monitors currently laid out (as xrandr --listmonitors reports them).
    std::vector<Monitor> monitors() const;
    // Starts (or replaces) the window manager ("openbox", "fluxbox", or "" for
    // none) and waits until it has taken over the screen.
    bool startWindowManager(const std::string& name = "openbox");
    void stopWindowManager();
    // The window manager started here, or -1.
    pid_t windowManagerPid() const { return mWindowManager; }
    // The X server started here, or -1.
    pid_t serverPid() const { return mServer; }
    // Starts an X client; returns its pid, or -1.
    pid_t startClient(const std::vector<std::string>& argv);
    // Stops a client started here (SIGTERM, then SIGKILL after a second).
    static void stopProcess(pid_t pid);
    void stop();
    // Brings the session back to how startServer() and startWindowManager()
    // left it, for the next test case of the same program: stops the clients
    // started since, releases keys and buttons left held down, lays out the
    // first monitors again and restarts openbox when a test replaced or stopped
    // it. True when the session is usable.
    bool resetForNextTest();
    // Releases (through XTEST) every key and pointer button the server has down.
    void releaseHeldKeysAndButtons() const;

    const std::string& display() const { return mDisplay; }
    // The session's own D-Bus session bus address ("" before startServer).
    const std::string& busAddress() const { return mBus.address(); }
    // Runs a shell command with this session's DISPLAY; returns its exit status.
    int run(const std::string& command) const;
    // Runs a shell command and returns what it printed on standard output.
    std::string output(const std::string& command) const;
    // The visible windows xdotool finds for the search ("--class Velmora",
    // "--pid 42 --name '^Title$'"), one id each.
    std::vector<std::string> visibleWindows(const std::string& search) const;
    // Waits for a visible window whose title matches the pattern: the first
    // one's id, or "" when none came in time.
    std::string waitForVisibleWindowNamed(const std::string& pattern, double seconds = 10) const;
    // The window that has the keyboard (the server's input focus), its id in
    // decimal as xdotool prints it; "" when no window has it.
    std::string focusedWindow() const;
    // Gives the window the keyboard through the window manager, as a click on
    // it would, and waits until the server says it has it.
    bool focusWindow(const std::string& window, double seconds = 10) const;
    // Starts an xterm titled `title`, gives it the keyboard and returns its
    // window id; "" when it did not come up with the keyboard in time.
    std::string startFocusedTerminal(const std::string& title);

    // The session of the running integration-test program.
    static VEXSession& current();

    // Processes Qt events (when a QCoreApplication exists) until condition()
    // holds or the time is up; returns the last value of condition(). The
    // default limit is generous (a loaded 2-core machine): a wait that holds
    // returns as soon as it does.
    static bool waitUntil(const std::function<bool()>& condition, double seconds = 20);
    // A round trip on Qt's own X connection, then Qt handles every event that
    // came before the answer: the marker a check that nothing happened waits
    // for instead of a pause. Nothing without Qt on X.
    static void syncWithServer();
    // syncWithServer(), then a round trip through the window manager (it
    // answers a _NET_REQUEST_FRAME_EXTENTS, as openbox does, after every
    // request that reached it before), then syncWithServer() again: whatever
    // this program asked of the manager has been carried out and seen. False
    // when the manager gave no answer within the limit.
    static bool syncWithWindowManager(double seconds = 20);

private:
    bool waitForWindowManager(double seconds) const;

    VESessionBus mBus;
    pid_t mServer = -1;
    pid_t mWindowManager = -1;
    bool startXvfb(int width, int height);
    void stopXvfb();

    std::vector<pid_t> mClients;
    std::string mDisplay;
    std::string mOutput; // the name of Xvfb's one RandR output
    Monitor mMaxArea;
    int mClientMonitors = 0; // VE-0 ... VE-(n-1) set with xrandr --setmonitor
    std::vector<Monitor> mInitialMonitors;
    std::vector<Monitor> mCurrentMonitors;
    std::string mWindowManagerName;
    std::string mInitialWindowManager;
    std::string mWindowManagerHome; // a manager other than openbox keeps its settings here
};
