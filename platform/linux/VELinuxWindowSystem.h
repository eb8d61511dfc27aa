#pragma once

#include "platform/VEWindowSystem.h"

#include <QHash>
#include <QObject>
#include <QPointer>

// The program's own top-level windows on an X11 window manager (EWMH):
// _NET_WM_WINDOW_TYPE_DOCK before mapping, _NET_WM_STRUT_PARTIAL for the band
// reserved at the top of a monitor, XSetInputFocus for a click into a dock
// (window managers do not focus docks), and the struts of other clients' windows
// for the panels already at the top of the menu-bar screen. Without an X11
// connection every operation does nothing.
class VELinuxWindowSystem final : public QObject, public VEWindowSystem {
public:
    VELinuxWindowSystem();
    ~VELinuxWindowSystem() override;

    bool makeDockWindow(QWidget* window) override;
    bool makeDesktopCoverWindow(QWidget* window) override;
    bool reserveTopStrip(QWidget* window, const VERect& screenFrame, float height) override;
    void clearReservedStrip(QWidget* window) override;
    void setWindowFrame(QWidget* window, const VERect& frame) override;
    void activateWindow(QWidget* window) override;
    bool nativeWindowExists(QWidget* window) const override;
    float reservedTopHeightOfOthers() const override;
    bool supportsTranslucentWindows() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes the dock window type (and the states that keep it out of task bars
    // and pagers) on the window's native window.
    void writeDockProperties(QWidget* window);
    // Writes the below, skip-taskbar and skip-pager states of a desktop cover.
    void writeCoverProperties(QWidget* window);
    void writeStrut(QWidget* window, const std::array<uint32_t, 12>& strut);
    // Sees the presses anywhere in the window (they reach child widgets only
    // after passing the window handle).
    void watchClicks(QWidget* window);

    QList<QPointer<QWidget>> mDocks;
    QList<QPointer<QWidget>> mCovers;
    // The reservation of each window, re-written when its native window is made
    // again.
    QHash<QWidget*, std::array<uint32_t, 12>> mStruts;
};
