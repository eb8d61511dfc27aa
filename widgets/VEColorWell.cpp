/*
 * Draws a colour swatch inset in a push button and opens the colour dialog, with alpha, on each
 * click. The chosen colour goes through takeColorFromUser, which stores it and sends colorChanged;
 * setColor only stores it and repaints.
 */
#include "widgets/VEColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

VEColorWell::VEColorWell(QWidget* parent) : QPushButton(parent)
{
    setMinimumSize(44, 22);
    connect(this, &QPushButton::clicked, this, &VEColorWell::chooseColor);
}

void VEColorWell::setColor(const QColor& color)
{
    if (!color.isValid())
        return;
    mColor = color;
    update();
}

void VEColorWell::takeColorFromUser(const QColor& color)
{
    if (!color.isValid())
        return;
    setColor(color);
    emit colorChanged(mColor);
}

void VEColorWell::chooseColor()
{
    const QColor chosen = QColorDialog::getColor(mColor, this, QString(), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, which takeColorFromUser ignores, so the colour
    // stays and no signal is sent.
    takeColorFromUser(chosen);
}

void VEColorWell::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    // A well whose option is off shows its colour dimmed, as the button is.
    if (!isEnabled())
        painter.setOpacity(0.35);
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    painter.fillRect(swatch, mColor);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
