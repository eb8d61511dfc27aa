/*
 * Draws a model row's icon followed by its elided text inside an item-view cell, and sizes the
 * cell and places editors to match. The static frame functions hold all the geometry: paint,
 * sizeHint and updateEditorGeometry each ask iconSlotForIndex for the room the icon takes and pass
 * it to them, and an empty slot drops the icon strip. The icon comes from the decoration role, or
 * from the image set on the delegate when the role holds none. iconSizeForIndex gives the icon's
 * natural size, and iconSlotForIndex swaps in the shared image size when icons share one column.
 */
#include "widgets/ImageAndTextCell.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <cmath>

ImageAndTextCell::ImageAndTextCell(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void ImageAndTextCell::setImage(const QIcon& image)
{
    // Copies of one icon share a cache key, so setting the same icon again skips the assignment.
    if (image.cacheKey() == mImage.cacheKey())
        return;
    mImage = image;
}

int ImageAndTextCell::imageStripWidth(int iconWidth)
{
    // Integer division drops an odd pixel: icons 16 and 17 wide both give a strip 8 * 2 + 3 = 19
    // wide.
    return (iconWidth / 2) * 2 + 3;
}

QRect ImageAndTextCell::imageFrameForCellFrame(const QRect& cell, const QSize& iconSize)
{
    if (iconSize.isEmpty())
        return {};
    // The spare height is rounded up: in a 20-high cell a 15-high icon starts ceil(2.5) = 3 below
    // the top.
    const int y = cell.y() + int(std::ceil((cell.height() - iconSize.height()) * 0.5));
    return {cell.x() + 4, y, iconSize.width(), iconSize.height()};
}

QRect ImageAndTextCell::imageDrawFrameForCellFrame(const QRect& cell, const QSize& iconSize)
{
    if (iconSize.isEmpty())
        return {};
    // Top-left coordinates: the icon's top lies ceil((H - h) / 2) below the
    // cell's top, the same place the flipped rule puts the icon's bottom edge.
    const int y = cell.y() + int(std::ceil((cell.height() + iconSize.height()) * 0.5)) - iconSize.height();
    // Worked: with cell height 20 and icon height 15, ceil(35 / 2) = 18, minus 15 gives 3, the
    // same y as imageFrameForCellFrame; only x differs, 3 here against 4 there.
    return {cell.x() + 3, y, iconSize.width(), iconSize.height()};
}

QRect ImageAndTextCell::textFrameForCellFrame(const QRect& cell, const QSize& iconSize)
{
    QRect rest = cell;
    if (!iconSize.isEmpty())
        rest.setLeft(cell.left() + imageStripWidth(iconSize.width()));
    // The 4-point gap is added even without an icon. Example: a cell at x 0 and 100 wide with a
    // 16-wide icon gives text from 23 (19 + 4), 77 wide.
    rest.setLeft(rest.left() + 4);
    return rest;
}

QRect ImageAndTextCell::editFrameForCellFrame(const QRect& cell, const QSize& iconSize)
{
    QRect rest = cell;
    if (!iconSize.isEmpty())
        rest.setLeft(cell.left() + iconSize.width() + 4);
    return rest;
}

QSize ImageAndTextCell::cellSizeForTextSize(const QSize& textSize, const QSize& iconSize)
{
    QSize size = textSize;
    // The 3 points are added with or without an icon; the height stays the text's, and sizeHint
    // raises it to the icon's.
    size.rwidth() += 3;
    if (!iconSize.isEmpty())
        size.rwidth() += iconSize.width();
    return size;
}

QIcon ImageAndTextCell::iconForIndex(const QModelIndex& index) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    // Only a decoration stored as a QIcon, QPixmap or QImage counts; any other value, or none,
    // falls back to the delegate's image.
    if (decoration.canConvert<QIcon>() && decoration.userType() == QMetaType::QIcon)
        return decoration.value<QIcon>();
    if (decoration.userType() == QMetaType::QPixmap)
        return QIcon(decoration.value<QPixmap>());
    if (decoration.userType() == QMetaType::QImage)
        return QIcon(QPixmap::fromImage(decoration.value<QImage>()));
    return mImage;
}

QSize ImageAndTextCell::iconSizeForIndex(const QModelIndex& index) const
{
    const QIcon icon = iconForIndex(index);
    if (icon.isNull())
        return {};
    const QVariant decoration = index.data(Qt::DecorationRole);
    // Pixmaps and images give their size divided by their device pixel ratio, so a 32×32 image at
    // ratio 2 takes 16×16.
    if (decoration.userType() == QMetaType::QPixmap)
        return decoration.value<QPixmap>().deviceIndependentSize().toSize();
    if (decoration.userType() == QMetaType::QImage)
        return decoration.value<QImage>().deviceIndependentSize().toSize();
    // A QIcon is measured against the image size, which actualSize does not exceed; an empty
    // answer falls back to the image size itself.
    const QSize actual = icon.actualSize(mImageSize);
    return actual.isEmpty() ? mImageSize : actual;
}

QSize ImageAndTextCell::iconSlotForIndex(const QModelIndex& index) const
{
    const QSize size = iconSizeForIndex(index);
    // The shared slot applies only to rows with an icon and only when the image size is not empty,
    // so rows without an icon keep an empty slot.
    if (size.isEmpty() || mImageSize.isEmpty() || !mIconsShareOneColumn)
        return size;
    return mImageSize;
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QSize iconSize = iconSlotForIndex(index);
    const QIcon icon = iconForIndex(index);

    // The background and selection across the whole cell, without text or icon.
    QStyleOptionViewItem background = opt;
    // With text, icon and their feature flags cleared, the style draws only the background and
    // selection, so the icon and text are not also drawn in the style's own places.
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~QStyleOptionViewItem::HasDecoration;
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    if (!iconSize.isEmpty()) {
        const QRect slot = imageDrawFrameForCellFrame(opt.rect, iconSize);
        const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (opt.state & QStyle::State_Selected) ? QIcon::Selected
                                                                        : QIcon::Normal;
        // The icon at its own size when it fits the slot, else scaled down
        // into it; centred either way.
        const QSize own = iconSizeForIndex(index).scaled(slot.size().boundedTo(iconSizeForIndex(index)),
                                                         Qt::KeepAspectRatio);
        // Example: a 32×32 icon in a 16×16 shared slot is scaled to 16×16; a 12×12 icon stays
        // 12×12, 2 points in from each side.
        QRect frame(QPoint(), own);
        frame.moveCenter(slot.center());
        icon.paint(painter, frame, Qt::AlignCenter, mode);
    }

    const QRect textFrame = textFrameForCellFrame(opt.rect, iconSize);
    // Disabled wins, then active against inactive window; selected rows take the highlighted-text
    // colour.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    const QString text = opt.fontMetrics.elidedText(opt.text, opt.textElideMode, textFrame.width());
    // Only the horizontal part of the display alignment is kept; the text is always centred
    // vertically.
    painter->drawText(textFrame, int(opt.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, text);
    painter->restore();
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QSize textSize = opt.fontMetrics.size(Qt::TextSingleLine, opt.text);
    QSize size = cellSizeForTextSize(textSize, iconSlotForIndex(index));
    // The height is the larger of text and slot, so a 22-high shared slot raises a 16-high line to
    // 22.
    size.setHeight(std::max(size.height(), iconSlotForIndex(index).height()));
    return size;
}

void ImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    editor->setGeometry(editFrameForCellFrame(option.rect, iconSlotForIndex(index)));
}
