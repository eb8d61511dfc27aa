#pragma once

#include "platform/VEGeometry.h"
#include "services/VEHotKeyManager.h"

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

// A borderless top-level window of the strip, with its own resize-animation
// time: the strip itself, a window made for typing, a pop-up or an overlay.
// Only the window made for typing ever takes the keyboard. Frames are in global
// program coordinates (points, origin bottom-left of the first screen).
//
// An animated frame change runs to its end before setFrameDisplayAnimate returns
// (a modal animation: user input waits meanwhile, timers and painting go on), so
// that callers read the final frame right after.
class VECustomWindow : public QWidget, public VEHotKeyObserver {
    Q_OBJECT
public:
    enum class Kind {
        // A dock kept above normal windows, out of task bars and window
        // switchers, on every desktop; it never takes the keyboard, a click
        // into it leaves the keyboard where it is.
        Strip,
        // Made for typing (the quick launcher's field): kept above, it takes the
        // keyboard on purpose (VEWindowSystem::activateWindow) and gives it back
        // when hidden.
        Typing,
        // A pop-up hanging from an item (the calendar, the volume): shown
        // above everything without taking the keyboard or the focus from the
        // application in front, nor grabbing anything; while it is shown,
        // Escape (wherever the keyboard is) and a press anywhere outside it
        // and its item close it (didHide tells).
        PopUp,
        // Shown above everything and never the keyboard's (the launcher's
        // results).
        Overlay,
    };

    // A borderless window of the kind whose content area is the given rectangle.
    explicit VECustomWindow(const VERect& contentRect, Kind kind = Kind::Strip);
    ~VECustomWindow() override;

    Kind kind() const { return mKind; }
    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }
    // A pop-up's Escape (the hot key it holds while shown).
    void hotKeyDown(int32_t keyCode) override;
    // The item a pop-up hangs from: a press on it does not close the pop-up
    // (the item's own click does).
    void setOwnerItem(QWidget* item) { mOwnerItem = item; }
    QWidget* ownerItem() const { return mOwnerItem.data(); }
    // A pop-up looks at the pointer: a press outside it and its item closes
    // it.
    void _pointerDidChange();
    // The virtual key code of Escape.
    static constexpr int32_t kEscapeKeyCode = 53;
    // Seconds an animated change to the new frame takes: in the oldest toolkit
    // generation |current width - new width| / 150 x 0.165; otherwise 0.2.
    virtual double animationResizeTime(const VERect& newFrame) const;

    VERect frame() const;
    void setFrameDisplayAnimate(const VERect& frame, bool display, bool animate);
    void setFrameDisplay(const VERect& frame, bool display) { setFrameDisplayAnimate(frame, display, false); }
    void setFrameOrigin(VEPoint origin);
    bool isAnimating() const;

    // The content view fills the window; the window owns it. Setting another one
    // destroys the old.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return mContentView.data(); }
    // Shows the window in front without making it the key window.
    void orderFrontRegardless();

    // Frames of any top-level widget: a VECustomWindow through its own
    // operations, other windows through their geometry.
    static VERect frameOfWindow(const QWidget* window);
    static void setFrameOfWindow(QWidget* window, const VERect& frame, bool display, bool animate);

    // The newer generations' animation time.
    static constexpr double kDefaultAnimationResizeTime = 0.2;

signals:
    // The window went off the screen, whoever hid it.
    void didHide();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Kind mKind = Kind::Strip;
    bool mHoldsEscape = false;
    int mPointerWatcher = 0;
    bool mButtonWasDown = false;
    QPointer<QWidget> mOwnerItem;
    QPointer<QWidget> mContentView;
    QPointer<QPropertyAnimation> mAnimation;
};
