/*
 * Small control helpers: a contrast measure used to pick a readable secondary text colour, labels
 * recoloured with it, icon-only add and remove buttons, and a table cell that draws and toggles a
 * check box centred in it. The colour math turns each sRGB channel into linear light, weights the
 * channels into a relative luminance, and compares two luminances as a contrast ratio. The list
 * buttons prefer the icon theme's add and remove icons and fall back to signs drawn in code.
 */
#include "widgets/VEControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace {

double channel(double value)
{
    // sRGB linearisation: values up to 0.03928 are scaled linearly, the rest follow the 2.4 power
    // curve; 0 maps to 0 and 1 to 1.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Green weighs most; white gives 1 and black 0.
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mix(const QColor& from, const QColor& to, double amount)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    // A per-channel linear blend: amount 0 gives from, 1 gives to; the result is opaque.
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * amount),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * amount),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * amount));
}

// A plus or minus sign drawn crisply at the screen's scale, in the button
// text's colour (the disabled look comes from the icon's disabled mode).
QIcon drawnSign(bool plus, const QColor& color)
{
    QIcon icon;
    // Pixmaps at ratios 1 and 2 in one icon let Qt pick the sharper one on dense screens; both are
    // drawn in the same 16-point coordinates, the minus a 10×2 bar at y 7, the plus adding a 2×10
    // bar at x 7.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.fillRect(QRectF(3, 7, 10, 2), color);
        if (plus)
            painter.fillRect(QRectF(7, 3, 2, 10), color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void makeListButton(QAbstractButton* button, bool plus, const QString& words)
{
    if (!button)
        return;
    const QString themeName = plus ? QStringLiteral("list-add") : QStringLiteral("list-remove");
    const QIcon themed = QIcon::fromTheme(themeName);
    button->setIcon(themed.isNull() ? drawnSign(plus, button->palette().color(QPalette::ButtonText)) : themed);
    button->setIconSize(QSize(16, 16));
    // With the text cleared the button shows only the icon; the words stay as tooltip and
    // accessible name so the button is still named.
    button->setText(QString());
    button->setToolTip(words);
    button->setAccessibleName(words);
}

} // namespace

double VEControls::contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 offset keeps the ratio finite for black: black on white gives 1.05 / 0.05 = 21, and
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor VEControls::secondaryTextColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor background = palette.color(QPalette::Active, QPalette::Window);
    // Halfway to the background, then back towards the text until it reads.
    for (int step = 10; step > 0; --step) {
        const QColor candidate = mix(text, background, step * 0.05);
        if (contrastRatio(candidate, background) >= kMinimumTextContrast)
            return candidate;
    }
    return text;
}

void VEControls::makeSecondaryText(QLabel* label)
{
    if (!label)
        return;
    // The label is enabled so the active or inactive group applies; only those two groups get the
    // new colour.
    label->setEnabled(true);
    QPalette palette = label->palette();
    const QColor color = secondaryTextColor(palette);
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    label->setPalette(palette);
}

void VEControls::makeAddButton(QAbstractButton* button)
{
    makeListButton(button, true, tr("Add"));
}

void VEControls::makeRemoveButton(QAbstractButton* button)
{
    makeListButton(button, false, tr("Remove"));
}

QRect VECenteredCheckBoxCell::checkBoxFrame(const QStyleOptionViewItem& option)
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton box;
    box.rect = option.rect;
    // The style's indicator rectangle for a button filling the cell gives the box's size; centring
    // it in the cell places it, and editorEvent hit-tests against this same frame.
    QRect frame = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    frame.moveCenter(option.rect.center());
    return frame;
}

void VECenteredCheckBoxCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The row's background and selection, without the box in its usual place.
    QStyleOptionViewItem background = opt;
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    background.text.clear();
    background.icon = QIcon();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    QStyleOptionViewItem box = opt;
    box.rect = checkBoxFrame(opt);
    // The state flags are cleared and set again from the model's check-state role, so the box
    // follows the model; partially checked draws as no-change.
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    box.state |= state == Qt::Checked ? QStyle::State_On
                 : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                 : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool VECenteredCheckBoxCell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    if (!model || !(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    // Only a left-button release or double click inside the box, or Space or Select, goes on; a
    // double click inside the box is consumed without changing the state.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !checkBoxFrame(option).contains(mouse->position().toPoint()))
            return false;
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
    } else {
        return false;
    }
    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    // Checked becomes unchecked; anything else, partially checked included, becomes checked.
    return model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
