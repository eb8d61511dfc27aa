/*
 * Records window-system requests for tests, acting only on top-level widgets and, except for
 * clearReservedStrip, only while mAvailable is set. Widgets are held by QPointer, so a destroyed
 * one leaves a null entry that the lookups skip and clearReservedStrip drops. reserveTopStrip
 * clears before it adds, keeping one reservation per window; setWindowFrame records the frame and
 * also moves the widget.
 */
#include "platform/fake/VEFakeWindowSystem.h"

#include "platform/VECoordinates.h"

#include <algorithm>

namespace {
// Null and child widgets are not windows, so requests on them fail or do nothing.
bool topLevel(const QWidget* window)
{
    return window && window->isWindow();
}
} // namespace

bool VEFakeWindowSystem::makeDockWindow(QWidget* window)
{
    if (!mAvailable || !topLevel(window))
        return false;
    // A widget that is already a dock is not added twice, but the call still succeeds.
    if (!isDock(window))
        mDockWindows.emplace_back(window);
    return true;
}

bool VEFakeWindowSystem::makeDesktopCoverWindow(QWidget* window)
{
    if (!mAvailable || !topLevel(window))
        return false;
    for (const auto& cover : mCoverWindows) {
        if (cover == window)
            return true;
    }
    mCoverWindows.emplace_back(window);
    return true;
}

bool VEFakeWindowSystem::reserveTopStrip(QWidget* window, const VERect& screenFrame, float height)
{
    if (!mAvailable || !topLevel(window))
        return false;
    clearReservedStrip(window);
    // A zero or negative height only removes the reservation, and still reports success.
    if (height <= 0)
        return true;
    mReservations.push_back(Reservation{window, screenFrame, height});
    return true;
}

void VEFakeWindowSystem::clearReservedStrip(QWidget* window)
{
    std::erase_if(mReservations, [window](const Reservation& r) { return r.window.isNull() || r.window == window; });
}

void VEFakeWindowSystem::setWindowFrame(QWidget* window, const VERect& frame)
{
    if (!mAvailable || !topLevel(window))
        return;
    mFrameChanges.push_back(FrameChange{window, frame});
    window->setGeometry(VECoordinates::toQt(frame).toRect());
}

void VEFakeWindowSystem::activateWindow(QWidget* window)
{
    if (!mAvailable || !topLevel(window))
        return;
    mActivations.emplace_back(window);
}

const VEFakeWindowSystem::Reservation* VEFakeWindowSystem::reservationOf(const QWidget* window) const
{
    for (const auto& r : mReservations)
        if (!r.window.isNull() && r.window == window)
            return &r;
    return nullptr;
}

bool VEFakeWindowSystem::isDock(const QWidget* window) const
{
    return std::any_of(mDockWindows.begin(), mDockWindows.end(),
                       [window](const QPointer<QWidget>& w) { return !w.isNull() && w == window; });
}
