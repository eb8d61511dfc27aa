#pragma once

#include "platform/VEProcessTypes.h"

#include <QObject>

class QTimer;

// Which other application is in front: keeps a record of the last front
// process other than this program (this program's own windows and "nothing in
// front" never count as a change), follows its changes from the desktop's
// events where the platform reports them (else from a poll every 0.75
// seconds), and posts kVelmoraFrontApplicationDidChangeNotification, from the
// sender it was given, when the record changes. Main thread only.
class VEFrontProcessTracker final : public QObject {
    Q_OBJECT
public:
    // The poll's period, in seconds.
    static constexpr double kPollInterval = 0.75;

    // The sender names the notifications' object.
    explicit VEFrontProcessTracker(QObject* sender, QObject* parent = nullptr);
    ~VEFrontProcessTracker() override;

    // Records the process in front now.
    void recordFrontProcess();
    // Follows the front process: the platform's change events, or the poll.
    void watchChanges();
    // Stops following the platform's change events.
    void stopWatching();
    // Looks at the front process; a new application other than this program
    // is recorded and posted.
    void checkCurrentProcess();

    // The last front process other than this program.
    VEApplicationHandle currentProcess() const { return mCurrentProcess; }
    // The poll (none while the platform reports changes).
    QTimer* pollTimer() const { return mPollTimer; }
    bool watchesChanges() const { return mObserver != 0; }

private:
    QObject* mSender = nullptr;
    VEApplicationHandle mCurrentProcess;
    QTimer* mPollTimer = nullptr;
    // The front-process change observer (0: none, the poll runs instead).
    int mObserver = 0;
};
