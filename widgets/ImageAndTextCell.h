#pragma once

#include <QIcon>
#include <QRect>
#include <QStyledItemDelegate>

// A table cell that shows an icon before its text.
//
// In Qt's model/view terms the cell is a delegate: the text is the model's
// display role, the icon its decoration role (a QIcon, QPixmap or QImage), or,
// for a column whose rows all share one icon, the image set on the delegate.
// The icon sits in a strip at the left of the cell whose width is the icon's
// width rounded down to an even number plus 3 points; the text begins 4 points
// right of that strip, and field editing takes place right of the icon. With
// setIconsShareOneColumn every row's icon takes the room of the image size (a
// larger one is scaled down into it, a smaller one centred in it), so that the
// texts of all rows with an icon begin at one x.
class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ImageAndTextCell(QObject* parent = nullptr);

    // The icon used for rows whose model gives none (none by default).
    void setImage(const QIcon& image);
    QIcon image() const { return mImage; }

    // The icon's size is taken from this when the icon has several sizes.
    void setImageSize(const QSize& size) { mImageSize = size; }
    QSize imageSize() const { return mImageSize; }
    // Whether every row's icon takes the image size's room (off: its own).
    void setIconsShareOneColumn(bool share) { mIconsShareOneColumn = share; }
    bool iconsShareOneColumn() const { return mIconsShareOneColumn; }

    // Where the icon goes in a cell: x + 4, centred vertically; the null
    // rectangle without an icon (iconSize empty).
    static QRect imageFrameForCellFrame(const QRect& cell, const QSize& iconSize);
    // The width of the icon strip: the icon width rounded down to even, plus 3.
    static int imageStripWidth(int iconWidth);
    // Where the icon is drawn (the strip's x + 3, centred vertically).
    static QRect imageDrawFrameForCellFrame(const QRect& cell, const QSize& iconSize);
    // Where the text is drawn: the cell minus the icon strip, moved 4 points to
    // the right and made 4 points narrower (also without an icon).
    static QRect textFrameForCellFrame(const QRect& cell, const QSize& iconSize);
    // Where an editor goes: the cell minus icon width + 4 at its left side.
    static QRect editFrameForCellFrame(const QRect& cell, const QSize& iconSize);
    // The size of a cell for a text of textSize: 3 points wider, and the icon's
    // width wider again when there is one.
    static QSize cellSizeForTextSize(const QSize& textSize, const QSize& iconSize);

    // The icon a row shows and its size (empty without one).
    QIcon iconForIndex(const QModelIndex& index) const;
    QSize iconSizeForIndex(const QModelIndex& index) const;
    // The room the row's icon takes: its own size, or the image size when
    // icons share one column; empty without an icon.
    QSize iconSlotForIndex(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    QIcon mImage;
    QSize mImageSize{16, 16};
    bool mIconsShareOneColumn = false;
};
