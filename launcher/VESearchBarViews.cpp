/*
 * Turns key presses in the search field and its result list into calls on the quick launcher's
 * menu item, and draws the field's magnifier, the result rows with their matched letters in bold,
 * and the rounded white pane that frames the list. The field keeps the keyboard: Up, Down and
 * Escape go to the item's handleSpecialKeyDown, Return and Enter go to its doAction, and Tab or
 * Shift+Tab are replayed as Down or Up. The list sends only Return, Enter and Escape to the item
 * and keeps the other keys for moving its selection. Neither view sends anything while its item
 * pointer is unset.
 */
#include "launcher/VESearchBarViews.h"

#include "launcher/VESearchBarMenuItem.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QKeyEvent>

namespace {

bool isSpecialKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_Escape;
}

bool isReturnKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---- Field editor and result list --------------------------------------------------

VESearchBarTextView::VESearchBarTextView(QWidget* parent) : QLineEdit(parent) {}

// Special keys are checked before Return, and both only when a helper is set; without one every
// key, Up and Escape included, reaches QLineEdit.
void VESearchBarTextView::keyDown(QKeyEvent* event)
{
    if (mHelper && isSpecialKey(event)) {
        mHelper->handleSpecialKeyDown(event);
        return;
    }
    if (mHelper && isReturnKey(event)) {
        mHelper->doAction();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void VESearchBarTextView::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // A lens and its handle, in the grey of the placeholder.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon's box is at most 6.5 points square and shrinks on short fields: at a height of 22
    // it is min(16, 6.5) = 6.5, at a height of 10 it is 4, and it is centred vertically 5.5 points
    // from the left edge.
    const qreal side = std::min<qreal>(height() - 6, 6.5);
    const QRectF box(5.5, (height() - side) / 2, side, side);
    // The ring takes 68% of the box (4.42 for a 6.5 box), and the handle runs from 85% of the
    // ring's size to the box's bottom-right corner.
    const qreal lens = side * 0.68;
    painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(box.left(), box.top(), lens, lens));
    painter.drawLine(QPointF(box.left() + lens * 0.85, box.top() + lens * 0.85), box.bottomRight());
}

void VESearchBarTextView::keyPressEvent(QKeyEvent* event)
{
    keyDown(event);
}

bool VESearchBarTextView::focusNextPrevChild(bool next)
{
    // The keyboard stays in the field; Tab moves through the results as Down
    // does (Shift+Tab as Up).
    if (mHelper && mHelper->isResultsWindowVisible()) {
        // A synthetic key press without modifiers, so that the item moves the selection exactly as
        // for a real Down or Up.
        QKeyEvent move(QEvent::KeyPress, next ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        mHelper->handleSpecialKeyDown(&move);
    }
    // True whether or not the results are shown, so Tab never moves focus to another widget.
    return true;
}

VESearchBarTableView::VESearchBarTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setFocusPolicy(Qt::NoFocus);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The minimum is set as well, so that a style minimum larger than kRowHeight cannot raise the
    // fixed row height.
    verticalHeader()->setMinimumSectionSize(static_cast<int>(VESearchBarMenuItem::kRowHeight));
    verticalHeader()->setDefaultSectionSize(static_cast<int>(VESearchBarMenuItem::kRowHeight));
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    // The selected row keeps the strong selection colour with white text while
    // the keyboard belongs to the search field, not to this list.
    QPalette colours = palette();
    const QColor strong = colours.color(QPalette::Active, QPalette::Highlight);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, strong);
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
        colours.setColor(group, QPalette::Base, Qt::white);
        colours.setColor(group, QPalette::Text, Qt::black);
    }
    setPalette(colours);
}

void VESearchBarTableView::keyDown(QKeyEvent* event)
{
    // Up and Down are not forwarded here; they fall through to QTableView and move the selection.
    if (mTarget && isReturnKey(event)) {
        mTarget->doAction();
        return;
    }
    if (mTarget && event->key() == Qt::Key_Escape) {
        mTarget->handleSpecialKeyDown(event);
        return;
    }
    QTableView::keyPressEvent(event);
}

void VESearchBarTableView::keyPressEvent(QKeyEvent* event)
{
    keyDown(event);
}

// ---- Result rows and pane -------------------------------------------------------

void VESearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows without match ranges are drawn entirely by the standard delegate.
    const QVariant ranges = index.data(VESearchBarMenuItem::kMatchedRangesRole);
    if (!ranges.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QString text = item.text;
    // The style draws the background, selection and icon with the text removed; the text is then
    // laid out separately so that parts of it can be bold.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    const QFontMetrics metrics(item.font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, textRect.width());
    QTextLayout layout(shown, item.font);
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Ranges count from the start of the elided text and are cut to fit it: with 10 characters
    // shown, (8, 5) becomes (8, 2) and (12, 3) is dropped.
    for (const auto& [start, length] : ranges.value<QList<QPair<int, int>>>()) {
        if (start < shown.size())
            formats.append({start, std::min<int>(length, int(shown.size()) - start), bold});
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    painter->save();
    const bool selected = item.state & QStyle::State_Selected;
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The single line is centred vertically in the text rectangle, and the clip keeps it from
    // drawing beyond that rectangle.
    const qreal y = textRect.top() + (textRect.height() - line.height()) / 2;
    painter->setClipRect(textRect);
    layout.draw(painter, QPointF(textRect.left(), y));
    painter->restore();
}

VESearchResultsPane::VESearchResultsPane(QWidget* list)
{
    // A translucent background leaves the area outside the rounded outline see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The inset keeps the list's square corners inside the rounded rim.
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->addWidget(list);
}

QPainterPath VESearchResultsPane::outline() const
{
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel pen on pixel centres inside the widget, so the rim is
    // crisp and not clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    return path;
}

void VESearchResultsPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x9a, 0xa3, 0xae), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(outline());
}
