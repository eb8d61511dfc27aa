#include "strip/VECustomWindow.h"

#include "platform/VECoordinates.h"
#include "platform/VEInputService.h"
#include "platform/VEToolkit.h"
#include "platform/VEWindowSystem.h"
#include "strip/VEViewFrame.h"

#include <QEventLoop>
#include <QHideEvent>
#include <QShowEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <cmath>

namespace {
QRect qtGeometry(const VERect& frame)
{
    const QRectF qt = VECoordinates::toQt(frame);
    return {static_cast<int>(std::lround(qt.x())), static_cast<int>(std::lround(qt.y())),
            std::max(0, static_cast<int>(std::lround(frame.width()))),
            std::max(0, static_cast<int>(std::lround(frame.height())))};
}
} // namespace

namespace {
Qt::WindowFlags flagsOfKind(VECustomWindow::Kind kind)
{
    switch (kind) {
    case VECustomWindow::Kind::Typing:
        return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    case VECustomWindow::Kind::PopUp:
    case VECustomWindow::Kind::Overlay:
        return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    case VECustomWindow::Kind::Strip:
        break;
    }
    return Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
}
} // namespace

VECustomWindow::VECustomWindow(const VERect& contentRect, Kind kind)
    : QWidget(nullptr, flagsOfKind(kind)), mKind(kind)
{
    // Not opaque: the background view draws the strip's backing and its shadow on
    // a clear window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(qtGeometry(contentRect));
    // The strip: kept above normal windows, out of task bars and window
    // switchers, on every desktop, never the keyboard's.
    if (kind == Kind::Strip && VEWindowSystem::isInstalled())
        VEWindowSystem::shared().makeDockWindow(this);
}

VECustomWindow::~VECustomWindow()
{
    if (mHoldsEscape)
        VEHotKeyManager::sharedHotKeyManager().removeObserver(this);
    if (mPointerWatcher != 0 && VEInputService::isInstalled())
        VEInputService::shared().removePointerWatcher(mPointerWatcher);
    if (mAnimation)
        mAnimation->stop();
}

double VECustomWindow::animationResizeTime(const VERect& newFrame) const
{
    const VEToolkitGeneration generation =
        VEToolkit::isInstalled() ? VEToolkit::shared().generation() : VEToolkitGeneration::Newest;
    if (generation == VEToolkitGeneration::Oldest)
        return std::fabs(frame().width() - newFrame.width()) / 150.0 * 0.165;
    return kDefaultAnimationResizeTime;
}

VERect VECustomWindow::frame() const
{
    return VECoordinates::fromQt(QRectF(geometry()));
}

bool VECustomWindow::isAnimating() const
{
    return mAnimation && mAnimation->state() == QAbstractAnimation::Running;
}

void VECustomWindow::setFrameDisplayAnimate(const VERect& frame, bool display, bool animate)
{
    const QRect target = qtGeometry(frame);
    // A change while another runs: the earlier one jumps to its end first.
    if (mAnimation) {
        mAnimation->stop();
        delete mAnimation.data();
    }
    // A window that is not shown has nothing to animate: it takes the frame at once.
    const double seconds = animate && isVisible() ? animationResizeTime(frame) : 0;
    if (animate && seconds > 0 && geometry() != target) {
        QPointer<VECustomWindow> self(this);
        auto* animation = new QPropertyAnimation(this, "geometry", this);
        mAnimation = animation;
        animation->setStartValue(geometry());
        animation->setEndValue(target);
        animation->setDuration(static_cast<int>(std::lround(seconds * 1000)));
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        QEventLoop loop;
        connect(animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
        connect(animation, &QObject::destroyed, &loop, &QEventLoop::quit);
        animation->start();
        // The animation runs to its end before the call returns; user input waits.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!self)
            return;
        if (mAnimation)
            delete mAnimation.data();
    }
    if (geometry() != target)
        setGeometry(target);
    // A hidden window gets its resize event only when shown; the content view
    // follows the frame at once all the same.
    if (mContentView && mContentView->geometry() != rect())
        mContentView->setGeometry(rect());
    if (display)
        repaint();
}

void VECustomWindow::setFrameOrigin(VEPoint origin)
{
    const VERect f = frame();
    setFrameDisplayAnimate(VERect(origin.x, origin.y, f.width(), f.height()), true, false);
}

void VECustomWindow::setContentView(QWidget* view)
{
    if (view == mContentView.data())
        return;
    QWidget* old = mContentView.data();
    mContentView = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
    if (old && old->parentWidget() == this)
        delete old;
}

void VECustomWindow::orderFrontRegardless()
{
    show();
    raise();
}

void VECustomWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The backing depends on the edge the window is docked at.
    if (mContentView)
        mContentView->update();
}

void VECustomWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A pop-up takes no keyboard, yet Escape closes it: the key is held from
    // the desktop while it is shown (a passive grab, which moves no focus).
    if (mKind == Kind::PopUp && !mHoldsEscape) {
        mHoldsEscape = true;
        VEHotKeyManager::sharedHotKeyManager().addObserverForKeyCode(this, kEscapeKeyCode);
    }
    // A press elsewhere closes it, as it closes a menu; nothing is grabbed, so
    // the window manager and the other applications go on undisturbed.
    if (mKind == Kind::PopUp && VEInputService::isInstalled())
        mButtonWasDown = VEInputService::shared().button();
    if (mKind == Kind::PopUp && mPointerWatcher == 0 && VEInputService::isInstalled())
        mPointerWatcher = VEInputService::shared().addPointerWatcher([this] { _pointerDidChange(); });
}

void VECustomWindow::_pointerDidChange()
{
    if (!isVisible() || !VEInputService::isInstalled())
        return;
    // A press: the button went down since the last look (a drag that began in
    // the pop-up and goes beyond it closes nothing).
    const bool down = VEInputService::shared().button();
    const bool pressed = down && !mButtonWasDown;
    mButtonWasDown = down;
    if (!pressed)
        return;
    const QPoint at = VECoordinates::toQt(VEInputService::shared().mouseLocation()).toPoint();
    const QRect item = mOwnerItem ? QRect(mOwnerItem->mapToGlobal(QPoint(0, 0)), mOwnerItem->size()) : QRect();
    if (!frameGeometry().contains(at) && !item.contains(at))
        hide();
}

void VECustomWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (mHoldsEscape) {
        mHoldsEscape = false;
        VEHotKeyManager::sharedHotKeyManager().removeObserverForKeyCode(this, kEscapeKeyCode);
    }
    if (mPointerWatcher != 0 && VEInputService::isInstalled())
        VEInputService::shared().removePointerWatcher(mPointerWatcher);
    mPointerWatcher = 0;
    // Only the window's own hiding, not a minimised state.
    if (!event->spontaneous())
        emit didHide();
}

void VECustomWindow::hotKeyDown(int32_t keyCode)
{
    if (keyCode == kEscapeKeyCode && isVisible())
        hide();
}

void VECustomWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (mContentView)
        mContentView->setGeometry(rect());
}

VERect VECustomWindow::frameOfWindow(const QWidget* window)
{
    if (!window)
        return {};
    if (auto* custom = qobject_cast<const VECustomWindow*>(window))
        return custom->frame();
    return VEViewFrame::frame(window);
}

void VECustomWindow::setFrameOfWindow(QWidget* window, const VERect& frame, bool display, bool animate)
{
    if (!window)
        return;
    if (auto* custom = qobject_cast<VECustomWindow*>(window)) {
        custom->setFrameDisplayAnimate(frame, display, animate);
        return;
    }
    VEViewFrame::setFrame(window, frame);
    if (display)
        window->update();
}
