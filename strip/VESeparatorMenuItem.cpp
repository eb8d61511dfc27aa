#include "strip/VESeparatorMenuItem.h"

#include "services/VEBundle.h"
#include "strip/VEMenuItemRegistry.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

VESeparatorMenuItem::VESeparatorMenuItem(const VEPlistDictionary* dictionary) : VEMenuItem(dictionary)
{
    // The picture; the separator draws nothing else (a title of the base
    // construction is kept but never drawn).
    mImage = VEBundle::imageNamed(QStringLiteral("Separator"));
    VESeparatorMenuItem::_updateLength();
}

VESeparatorMenuItem::~VESeparatorMenuItem() = default;

void VESeparatorMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VESeparatorMenuItem>(QStringLiteral("VESeparatorMenuItem"));
}

QString VESeparatorMenuItem::className() const
{
    return QStringLiteral("VESeparatorMenuItem");
}

void VESeparatorMenuItem::mouseDown(QMouseEvent* event)
{
    (void)event;
}

void VESeparatorMenuItem::drawRect(const VERect& rect)
{
    (void)rect;
    // The groove at the left margin.
    if (hasImage())
        compositeImageAt(mImage, VEPoint{mLeftMargin - kPictureMargin, 0});
}

void VESeparatorMenuItem::_updateLength()
{
    // Unfitted, the picture's own width: 3 + 1 + 4 points.
    _setLengthAndUpdate(mLeftMargin + kGrooveWidth + mRightMargin);
}

std::optional<float> VESeparatorMenuItem::blankEdge(QWidget* widget, bool rightEdge)
{
    if (!widget || widget->width() <= 0)
        return std::nullopt;
    // A highlighted item fills itself: its usual drawing is not what shows.
    if (auto* item = qobject_cast<VEMenuItem*>(widget); item && item->isHilighted())
        return std::nullopt;
    const QImage image = widget->grab().toImage();
    const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const int width = image.width();
    for (int step = 0; step < width; ++step) {
        const int x = rightEdge ? width - 1 - step : step;
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 64)
                return static_cast<float>(step / scale);
    }
    return std::nullopt;
}

bool VESeparatorMenuItem::fitBetween(QWidget* left, QWidget* right)
{
    // The gaps are measured from the dark line: the light one lies in the
    // right margin.
    auto marginFor = [](QWidget* neighbour, bool rightEdge, float current, float least) {
        if (!neighbour)
            return current;
        const std::optional<float> blank = blankEdge(neighbour, rightEdge);
        if (!blank)
            return current;
        return std::max(least, std::round(kGap - *blank));
    };
    const float before = length();
    mLeftMargin = marginFor(left, true, mLeftMargin, 0);
    mRightMargin = marginFor(right, false, mRightMargin, kLightLineWidth);
    const float fitted = mLeftMargin + kGrooveWidth + mRightMargin;
    if (fitted == before)
        return false;
    // The view lays the strip out again itself.
    const VERect f = frame();
    setFrame(VERect(f.x(), f.y(), fitted, f.height()));
    QWidget::update();
    return true;
}

QString VESeparatorMenuItem::preferencesName()
{
    return tr("Separator Item");
}

QPixmap VESeparatorMenuItem::preferencesIcon()
{
    if (mPreferencesImage.isNull()) {
        QPixmap icon(16, 16);
        icon.fill(Qt::transparent);
        if (hasImage()) {
            QPainter painter(&icon);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // (5, -1) from the bottom-left corner of the 16-point icon.
            const QSizeF size = mImage.deviceIndependentSize();
            const QRectF target(5, 16 - (-1 + size.height()), size.width(), size.height());
            painter.drawPixmap(target, mImage, QRectF(QPointF(0, 0), QSizeF(mImage.size())));
        }
        mPreferencesImage = icon;
    }
    return mPreferencesImage;
}
