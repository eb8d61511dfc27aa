#include "widgets/VEWelcomeView.h"

#include <QPainter>
#include <QPixmap>

VEWelcomeView::VEWelcomeView(QWidget* parent)
    : QWidget(parent), mLogo(QStringLiteral(":/images/VelmoraLarge.png"))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

QRectF VEWelcomeView::contentBox(const QSizeF& size)
{
    return QRectF(50, 56, size.width() - 80, size.height() - 90);
}

QRectF VEWelcomeView::contentBoxFromTop(const QSizeF& size)
{
    // Flipping y: the box's top edge lies 34 points below the view's top.
    const QRectF box = contentBox(size);
    return QRectF(box.x(), size.height() - box.y() - box.height(), box.width(), box.height());
}

void VEWelcomeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The logo at its own size, its top-left corner at the view's top-left.
    if (!mLogo.isNull()) {
        painter.setOpacity(kLogoOpacity);
        painter.drawPixmap(QPointF(0, 0), mLogo);
        painter.setOpacity(1.0);
    }

    // The content box: white at 75 %, framed by a 1-point grey line drawn
    // inside the box's edge.
    const QRectF box = contentBoxFromTop(QSizeF(size()));
    QColor white(Qt::white);
    white.setAlphaF(static_cast<float>(kBoxOpacity));
    painter.fillRect(box, white);
    painter.setPen(QPen(QColor(128, 128, 128), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
}
