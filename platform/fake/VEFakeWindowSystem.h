#pragma once

#include "platform/VEWindowSystem.h"

#include <QPointer>
#include <QWidget>
#include <vector>

// The window system for unit tests: records every call and answers from fields
// the test sets. setWindowFrame also moves the widget (through VECoordinates), so
// tests can read the frame back from the widget.
class VEFakeWindowSystem final : public VEWindowSystem {
public:
    struct Reservation {
        QPointer<QWidget> window;
        VERect screenFrame;
        float height = 0;
    };
    struct FrameChange {
        QPointer<QWidget> window;
        VERect frame;
    };

    bool makeDockWindow(QWidget* window) override;
    bool makeDesktopCoverWindow(QWidget* window) override;
    bool reserveTopStrip(QWidget* window, const VERect& screenFrame, float height) override;
    void clearReservedStrip(QWidget* window) override;
    void setWindowFrame(QWidget* window, const VERect& frame) override;
    void activateWindow(QWidget* window) override;
    float reservedTopHeightOfOthers() const override { return mReservedTopHeightOfOthers; }
    bool supportsTranslucentWindows() const override { return mTranslucent; }

    // The window's current reservation, or null.
    const Reservation* reservationOf(const QWidget* window) const;
    bool isDock(const QWidget* window) const;

    std::vector<QPointer<QWidget>> mDockWindows;
    std::vector<QPointer<QWidget>> mCoverWindows;
    std::vector<Reservation> mReservations; // current ones, one per window
    std::vector<FrameChange> mFrameChanges; // every call, in order
    std::vector<QPointer<QWidget>> mActivations;
    float mReservedTopHeightOfOthers = 0;
    bool mAvailable = true; // false: behave as without a window system
    bool mTranslucent = true;
};
