#pragma once

#include "platform/VEGeometry.h"
#include "platform/VEService.h"

#include <QRect>
#include <array>
#include <cstdint>

class QWidget;

// What the program's own top-level windows need from the window manager: the
// strip windows (the floating control strip and the bar at the top of the
// menu-bar screen) are docks that float above other windows, the bar reserves
// its band at the top of a screen, and both are placed in program coordinates.
//
// Every operation takes a top-level widget (isWindow()); others are ignored.
// Without a window system the operations do nothing and the queries answer 0.
class VEWindowSystem : public VEService<VEWindowSystem> {
public:
    // Makes the top-level widget a dock window: kept above normal windows, on
    // every desktop, left out of task bars and pagers, without decoration. Call
    // it once the widget's window flags are final (changing them afterwards may
    // give the window a new native window that is not a dock), best before the
    // widget is first shown; a visible widget is hidden and shown again so that
    // the window manager sees it as a dock. The dock keeps these properties
    // every time it is shown again. A dock never takes the keyboard: it does not
    // accept focus (Qt::WindowDoesNotAcceptFocus, WM_HINTS input false), and a
    // click into it leaves the keyboard with the application that has it. False
    // when the widget is not a top-level widget or there is no window system.
    virtual bool makeDockWindow(QWidget* window) = 0;

    // Reserves the band `height` points high along the top edge of the screen
    // whose frame (program coordinates) is `screenFrame`, for the window: the
    // window manager keeps other windows out of it (maximised windows end below
    // it) and the band counts as menu bar (VEInputService::menuBarHeight). Only
    // that screen's width is reserved, not the other monitors'. Replaces an
    // earlier reservation of the window; a height <= 0 clears it. False when
    // nothing could be reserved.
    virtual bool reserveTopStrip(QWidget* window, const VERect& screenFrame, float height) = 0;
    // Gives up the window's reservation, if any.
    virtual void clearReservedStrip(QWidget* window) = 0;

    // Moves and resizes the top-level window so that its frame is `frame`
    // (program coordinates). Works for docks and for windows that are not
    // shown yet (they appear there).
    virtual void setWindowFrame(QWidget* window, const VERect& frame) = 0;

    // Makes the top-level widget a cover over the desktop: kept below every
    // normal window and above the desktop's own window (where file managers draw
    // desktop icons), left out of task bars and pagers, never given focus when
    // shown, but clickable. Call it before the widget is first shown; the
    // properties are written again every time it is shown. False when the
    // widget is not a top-level widget or there is no window system.
    virtual bool makeDesktopCoverWindow(QWidget* window)
    {
        (void)window;
        return false;
    }

    // Sets the top-level window's opacity (0 to 1) as a compositing manager
    // shows it (_NET_WM_WINDOW_OPACITY); without one the window stays solid.
    // QWidget::windowOpacity() answers it back.
    virtual void setWindowOpacity(QWidget* window, double opacity);

    // Gives the shown window, one made for typing, the keyboard on purpose (and
    // makes it Qt's active window). The other program's window that had the
    // keyboard gets it back when this window is hidden, if the keyboard is
    // still in this program's windows (or nowhere) then: the user who moved on
    // to another window meanwhile keeps it.
    virtual void activateWindow(QWidget* window) = 0;

    // Whether the top-level widget's native window still exists: one destroyed
    // from outside (a window-closing tool) no longer does, though Qt still
    // counts the widget as shown. True for a widget without a native window yet,
    // and without a window system.
    virtual bool nativeWindowExists(QWidget* window) const
    {
        (void)window;
        return true;
    }

    // The height in points that other programs' panels and docks reserve at the
    // top of the menu-bar screen (the first screen), not counting what this
    // program's own windows reserve: a bar of the program goes just below it.
    virtual float reservedTopHeightOfOthers() const = 0;

    // Whether the parts of a top-level window left transparent show what lies
    // below it (a compositing manager runs). Without one they would show black,
    // so windows with soft shadows clip themselves to their solid shape instead.
    virtual bool supportsTranslucentWindows() const { return true; }

    // Device-pixel arithmetic of reservations, shared by the backend and tests.
    // All rectangles are in root-window device pixels (origin top-left).

    // The 12 values of _NET_WM_STRUT_PARTIAL (left, right, top, bottom,
    // left_start_y, left_end_y, right_start_y, right_end_y, top_start_x,
    // top_end_x, bottom_start_x, bottom_end_x) reserving `height` rows at the top
    // of `screen`. The top value counts from the root window's top edge, so a
    // screen lower than the top of the desktop reserves its offset as well; the
    // x range is that screen's, ends inclusive. Zero for an empty screen or a
    // height <= 0.
    static std::array<uint32_t, 12> topStrutPartial(const QRect& screen, int height);
    // How many rows at the top of `screen` a strut (12 values as above) takes
    // away: 0 when its top range misses the screen's columns, never more than the
    // screen's height.
    static int topRowsReservedOnScreen(const std::array<uint32_t, 12>& strut, const QRect& screen);
    // The rows at the top of `screen` that lie above the work area: workArea's
    // top minus the screen's top, clamped to [0, screen height]; 0 for an empty
    // work area or one that misses the screen's columns.
    static int topRowsAboveWorkArea(const QRect& workArea, const QRect& screen);
};
