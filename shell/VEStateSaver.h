#pragma once

#include <QObject>
#include <functional>

class QTimer;

// The strip's state written as it changes, so that a kill or a lost display
// loses at most the last moment: a change (noteChange) asks for one save
// kDelayMs after it; changes made until then join that save and never put it
// off, so a burst of changes is one write and no change waits longer than
// kDelayMs (plus the write). The clock is the time source's (VETimeSource),
// which tests move; a timer wakes the saver when the save is due. Main thread
// only.
class VEStateSaver final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDelayMs = 500;

    explicit VEStateSaver(std::function<void()> save, QObject* parent = nullptr);

    // Something the saved state holds may have changed.
    void noteChange();
    bool isPending() const { return mDueAt >= 0; }
    // The monotonic time (VETimeSource) the pending save is due at; -1 when none.
    qint64 dueAt() const { return mDueAt; }
    // Saves when a save is pending and due (the timer calls it); whether it saved.
    bool saveIfDue();
    // Drops the pending save (the quit path saves everything itself).
    void cancel();
    QTimer* timer() const { return mTimer; }

private:
    void _arm();

    std::function<void()> mSave;
    QTimer* mTimer = nullptr;
    qint64 mDueAt = -1;
};
