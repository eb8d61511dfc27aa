/*
 * Runs a private X session for tests by starting child processes and driving them through shell
 * tools and XCB. startServer brings the private D-Bus bus up first, then startXvfb spawns Xvfb and
 * reads its display number from a pipe, then setMonitors divides the framebuffer into RandR
 * monitors with xrandr. The pids of the server, window manager and clients are kept in members so
 * that resetForNextTest and stop can end them through stopProcess. run and output prefix each
 * shell command with the session's DISPLAY. The static helpers pump Qt events while they poll, so
 * tests wait on conditions rather than on fixed pauses.
 */
#include "tests/support/VEXSession.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// The process environment, read at each spawn, so children see the DISPLAY and bus address set
// later with setenv.
extern char** environ;

namespace {

// Starts argv[0], searched on PATH, with standard streams on /dev/null and returns its pid, or -1
// when posix_spawnp fails. The char pointers point into argv's strings, so argv must stay alive
// for the call.
pid_t spawn(const std::vector<std::string>& argv, int keepFd = -1)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // Argument arrays for exec end with a null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Quiet children: their chatter is not the test's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    (void)keepFd;
    pid_t pid = -1;
    // posix_spawnp reports failure by returning an error number rather than through errno; pid is
    // then reset to -1.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Reaps the child without blocking and is true only when it has ended and has now been collected.
// A second call on an already reaped pid makes waitpid return -1, which reads as not exited.
bool exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

// Calls stop(), so the static session from current() ends its processes when the program exits
// normally.
VEXSession::~VEXSession()
{
    stop();
}

// A function-local static, built on first use and destroyed at exit after main returns.
VEXSession& VEXSession::current()
{
    static VEXSession session;
    return session;
}

// Spawns Xvfb with -displayfd on a pipe and waits up to 20 seconds for a newline-ended display
// number. On success it sets DISPLAY, clears WAYLAND_DISPLAY and resets the RandR state. For
// example, width 2560 and height 1600 give the geometry "2560x1600x24".
bool VEXSession::startXvfb(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // The write end is passed by number as text; the child inherits that descriptor because the
    // pipe is not close-on-exec.
    const std::string fd = std::to_string(fds[1]);
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The server ends with the test process, even one that crashed and ran
    // no destructor: nothing is left running, and no output pipe stays open.
    std::vector<std::string> argv = {"setpriv", "--pdeathsig", "KILL", "Xvfb", "-displayfd", fd, "-nolisten", "tcp",
                                     "-noreset", "+extension", "RANDR", "-screen", "0", geometry};
    // Xvfb writes its display number to the inherited pipe end.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child must not hold the read end, or it would keep the pipe from ever reporting end of
    // file.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The test's own output (ctest's pipe) is not the server's to hold.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that read returns 0 once Xvfb exits or closes
    // its end, which ends the loop below.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    mServer = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each poll waits at most 200 ms, so the exit check below still runs when nothing arrives.
        if (poll(&p, 1, 200) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            // 0 is end of file: the server closed the pipe without writing a full line.
            if (n <= 0)
                break;
            number.append(buf, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
        // A server that died is reaped and forgotten here, so stopXvfb below has nothing to stop.
        if (exited(mServer)) {
            mServer = -1;
            break;
        }
    }
    close(fds[0]);
    // Trailing newline and spaces are removed: "99\n" becomes "99", and DISPLAY becomes ":99".
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    // No number came, so a server that is still running is stopped and the call fails.
    if (number.empty()) {
        stopXvfb();
        return false;
    }
    mDisplay = ":" + number;
    setenv("DISPLAY", mDisplay.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // The services the bus starts from now on see this display.
    if (mBus.isRunning())
        run("dbus-update-activation-environment DISPLAY >/dev/null 2>&1");
    // The whole started framebuffer is the room setMonitors may use; no client monitors or output
    // name are known yet.
    mMaxArea = Monitor{0, 0, width, height};
    mClientMonitors = 0;
    mOutput.clear();
    return true;
}

// The bus is started and exported before Xvfb so that anything started later sees it. With
// 1280x800 and one screen, Xvfb starts at 2560x1600 and setMonitors then shrinks the root window
// to 1280x800; with three screens it starts at 3840x1600.
bool VEXSession::startServer(int width, int height, int screens)
{
    if (width <= 0 || height <= 0)
        return false;
    // A count of zero or below is treated as one.
    screens = std::max(1, screens);
    // The bus is started only once; later calls reuse the running one.
    if (!mBus.isRunning()) {
        if (!mBus.start()) {
            std::fprintf(stderr, "could not start a private D-Bus session bus (dbus-daemon)\n");
            return false;
        }
        mBus.becomeSessionBus();
    }
    std::vector<Monitor> layout;
    for (int i = 0; i < screens; ++i)
        layout.push_back(Monitor{i * width, 0, width, height});
    // Room for one more monitor of the same size to the right and below.
    if (!startXvfb(width * std::max(2, screens), height * 2))
        return false;
    // The first output that xrandr lists as connected is the one the layout is applied to.
    const std::string query = output("xrandr --query 2>/dev/null");
    const std::regex connected(R"(^(\S+) connected)", std::regex::multiline);
    std::smatch m;
    if (std::regex_search(query, m, connected))
        mOutput = m[1];
    // mInitialMonitors is recorded only on success, so resetForNextTest restores a layout only on
    // a server that xrandr controls.
    if (!mOutput.empty() && setMonitors(layout)) {
        mInitialMonitors = layout;
        return true;
    }
    // Without RandR control: a plain server of the requested size.
    stopXvfb();
    // Fallback: one wide screen. With more than one screen the server still runs, but the call
    // reports false because no separate monitors exist.
    if (!startXvfb(width * screens, height))
        return false;
    return screens == 1;
}

// Checks that every monitor has a positive size, that the bounding box starts at 0,0 and fits
// mMaxArea, then sets a framebuffer and mode of that box. Unless one monitor covers all of it,
// each monitor is then named with --setmonitor. Example: two 1280x800 monitors side by side give
// right 2560, bottom 800 and the mode VE2560x800.
bool VEXSession::setMonitors(const std::vector<Monitor>& layout)
{
    if (mServer <= 0 || mOutput.empty() || layout.empty())
        return false;
    // right and bottom start at 0 while left and top start at the first monitor, so any layout not
    // anchored at the origin fails the check below.
    int right = 0;
    int bottom = 0;
    int left = layout.front().x;
    int top = layout.front().y;
    for (const auto& m : layout) {
        if (m.width <= 0 || m.height <= 0)
            return false;
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
    }
    if (left != 0 || top != 0 || right > mMaxArea.width || bottom > mMaxArea.height)
        return false;
    // Recorded before xrandr runs, so a failed call still differs from mInitialMonitors and
    // resetForNextTest will lay out the initial monitors again.
    mCurrentMonitors = layout;
    // Monitors named by an earlier call are removed first; errors are ignored because a name may
    // already be gone.
    for (int i = 0; i < mClientMonitors; ++i)
        run("xrandr --delmonitor VE-" + std::to_string(i) + " >/dev/null 2>&1");
    mClientMonitors = 0;
    const std::string size = std::to_string(right) + "x" + std::to_string(bottom);
    const std::string mode = "VE" + size;
    // Xvfb accepts any mode for its output; the mode is made once and kept.
    run("xrandr --newmode " + mode + " 0 " + std::to_string(right) + " 0 0 0 " + std::to_string(bottom) +
        " 0 0 0 >/dev/null 2>&1");
    // Errors from --newmode and --addmode are not checked, since a size used before already has
    // its mode; the --fb call below decides success.
    run("xrandr --addmode " + mOutput + " " + mode + " >/dev/null 2>&1");
    if (run("xrandr --fb " + size + " --output " + mOutput + " --mode " + mode + " --pos 0x0 >/dev/null 2>&1") != 0)
        return false;
    // For example, a single 1280x800 monitor at 0,0 gives right 1280 and bottom 800, so no named
    // monitor is needed.
    const bool whole = layout.size() == 1 && layout.front().width == right && layout.front().height == bottom;
    if (whole)
        return true; // the output's own monitor is the one monitor
    // Physical size from pixels, at least 1; 1280 pixels gives 1280*254/960 = 338 in integer
    // division.
    const auto millimetres = [](int pixels) { return std::to_string(std::max(1, pixels * 254 / 960)); };
    for (size_t i = 0; i < layout.size(); ++i) {
        const Monitor& m = layout[i];
        // The asterisk marks VE-0 as primary in xrandr's monitor syntax; the quotes protect it
        // from the shell.
        const std::string name = (i == 0 ? "'*VE-" : "'VE-") + std::to_string(i) + "'";
        const std::string geometry = std::to_string(m.width) + "/" + millimetres(m.width) + "x" +
                                     std::to_string(m.height) + "/" + millimetres(m.height) + "+" +
                                     std::to_string(m.x) + "+" + std::to_string(m.y);
        // The first monitor takes the output, so the output's automatic monitor
        // (the whole framebuffer) is no longer listed.
        const std::string outputName = i == 0 ? mOutput : std::string("none");
        // On failure, mClientMonitors counts only the monitors made so far, so the next call
        // deletes only those.
        if (run("xrandr --setmonitor " + name + " " + geometry + " " + outputName + " >/dev/null 2>&1") != 0)
            return false;
        mClientMonitors = static_cast<int>(i) + 1;
    }
    return true;
}

// Parses each "W/mmWxH/mmH+X+Y" geometry printed by xrandr --listmonitors. Monitor is in x, y,
// width, height order, so groups 3 and 4 come first.
std::vector<VEXSession::Monitor> VEXSession::monitors() const
{
    std::vector<Monitor> result;
    const std::string list = output("xrandr --listmonitors 2>/dev/null");
    const std::regex line(R"((\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+))");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        result.push_back(Monitor{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2])});
    }
    return result;
}

// The condition is checked before the deadline on every pass, so one that is already true returns
// at once and one that turns true at the deadline is still reported. Each pass pumps Qt events for
// up to 20 ms, then sleeps 10 ms; 0.5 seconds gives a 500 ms deadline.
bool VEXSession::waitUntil(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (true) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Without an application instance it only polls.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void VEXSession::syncWithServer()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Returns at once without an application or on a platform other than Qt's xcb.
    if (!x11 || !x11->connection())
        return;
    // GetInputFocus has a reply, and waiting for that reply means the server has handled every
    // earlier request on this connection. The reply is freed unread.
    std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
    // Processing, then delivering posted events, then processing again lets events that were
    // posted while the first batch was handled run as well.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool VEXSession::syncWithWindowManager(double seconds)
{
    syncWithServer();
    // A connection of its own: the answer is read here, not by Qt. Its
    // request comes after everything the server took from Qt's connection.
    xcb_connection_t* c = xcb_connect(current().display().c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    // With only_if_exists 0 a missing atom is created; a failed reply gives XCB_ATOM_NONE.
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    };
    const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // A 1x1 window that is never mapped and selects property changes, so the manager's
    // _NET_FRAME_EXTENTS write arrives as an event.
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // Client messages addressed to a window manager go to the root with these masks, which the
    // manager selects there.
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    const bool answered = waitUntil(
        [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                // The high bit of response_type marks events sent through SendEvent; masking it
                // accepts both kinds.
                const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                   reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == extents;
                std::free(event);
                if (found)
                    return true;
            }
            return false;
        },
        seconds);
    // The window is destroyed whether or not an answer came.
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    syncWithServer();
    return answered;
}

// Stops any current manager first. The first non-empty name becomes the one resetForNextTest
// restores, because an empty name leaves mInitialWindowManager empty.
bool VEXSession::startWindowManager(const std::string& name)
{
    stopWindowManager();
    mWindowManagerName = name;
    if (mInitialWindowManager.empty())
        mInitialWindowManager = name;
    // "" means no manager, which counts as success.
    if (name.empty())
        return true;
    if (name == "openbox") {
        mWindowManager = spawn({"openbox", "--sm-disable", "--config-file",
                                VELMORA_SOURCE_DIR "/tests/support/openbox-rc.xml"});
    } else {
        // Another manager writes its settings into its home: a folder of its
        // own, never the user's. fluxbox's style would set a wallpaper through
        // fbsetbg, which, when that fails (as it does on Xvfb now and then),
        // says so in an xmessage window that takes the keyboard: the overlay
        // turns the style's background off.
        char folder[] = "/tmp/ve-window-manager-XXXXXX";
        // mkdtemp replaces the X's in place and creates the folder, so the array must be writable.
        if (!mkdtemp(folder))
            return false;
        mWindowManagerHome = folder;
        std::error_code ignored;
        std::filesystem::create_directory(mWindowManagerHome + "/.fluxbox", ignored);
        std::ofstream(mWindowManagerHome + "/.fluxbox/overlay") << "background: none\n";
        // env sets HOME and the XDG folders only for the manager, leaving this process's
        // environment unchanged.
        const std::vector<std::string> argv = {"env", "HOME=" + mWindowManagerHome,
                                               "XDG_CONFIG_HOME=" + mWindowManagerHome + "/config",
                                               "XDG_CACHE_HOME=" + mWindowManagerHome + "/cache", name};
        mWindowManager = spawn(argv);
    }
    if (mWindowManager < 0)
        return false;
    // A manager that does not set the supporting-WM property within 20 seconds makes the call
    // fail, but its pid is kept so that a later stop ends it.
    return waitForWindowManager(20);
}

// Does nothing when no manager or home folder is recorded, so it can come before every start.
void VEXSession::stopWindowManager()
{
    if (mWindowManager > 0) {
        stopProcess(mWindowManager);
        mWindowManager = -1;
        // The supporting-WM property may be left behind; a new manager replaces it.
    }
    if (!mWindowManagerHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mWindowManagerHome, ignored);
        mWindowManagerHome.clear();
    }
}

bool VEXSession::waitForWindowManager(double seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string check = output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        // The property alone is not enough, since an earlier manager may have left it, so the
        // spawned process must also still be running.
        if (check.find("window id") != std::string::npos && mWindowManager > 0 && !exited(mWindowManager)) {
            // The manager sets the property once it owns the screen; give it a moment
            // to finish its own start-up.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

pid_t VEXSession::startClient(const std::vector<std::string>& argv)
{
    const pid_t pid = spawn(argv);
    // Only clients that started are remembered for resetForNextTest and stop.
    if (pid > 0)
        mClients.push_back(pid);
    return pid;
}

// Waits up to 100 × 10 ms, one second, for the process to end after SIGTERM, then sends SIGKILL
// and waits until it is reaped so that no zombie is left.
void VEXSession::stopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (exited(pid))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

void VEXSession::releaseHeldKeysAndButtons() const
{
    if (mDisplay.empty())
        return;
    // Uses a connection of its own, so it works whether or not this process has Qt on X. Both
    // queries are sent before either reply is read.
    xcb_connection_t* c = xcb_connect(mDisplay.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto keymapCookie = xcb_query_keymap(c);
    const auto pointerCookie = xcb_query_pointer(c, root);
    if (xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, keymapCookie, nullptr)) {
        // X keycodes run from 8 to 255 in a 32-byte bitmap; key k is down when bit k%8 of byte k/8
        // is set. For example, keycode 38 is byte 4, bit 6.
        for (int keycode = 8; keycode < 256; ++keycode) {
            if (keymap->keys[keycode / 8] & (1 << (keycode % 8)))
                xcb_test_fake_input(c, XCB_KEY_RELEASE, static_cast<uint8_t>(keycode), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        std::free(keymap);
    }
    if (xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, pointerCookie, nullptr)) {
        for (uint8_t button = 1; button <= 5; ++button) {
            // Buttons 1 to 5 occupy consecutive mask bits starting at XCB_BUTTON_MASK_1.
            if (pointer->mask & (XCB_BUTTON_MASK_1 << (button - 1)))
                xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        std::free(pointer);
    }
    // A round trip, so that the fake releases reach the server before the connection closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

bool VEXSession::resetForNextTest()
{
    for (pid_t pid : mClients)
        stopProcess(pid);
    mClients.clear();
    // A key a test left held down repeats into every later test (xdotool's
    // "key --window W" presses through XTEST while W has the focus, but sends
    // the release to W directly once W has closed on the press).
    releaseHeldKeysAndButtons();
    // Either step can make the result false. startWindowManager is called before usable is tested,
    // so the manager is restarted even after a failed monitor reset.
    bool usable = true;
    if (!mInitialMonitors.empty() && mCurrentMonitors != mInitialMonitors)
        usable = setMonitors(mInitialMonitors);
    // A manager that exited is reaped and forgotten here, so a crashed manager is restarted below.
    const bool managerGone = mWindowManager <= 0 || exited(mWindowManager);
    if (managerGone)
        mWindowManager = -1;
    if (!mInitialWindowManager.empty() && (managerGone || mWindowManagerName != mInitialWindowManager))
        usable = startWindowManager(mInitialWindowManager) && usable;
    return usable;
}

void VEXSession::stopXvfb()
{
    if (mServer > 0) {
        stopProcess(mServer);
        mServer = -1;
    }
}

// Order is clients, then the manager, then the server, then the bus; each step skips what was
// never started.
void VEXSession::stop()
{
    for (pid_t pid : mClients)
        stopProcess(pid);
    mClients.clear();
    stopWindowManager();
    stopXvfb();
    // The bus outlives the display: nothing that still talks to it is ended by
    // the display going away first.
    mBus.stop();
}

// The command runs through /bin/sh with DISPLAY set only for it; a command ended by a signal gives
// -1.
int VEXSession::run(const std::string& command) const
{
    const std::string full = "DISPLAY=" + mDisplay + " " + command;
    const int status = std::system(full.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads standard output to end of file and discards the exit status; returns "" when popen fails.
std::string VEXSession::output(const std::string& command) const
{
    const std::string full = "DISPLAY=" + mDisplay + " " + command;
    std::string result;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.append(buffer.data(), n);
    pclose(pipe);
    return result;
}

std::vector<std::string> VEXSession::visibleWindows(const std::string& search) const
{
    std::vector<std::string> windows;
    // search is pasted into the shell command as it is, so callers quote patterns themselves, as
    // waitForVisibleWindowNamed does.
    std::stringstream ids(output("xdotool search --onlyvisible " + search + " 2>/dev/null"));
    for (std::string id; std::getline(ids, id);)
        if (!id.empty())
            windows.push_back(id);
    return windows;
}

std::string VEXSession::waitForVisibleWindowNamed(const std::string& pattern, double seconds) const
{
    std::string found;
    waitUntil(
        [&] {
            // Single quotes keep the pattern away from the shell; the first id xdotool prints is
            // taken.
            const std::vector<std::string> windows = visibleWindows("--name '" + pattern + "'");
            found = windows.empty() ? std::string() : windows.front();
            return !found.empty();
        },
        seconds);
    return found;
}

std::string VEXSession::focusedWindow() const
{
    std::string id = output("xdotool getwindowfocus 2>/dev/null");
    // xdotool ends its output with a newline; trimming it lets the id be compared with ids from
    // visibleWindows.
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    return id;
}

bool VEXSession::focusWindow(const std::string& window, double seconds) const
{
    if (window.empty())
        return false;
    // Asked again while it has not arrived: a request the window manager got
    // before it managed the window is dropped.
    return waitUntil(
        [&] {
            if (focusedWindow() == window)
                return true;
            run("xdotool windowactivate " + window + " >/dev/null 2>&1");
            return waitUntil([&] { return focusedWindow() == window; }, 1);
        },
        seconds);
}

std::string VEXSession::startFocusedTerminal(const std::string& title)
{
    if (startClient({"xterm", "-T", title}) <= 0)
        return {};
    // The title becomes a pattern anchored with ^ and $, so regex characters in it change what
    // matches.
    const std::string window = waitForVisibleWindowNamed("^" + title + "$");
    return focusWindow(window) ? window : std::string();
}
