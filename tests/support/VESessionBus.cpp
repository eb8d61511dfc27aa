/*
 * Starts a private dbus-daemon with posix_spawn inside a fresh /tmp folder holding its own home,
 * XDG folders and runtime folder, with no display variables. It learns the bus address from a pipe
 * the daemon writes to once it listens. start() records the daemon's pid, which is also its
 * process group id. stop() signals that group so the on-demand services end too, restores
 * DBUS_SESSION_BUS_ADDRESS if becomeSessionBus() changed it, and deletes the folder. Before
 * tearing the bus down, stop() tells this process's GIO session connection not to exit on close.
 * kill() ends only the daemon, to act like a crash.
 */
#include "tests/support/VESessionBus.h"

#include <gio/gio.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool startsWith(const char* entry, const char* prefix)
{
    // Compares only the prefix's length; since every prefix ends in '=', "HOME=" matches "HOME=/x"
    // but not "HOMEDIR=/x".
    return std::strncmp(entry, prefix, std::strlen(prefix)) == 0;
}

// The daemon's environment: this process's, with the user's folders and
// display replaced or left out, so that the services it starts write into the
// bus's own folder and reach no display of the user's.
std::vector<std::string> daemonEnvironment(const std::string& folder)
{
    static const char* const replaced[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                                           "XDG_STATE_HOME=", "XDG_RUNTIME_DIR=", "DBUS_SESSION_BUS_ADDRESS=",
                                           "DBUS_STARTER_ADDRESS=", "DBUS_STARTER_BUS_TYPE=", "DISPLAY=",
                                           "WAYLAND_DISPLAY=", "XAUTHORITY="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool skip = false;
        for (const char* prefix : replaced)
            skip = skip || startsWith(*e, prefix);
        if (!skip)
            env.emplace_back(*e);
    }
    env.push_back("HOME=" + folder + "/home");
    env.push_back("XDG_CONFIG_HOME=" + folder + "/home/config");
    env.push_back("XDG_DATA_HOME=" + folder + "/home/data");
    env.push_back("XDG_CACHE_HOME=" + folder + "/home/cache");
    env.push_back("XDG_STATE_HOME=" + folder + "/home/state");
    env.push_back("XDG_RUNTIME_DIR=" + folder + "/runtime");
    return env;
}

bool reaped(pid_t pid)
{
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // 0 from WNOHANG means still running; ECHILD means there is no such child left to wait for,
    // which also counts as gone.
    return r == pid || (r < 0 && errno == ECHILD);
}

// Waits up to `milliseconds` for the child to end: its process descriptor
// turns readable when it does. True when it has ended and been reaped.
bool reapedWithin(pid_t pid, int milliseconds)
{
    // If pidfd_open fails (negative), there is no wait and the result comes from a single
    // non-blocking reap check.
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor >= 0) {
        pollfd ended{descriptor, POLLIN, 0};
        ::poll(&ended, 1, milliseconds);
        ::close(descriptor);
    }
    return reaped(pid);
}

} // namespace

VESessionBus::~VESessionBus()
{
    stop();
}

bool VESessionBus::start()
{
    // A running daemon counts as success and keeps its existing address.
    if (mDaemon > 0)
        return true;
    char folderTemplate[] = "/tmp/velmora-bus-XXXXXX";
    if (!mkdtemp(folderTemplate))
        return false;
    mFolder = folderTemplate;
    for (const char* sub : {"/home", "/home/config", "/home/data", "/home/cache", "/home/state", "/runtime"})
        ::mkdir((mFolder + sub).c_str(), 0700);

    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of any other program this process starts.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        stop();
        return false;
    }
    const std::string socket = mFolder + "/bus";
    // The daemon writes its address to this descriptor number, which the file actions keep open
    // under the same number.
    const std::string printFd = std::to_string(fds[1]);
    // The daemon ends with this process even when it crashes and runs no
    // destructor.
    const std::vector<std::string> argv = {"setpriv", "--pdeathsig", "KILL", "dbus-daemon", "--session", "--nofork",
                                           "--nopidfile", "--address=unix:path=" + socket,
                                           "--print-address=" + printFd};
    // posix_spawnp takes nullptr-terminated char* arrays; these point into argv and env, which
    // stay alive across the call.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env = daemonEnvironment(mFolder);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The write end is inherited by the daemon (without close-on-exec).
    posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
    // The standard streams go to /dev/null so the daemon's output cannot block or mix with the
    // test's.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, which the services it starts join.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group id 0 means the child's own pid, which is why stop() can signal -mDaemon.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // With the parent's write end closed just above, the read returns end-of-file if the daemon
    // dies without printing.
    if (rc != 0) {
        ::close(fds[0]);
        stop();
        return false;
    }
    mDaemon = pid;

    // The daemon prints its address once it listens.
    std::string printed;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads until a newline arrives or 20 s pass; each poll waits at most 200 ms so a dead daemon
    // is noticed between reads.
    while (std::chrono::steady_clock::now() < deadline && printed.find('\n') == std::string::npos) {
        if (poll(&p, 1, 200) > 0) {
            char buffer[512];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            // 0 means every writer closed the pipe and -1 a read error; either one ends the loop.
            if (n <= 0)
                break;
            printed.append(buffer, static_cast<size_t>(n));
        }
        // A daemon that exited is reaped here and marked -1, so the check below fails and stop()
        // has no process to signal.
        if (reaped(mDaemon)) {
            mDaemon = -1;
            break;
        }
    }
    ::close(fds[0]);
    const size_t end = printed.find('\n');
    if (mDaemon <= 0 || end == std::string::npos) {
        stop();
        return false;
    }
    // Only text before the first newline is kept, so part of any later line read in the same chunk
    // is dropped.
    mAddress = printed.substr(0, end);
    return true;
}

void VESessionBus::becomeSessionBus()
{
    if (mAddress.empty())
        return;
    // Only the first call saves the earlier value, so after two calls stop() still restores the
    // address from before this bus.
    if (!mIsSessionBus) {
        const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        mHadPrevious = previous != nullptr;
        mPrevious = previous ? previous : "";
        mIsSessionBus = true;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", mAddress.c_str(), 1);
    // Left from a bus that started this process: not this bus.
    unsetenv("DBUS_STARTER_ADDRESS");
    unsetenv("DBUS_STARTER_BUS_TYPE");
}

void VESessionBus::keepProcessWhenBusCloses()
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return; // asking would start a bus
    // g_bus_get_sync gives the shared session connection, making it if needed; the reference taken
    // here is dropped right after the flag is changed.
    if (GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        g_object_unref(connection);
    }
}

void VESessionBus::kill()
{
    if (mDaemon <= 0)
        return;
    ::kill(mDaemon, SIGKILL);
    int status = 0;
    // Only the daemon was signalled; the blocking waitpid collects it so no zombie remains.
    waitpid(mDaemon, &status, 0);
    mDaemon = -1;
}

void VESessionBus::stop()
{
    if (mDaemon > 0) {
        // Done before the group is signalled so that this process survives its connection closing.
        if (mIsSessionBus)
            keepProcessWhenBusCloses();
        // The daemon and every service it started.
        ::kill(-mDaemon, SIGTERM);
        // Up to 2 s for a clean exit after SIGTERM; the SIGKILL that follows takes out any service
        // of the group still running.
        const bool gone = reapedWithin(mDaemon, 2000);
        ::kill(-mDaemon, SIGKILL);
        // A daemon not yet reaped is waited for until the SIGKILL lands.
        if (!gone) {
            int status = 0;
            waitpid(mDaemon, &status, 0);
        }
        mDaemon = -1;
    }
    if (mIsSessionBus) {
        const char* current = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // Restores only while the variable still holds this bus's address, so a value set by other
        // code in the meantime is kept.
        if (current && mAddress == current) {
            if (mHadPrevious)
                setenv("DBUS_SESSION_BUS_ADDRESS", mPrevious.c_str(), 1);
            else
                unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        mIsSessionBus = false;
    }
    if (!mFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
        mFolder.clear();
    }
    // With the address cleared, becomeSessionBus() does nothing until start() runs again.
    mAddress.clear();
}
