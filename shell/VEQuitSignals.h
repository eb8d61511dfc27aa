#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

// Turns the termination signals (SIGTERM, SIGINT, SIGHUP) into a Qt signal on the
// main thread, so that they end the program through its normal quit path.
//
// The signal handler only writes the signal number into a pipe (async-signal
// safe); a socket notifier on the pipe's other end emits quitRequested from the
// event loop. One object per process; the previous handlers are restored when it
// is destroyed.
class VEQuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit VEQuitSignals(QObject* parent = nullptr);
    ~VEQuitSignals() override;

    // Installs the handlers; false when the pipe or a handler could not be set up.
    bool install(std::initializer_list<int> signalNumbers);
    bool isInstalled() const { return mNotifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void readSignals();

    QSocketNotifier* mNotifier = nullptr;
    int mSignals[8] = {};
    int mSignalCount = 0;
};
