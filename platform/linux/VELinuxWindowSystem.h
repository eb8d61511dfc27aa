#pragma once

#include "platform/VEWindowSystem.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

// The program's own top-level windows on an X11 window manager (EWMH):
// _NET_WM_WINDOW_TYPE_DOCK before mapping, _NET_WM_STRUT_PARTIAL for the band
// reserved at the top of a monitor, docks that never take the keyboard, windows
// made for typing that take it on purpose and give it back to the window that
// had it, and the struts of other clients' windows for the panels already at
// the top of the menu-bar screen. Without an X11 connection every operation
// does nothing.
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
    void setWindowOpacity(QWidget* window, double opacity) override;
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
    // A window made for typing was hidden: the keyboard goes back to the window
    // that had it before, when no other one of them is shown and the keyboard
    // is still this program's (or nobody's).
    void _returnKeyboard();

    QList<QPointer<QWidget>> mDocks;
    // The windows made for typing that took the keyboard (activateWindow), and
    // the other program's window that had it before.
    QList<QPointer<QWidget>> mTypingWindows;
    uint32_t mKeyboardOwnerBefore = 0;
    // The server's focus events, for the windows made for typing.
    class FocusInFilter;
    std::unique_ptr<FocusInFilter> mFocusFilter;
    void _typingWindowGotKeyboard(uint32_t window);
    QList<QPointer<QWidget>> mCovers;
    // The reservation of each window, re-written when its native window is made
    // again.
    QHash<QWidget*, std::array<uint32_t, 12>> mStruts;
};
