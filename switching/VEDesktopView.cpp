/*
 * Draws the desktop cover. The view loads the desktop picture once, caches it and paints it placed
 * by destinationRect, and reloads it when the picture service reports a change. A repeating timer
 * fades the enclosing window's opacity up to a chosen full opacity, or down to zero and then hides
 * the window. A left click brings the file manager forward. The blocker window holds one view that
 * fills it, paints the colour solid behind it, passes the colour's alpha to the view as the fade's
 * end, and sizes itself to the menu-bar screen.
 */
#include "switching/VEDesktopView.h"

#include "platform/VECoordinates.h"
#include "platform/VEDesktopPictureService.h"
#include "platform/VEToolkit.h"
#include "platform/VEWindowSystem.h"
#include "services/VEDesktop.h"
#include "strip/VEScreenAdditions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The whole part, truncated toward zero.
float whole(double value)
{
    return static_cast<float>(std::trunc(value));
}

// Expects a value that is already whole. Negative odd values count as odd too, since -3 % 2 is -1.
bool isOdd(float value)
{
    return static_cast<long long>(value) % 2 != 0;
}

} // namespace

VEDesktopView::VEDesktopView(QWidget* parent)
    : QWidget(parent)
{
    // Each tick of the 40 ms timer moves the opacity one step in mFadeDirection. Whether the timer
    // is running is what isFading and fadeDirection report.
    mFadeTimer.setInterval(kFadeIntervalMs);
    connect(&mFadeTimer, &QTimer::timeout, this, &VEDesktopView::_fadeStep);
}

VEDesktopView::~VEDesktopView() = default;

double VEDesktopView::fadeStep()
{
    // Toolkits whose whole version number is at most 663.6 take 0.7 per step. A fade from 0 to 1
    // then takes two ticks instead of four.
    const bool older = VEToolkit::isInstalled() && std::floor(VEToolkit::shared().versionNumber()) <= 663.6;
    return older ? 0.7 : 0.3;
}

double VEDesktopView::windowOpacity() const
{
    const QWidget* w = window();
    return w ? w->windowOpacity() : 1.0;
}

void VEDesktopView::setOpacity(double opacity)
{
    QWidget* w = window();
    if (!w)
        return;
    // The window system's setter is used when one is installed, otherwise Qt's own.
    if (VEWindowSystem::isInstalled())
        VEWindowSystem::shared().setWindowOpacity(w, opacity);
    else
        w->setWindowOpacity(opacity);
}

void VEDesktopView::fadeIn()
{
    if (mFadeTimer.isActive()) {
        // A running fade-out turns round from where it is.
        mFadeDirection = 1;
        return;
    }
    // From rest, the window is shown at opacity 0 and lowered beneath other windows, so the first
    // tick raises it from nothing. For example, full opacity 0.8 with step 0.3 goes 0.3, then 0.6,
    // then 0.9, which is clamped to 0.8 and stops the timer.
    mFadeDirection = 1;
    mFadeTimer.start();
    setOpacity(0);
    if (QWidget* w = window()) {
        w->show();
        w->lower();
    }
}

void VEDesktopView::fadeOut()
{
    // As in fadeIn, a running fade only changes direction, and the next tick starts from the
    // window's current opacity.
    if (mFadeTimer.isActive()) {
        mFadeDirection = -1;
        return;
    }
    mFadeDirection = -1;
    // Starting from rest leaves the opacity as it is. From 0.8 with step 0.3 the ticks give 0.5,
    // then 0.2, then a value below zero, which sets 0 and hides the window.
    mFadeTimer.start();
}

void VEDesktopView::setFullOpacity(double opacity)
{
    // Kept within 0..1. While a fade runs it is not applied here, but a fade-in reads it on every
    // tick and so ends at the new value.
    mFullOpacity = std::clamp(opacity, 0.0, 1.0);
    // A cover already up takes it at once.
    const QWidget* w = window();
    if (w && w->isVisible() && !mFadeTimer.isActive())
        setOpacity(mFullOpacity);
}

void VEDesktopView::_fadeStep()
{
    // Each tick starts from the window's actual opacity, not a stored one, so a change of
    // direction continues from where the last step left off.
    double opacity = windowOpacity();
    if (mFadeDirection > 0) {
        opacity += fadeStep();
        if (opacity >= mFullOpacity) {
            mFadeTimer.stop();
            opacity = mFullOpacity;
        }
        setOpacity(opacity);
        return;
    }
    opacity -= fadeStep();
    // Reaching zero stops the timer and hides the window, so a faded-out cover is off the screen,
    // not merely transparent.
    if (opacity <= 0) {
        mFadeTimer.stop();
        setOpacity(0);
        if (QWidget* w = window())
            w->hide();
        return;
    }
    setOpacity(opacity);
}

QImage VEDesktopView::desktopImage()
{
    // Without the picture service this gives a default picture: a null image and placement 0.
    const VEDesktopPicture picture =
        VEDesktopPictureService::isInstalled() ? VEDesktopPictureService::shared().currentPicture() : VEDesktopPicture{};
    mScalingType = picture.placement;
    return picture.image;
}

void VEDesktopView::reloadDesktopImage()
{
    // Only the cache is dropped; the next paint loads the picture again through desktopImage.
    mDesktopImage = QImage();
    update();
}

VERect VEDesktopView::destinationRect(VESize viewSize, VESize imageSize, int placement)
{
    const double W = viewSize.width;
    const double H = viewSize.height;
    const double w = imageSize.width;
    const double h = imageSize.height;
    // An empty image gives an empty rectangle, so nothing is drawn.
    if (w <= 0 || h <= 0)
        return {};
    switch (placement) {
    case 1:
        return {0, 0, float(W), float(H)};
    case 2:
    // Centred and tiled both give one copy at its own size, centred, and an odd width or height
    // moves the origin on by one. For example, view 1000x800 with image 301x200: x = trunc(349.5)
    // = 349, plus 1 for the odd 301, giving 350; y = 300.
    case 3: {
        float x = whole((W - w) * 0.5);
        if (isOdd(whole(w)))
            x += 1;
        float y = whole((H - h) * 0.5);
        if (isOdd(whole(h)))
            y += 1;
        return {x, y, float(w), float(h)};
    }
    // Zoom to cover, also taken by any unknown placement. The image is scaled to the view's width,
    // and if that is tall enough it is centred vertically and overflows above and below. View
    // 1000x800 with image 500x500 gives height 1000 and {0, -100, 1000, 1000}. Otherwise it is
    // scaled to the height and centred sideways: image 2000x1000 gives width 1600 and {-300, 0,
    // 1600, 800}.
    default: {
        const float m = whole(W / w * h);
        if (m >= H) {
            float t = whole((H - m) * 0.5);
            if (isOdd(t))
                t += 1;
            return {0, t, float(W), m};
        }
        const float u = whole(H / h * w);
        return {whole((W - u) * 0.5), 0, u, float(H)};
    }
    }
}

void VEDesktopView::paintEvent(QPaintEvent*)
{
    // With drawing off, the window's background colour shows everywhere.
    if (!mDrawDesktopImage)
        return;
    if (mDesktopImage.isNull()) {
        // The desktop's settings are followed from the first picture on: a cover
        // that never shows one (most never go up) loads nothing to watch them.
        if (!mWatchesDesktopPicture && VEDesktopPictureService::isInstalled()) {
            mWatchesDesktopPicture = true;
            connect(&VEDesktopPictureService::shared(), &VEDesktopPictureService::desktopPictureDidChange, this,
                    &VEDesktopView::reloadDesktopImage);
        }
        // The placement is stored at the same time, so mScalingType matches the cached image.
        mDesktopImage = desktopImage();
    }
    if (mDesktopImage.isNull())
        return;
    // Device-independent sizes place a high-density picture by its logical size.
    const VESize imageSize{float(mDesktopImage.deviceIndependentSize().width()),
                           float(mDesktopImage.deviceIndependentSize().height())};
    const VERect destination = destinationRect(VESize{float(width()), float(height())}, imageSize, mScalingType);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(mDissolve);
    // destinationRect uses a bottom-left origin, so the rectangle is flipped into Qt's top-down
    // coordinates with the view's height before drawing.
    painter.drawImage(VECoordinates::toQtLocal(destination, float(height())), mDesktopImage);
}

void VEDesktopView::mouseDown()
{
    VEDesktop& desktop = VEDesktop::sharedDesktop();
    // Nothing happens when no file manager path is known.
    if (const std::optional<QString> fileManager = desktop.fileManagerApplicationPath())
        desktop.setFrontApplication(*fileManager);
}

void VEDesktopView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown();
    // Every press is accepted, so no click passes to a parent, though only the left button acts.
    event->accept();
}

// ---- The window -------------------------------------------------------------------

QColor VEDesktopBlockerWindow::defaultColor()
{
    return QColor::fromRgbF(65.0f / 255, 105.0f / 255, 170.0f / 255, 1.0f);
}

VEDesktopBlockerWindow::VEDesktopBlockerWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    // Shown without activation, matching the no-focus flag, so putting the cover up does not take
    // focus from the front application.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(tr("Desktop"));
    // Auto-fill makes the palette's Window colour, set by setBackgroundColor, show wherever the
    // view draws nothing.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mView = new VEDesktopView(this);
    layout->addWidget(mView);
    // Must come after the view is created, because setBackgroundColor passes the colour's alpha to
    // the view.
    setBackgroundColor(defaultColor());
    setWindowOpacity(1.0);
    if (VEWindowSystem::isInstalled())
        VEWindowSystem::shared().makeDesktopCoverWindow(this);
    updateFrame();
}

void VEDesktopBlockerWindow::setBackgroundColor(const QColor& color)
{
    mColor = color;
    // Painted solid; the colour's opacity is the window's.
    QColor solid = color;
    // For example, a colour with alpha 0.5 is painted opaque and the view's fade-ins end at 0.5;
    // an invalid colour makes them end at 1.
    solid.setAlphaF(1.0f);
    QPalette p = palette();
    p.setColor(QPalette::Window, solid);
    setPalette(p);
    mView->setFullOpacity(color.isValid() ? color.alphaF() : 1.0);
    update();
}

void VEDesktopBlockerWindow::updateFrame()
{
    // With no menu-bar screen found, the frame stays as it was; the view is redrawn either way.
    if (const std::optional<VEScreen> screen = VEScreenAdditions::screenWithMenuBar()) {
        if (VEWindowSystem::isInstalled())
            VEWindowSystem::shared().setWindowFrame(this, screen->frame);
        else
            setGeometry(VECoordinates::toQt(screen->frame).toRect());
    }
    mView->update();
}
