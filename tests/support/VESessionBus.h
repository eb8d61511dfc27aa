#pragma once

#include <string>
#include <sys/types.h>

// A private D-Bus session bus for tests: a `dbus-daemon --session` of its own,
// listening in a temporary folder, with the services it starts on demand
// (dconf, the accessibility bus, ...) given private XDG folders and HOME in
// that folder, so that nothing written through the bus reaches the user's
// files or the user's own session bus. The daemon and the services it started
// share a process group, which stop() ends; the daemon also ends with the
// process that started it, even one that crashed.
class VESessionBus {
public:
    VESessionBus() = default;
    ~VESessionBus();
    VESessionBus(const VESessionBus&) = delete;
    VESessionBus& operator=(const VESessionBus&) = delete;

    // Starts the daemon and waits until it listens (at most 20 s); false on failure.
    bool start();
    // Makes this bus the session bus of this process and of everything it starts
    // from now on (DBUS_SESSION_BUS_ADDRESS); stop() gives the variable back.
    void becomeSessionBus();
    // Ends the daemon and the services it started, and removes its folder. This
    // process's own GIO connection to the session bus is first told not to end
    // the process when the bus goes away (GIO's default).
    void stop();
    // Kills the daemon alone with SIGKILL, as a crash does (the services it
    // started end on their own when their bus goes away).
    void kill();

    bool isRunning() const { return mDaemon > 0; }
    // "unix:path=...", for DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return mAddress; }
    pid_t processId() const { return mDaemon; }

    // Tells this process's GIO session-bus connection, when it has one or can
    // make one, not to end the process when the bus closes.
    static void keepProcessWhenBusCloses();

private:
    pid_t mDaemon = -1;
    std::string mFolder;
    std::string mAddress;
    bool mIsSessionBus = false;
    bool mHadPrevious = false;
    std::string mPrevious;
};
