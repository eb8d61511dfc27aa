#pragma once

#include <QObject>

// The session bus going away (the desktop session ending, or its bus dying):
// closed() on the main thread, so that the program ends the normal way, saving
// first. Watched on Qt's own session-bus connection, which Qt opens anyway
// (GIO's would cost a megabyte of memory and a thread; should other code make
// one, GIO ends the process with SIGTERM when the bus goes, which is the same
// normal way). Only a bus the environment names (DBUS_SESSION_BUS_ADDRESS) is
// watched: none is started for the purpose. Main thread only.
class VELinuxSessionBus final : public QObject {
    Q_OBJECT
public:
    explicit VELinuxSessionBus(QObject* parent = nullptr);
    ~VELinuxSessionBus() override;

    // Connects to the session bus and watches it; false when there is none.
    bool watch();
    bool isWatching() const { return mWatching; }

signals:
    // The bus went away (emitted once, on the main thread).
    void closed();

private slots:
    void _busDisconnected();

private:
    bool mWatching = false;
    bool mClosed = false;
};
