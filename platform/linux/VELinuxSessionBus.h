#pragma once

#include <QObject>

// The session bus going away (the desktop session ending, or its bus dying).
// GIO's shared session-bus connection would end the process from its own
// thread with SIGTERM; this class tells it not to, and emits closed() on the
// main thread instead, so that the program ends the normal way, saving first.
// Only a bus the environment names (DBUS_SESSION_BUS_ADDRESS) is watched: none
// is started for the purpose. Main thread only.
class VELinuxSessionBus final : public QObject {
    Q_OBJECT
public:
    explicit VELinuxSessionBus(QObject* parent = nullptr);
    ~VELinuxSessionBus() override;

    // Connects to the session bus and watches it; false when there is none.
    bool watch();
    bool isWatching() const { return mConnection != nullptr; }

signals:
    // The bus went away (emitted once, on the main thread).
    void closed();

private:
    void* mConnection = nullptr; // GDBusConnection*
    unsigned long mHandler = 0;
};
