#include "shell/VEControlStripMode.h"

#include "services/VEUserDefaults.h"
#include "strip/VEControlStripView.h"
#include "strip/VECustomWindow.h"
#include "strip/VEDragBarMenuItem.h"
#include "strip/VEMenuView.h"
#include "strip/VEScreenAdditions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kControlStripOriginKey = QStringLiteral("ControlStripOrigin");
const QString kIsFlippedKey = QStringLiteral("IsFlipped");

VEUserDefaults& defaults()
{
    return VEUserDefaults::standardUserDefaults();
}

} // namespace

VEControlStripMode::VEControlStripMode(QObject* parent) : QObject(parent) {}

VEControlStripMode::~VEControlStripMode()
{
    release();
}

void VEControlStripMode::observeScreenChanges()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { update(); });
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { update(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(application, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        update();
    });
    // A removed screen is still in the list while this signal runs; the window
    // is re-fitted once the list no longer holds it.
    connect(application, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(0, this, [this] { update(); }); });
    connect(application, &QGuiApplication::primaryScreenChanged, this, [this] { update(); });
}

void VEControlStripMode::open(VEMenuView* view)
{
    if (mWindow || !view)
        return;
    mView = view;
    const VERect bounds = mView->frame();
    const VERect stripBounds(0, 0, bounds.width(), bounds.height());
    auto* background = new VEControlStripView(stripBounds);
    mWindow = new VECustomWindow(stripBounds.offsetBy(0, -kWindowMargin));
    // Above normal windows, below nothing of the desktop's own panels; out of
    // taskbars and window switchers, yet able to take the keyboard.
    mWindow->setContentView(background);
    mWindow->setMouseTracking(true);

    mView->setShowsDragBar(true);
    mView->setParent(background);
    mView->setFrameOrigin(VEPoint{0, kWindowMargin});
    mView->show();

    _placeWindow();
    update();
    mWindow->orderFrontRegardless();
    update();
}

std::optional<VEPoint> VEControlStripMode::_storedOrigin()
{
    const auto origin = defaults().stringForKey(kControlStripOriginKey);
    auto storedOrigin = origin ? VEPointFromString(*origin) : std::nullopt;
    // Far-off stored values are brought near the screens while still in
    // floating point (the window system's integers would overflow); the
    // fitting afterwards moves the window onto a screen.
    if (storedOrigin && (!std::isfinite(storedOrigin->x) || !std::isfinite(storedOrigin->y)))
        storedOrigin.reset();
    if (storedOrigin) {
        constexpr float kFarOff = 1.0e6f;
        storedOrigin->x = std::clamp(storedOrigin->x, -kFarOff, kFarOff);
        storedOrigin->y = std::clamp(storedOrigin->y, -kFarOff, kFarOff);
    }
    return storedOrigin;
}

void VEControlStripMode::_placeWindow()
{
    if (const std::optional<VEPoint> storedOrigin = _storedOrigin()) {
        mWindow->setFrameOrigin(*storedOrigin);
        mView->setDisplaysFlipped(defaults().boolForKey(kIsFlippedKey));
    } else if (const auto screen = VEScreenAdditions::screenWithMenuBar()) {
        const VERect frame = mWindow->frame();
        const VERect s = screen->frame;
        mWindow->setFrameOrigin(
            VEPoint{s.x() + s.width() - frame.width(), s.y() + s.height() - VEScreenAdditions::topMarginForScreen(*screen)});
        mView->setDisplaysFlipped(true);
    } else {
        mView->setDisplaysFlipped(true);
    }
}

void VEControlStripMode::storePlace() const
{
    if (!mWindow || !mView)
        return;
    defaults().setObjectForKey(VEStringFromPoint(mWindow->frame().origin), kControlStripOriginKey);
    defaults().setBoolForKey(mView->displaysFlipped(), kIsFlippedKey);
}

void VEControlStripMode::release()
{
    if (!mWindow)
        return;
    if (mView && mView->window() == mWindow) {
        mView->hide();
        mView->setParent(nullptr);
    }
    delete mWindow;
    mWindow = nullptr;
}

void VEControlStripMode::update()
{
    if (!mWindow || !mView || mView->window() != mWindow)
        return;

    // 1. The screen that holds the window, or the menu-bar screen.
    const VERect current = mWindow->frame();
    std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(current);
    if (!screen)
        screen = VEScreenAdditions::screenWithMenuBar();
    const VERect strip = mView->frame();

    // 2., 3. The window fits the strip, which sits at (0, 7). A collapsed strip
    // keeps its former width inside a window as narrow as the drag bar, so the
    // window keeps that width (re-fitting it to the view would show an empty
    // backing beside the drag bar until the strip expands again).
    const float width = mView->isCollapsed() ? mView->dragBar()->length() : strip.width();
    VERect target(current.x(), current.y(), width, strip.height() + 2 * kWindowMargin);
    mView->setFrameOrigin(VEPoint{0, kWindowMargin});

    if (screen)
        _dock(target, *screen, mView->displaysFlipped());

    // 7.
    mWindow->setFrameDisplay(target, true);
}

void VEControlStripMode::_dock(VERect& frame, const VEScreen& screen, bool flipped)
{
    const VERect s = screen.frame;
    // 4., 5. Vertical limits.
    const float topMargin = VEScreenAdditions::topMarginForScreen(screen);
    if (frame.origin.y > s.y() + s.height() - topMargin)
        frame.origin.y = s.y() + s.height() - topMargin;
    if (frame.origin.y < s.y() - kWindowMargin)
        frame.origin.y = s.y() - kWindowMargin;
    // 6. Docked at the screen's left edge, or its right edge when flipped.
    frame.origin.x = s.x();
    if (flipped)
        frame.origin.x = s.x() + s.width() - frame.width();
}
