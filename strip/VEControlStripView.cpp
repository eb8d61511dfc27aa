/*
 * Draws the control strip's backing: a black rectangle inset from the top and bottom by the shadow
 * band, covered by the backing picture, all inside a soft shadow layer. paintEvent lends its
 * painter to drawRect for the length of one pass. drawRect opens the shadow layer, paints through
 * the layer's painter and closes the layer again. The picture shifts one point sideways depending
 * on the screen edge the window sits at. Without translucent windows, the top-level window is
 * masked to the backing rectangle instead.
 */
#include "strip/VEControlStripView.h"

#include "platform/VECoordinates.h"
#include "platform/VEToolkit.h"
#include "platform/VEWindowSystem.h"
#include "services/VEBundle.h"
#include "strip/VECustomWindow.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VEShadow.h"
#include "strip/VEViewFrame.h"

#include <QPaintEvent>
#include <QPainter>

VEControlStripView::VEControlStripView(const VERect& frame, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The oldest toolkit generation gets its own backing picture; with no toolkit installed, the
    // regular one is used.
    const bool oldest = VEToolkit::isInstalled() && VEToolkit::shared().generation() == VEToolkitGeneration::Oldest;
    mBackgroundImageName = oldest ? QStringLiteral("MenuBackgroundJag") : QStringLiteral("MenuBackground");
    mBackgroundImage = VEBundle::imageNamed(mBackgroundImageName);
    // With a parent the frame is placed in the parent; a top-level view only takes the frame's
    // size.
    if (parent)
        VEViewFrame::setFrame(this, frame);
    else
        resize(static_cast<int>(frame.width()), static_cast<int>(frame.height()));
}

VEControlStripView::~VEControlStripView() = default;

float VEControlStripView::_edgeOffset() const
{
    const VERect windowFrame = VECustomWindow::frameOfWindow(window());
    const std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(windowFrame);
    // -1 only when the window's left side lines up with its screen's left side; +1 otherwise,
    // including when no screen is found.
    if (screen && windowFrame.x() == screen->frame.x())
        return -1;
    return 1;
}

VERect VEControlStripView::_backgroundRect() const
{
    // For a view 44 points high, the backing is 30 high, leaving 7 clear above and below for the
    // shadow.
    return VEViewFrame::bounds(this).insetBy(0, kShadowBand);
}

void VEControlStripView::drawRect(const VERect& rect)
{
    (void)rect;
    const float e = _edgeOffset();
    _showShadowHeightRadiusAzimuthKa(2, 2, 90, 0.85f);
    // Outside a paint pass both painters are null, so nothing is drawn.
    QPainter* painter = shadowValues ? shadowValues->painter() : mPassPainter;
    if (painter) {
        const VERect fill = _backgroundRect();
        const float h = static_cast<float>(height());
        // The solid shape casts the shadow.
        painter->fillRect(VECoordinates::toQtLocal(fill, h), Qt::black);
        if (!mBackgroundImage.isNull()) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawPixmap(VECoordinates::toQtLocal(fill.offsetBy(e, 0), h), mBackgroundImage,
                                QRectF(QPointF(0, 0), QSizeF(mBackgroundImage.size())));
        }
    }
    // Closing the layer after each pass leaves shadowValues empty for the next drawRect.
    _hideShadow();
}

void VEControlStripView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _updateWindowMask();
}

void VEControlStripView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _updateWindowMask();
}

void VEControlStripView::_updateWindowMask()
{
    QWidget* w = window();
    // Acts only when this view exactly fills a separate top-level window.
    if (!w || w == this || geometry() != w->rect())
        return;
    // Without a compositing manager the clear bands would show black: the window
    // is cut to the backing's solid shape instead (and casts no soft shadow).
    const bool translucent = !VEWindowSystem::isInstalled() || VEWindowSystem::shared().supportsTranslucentWindows();
    if (translucent) {
        // Clearing is skipped when there is no mask, so an unmasked window is not touched on every
        // resize.
        if (!w->mask().isEmpty())
            w->clearMask();
        return;
    }
    const QRectF backing = VECoordinates::toQtLocal(_backgroundRect(), static_cast<float>(height()));
    w->setMask(QRegion(backing.toRect()));
}

void VEControlStripView::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    mPassPainter = &painter;
    drawRect(VEViewFrame::bounds(this));
    // Reset so that a later drawRect outside paintEvent finds no painter.
    mPassPainter = nullptr;
}

void VEControlStripView::_showShadowHeightRadiusAzimuthKa(int height, int radius, int azimuth, float ka)
{
    // A second call while a layer is open keeps the first layer.
    if (!mPassPainter || shadowValues)
        return;
    shadowValues = std::make_unique<VEShadowLayer>(mPassPainter, size(), mPassPainter->device()->devicePixelRatioF(),
                                                   height, radius, azimuth, ka);
}

void VEControlStripView::_hideShadow()
{
    if (!shadowValues)
        return;
    // Moved out first, so shadowValues is already empty while finish runs.
    std::unique_ptr<VEShadowLayer> layer = std::move(shadowValues);
    layer->finish();
}
