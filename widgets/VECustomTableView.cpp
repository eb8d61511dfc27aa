/*
 * Implements a row-selecting table view that sends Delete and Backspace to a data source and runs
 * drags itself. When the installed toolkit reports the oldest generation, it also paints stripes
 * and separator lines and sizes itself to its rows. Key handling, drag cleanup and the selected
 * separators all rely on selectedRowNumbers, which turns the per-cell selection into unique sorted
 * rows. paintEvent draws stripes before the base paint and separators after it, so stripes lie
 * under the cells and lines over them. resizeEvent queues _sizeToRows, which compares sizeForRows
 * with the viewport.
 */
#include "widgets/VECustomTableView.h"

#include "platform/VEToolkit.h"

#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>

VECustomTableView::VECustomTableView(QWidget* parent)
    : QTableView(parent)
{
    // Clicks select whole rows, which are what the delete key and drag removal act on.
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

VETableViewDeleting* VECustomTableView::dataSource() const
{
    // A source set explicitly wins over the model; the dynamic_cast yields null when the model
    // does not implement VETableViewDeleting.
    if (mDataSource)
        return mDataSource;
    return dynamic_cast<VETableViewDeleting*>(model());
}

QList<int> VECustomTableView::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // selectedIndexes holds one index per selected cell, so a row of three columns appears three
    // times; contains keeps each row once.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    // Ascending order, as tableViewDeleteRows promises; selected cells in rows 5, 2, 5 give [2,
    // 5].
    std::sort(rows.begin(), rows.end());
    return rows;
}

void VECustomTableView::keyPressEvent(QKeyEvent* event)
{
    // Backspace (character 127) and Delete both remove the selected rows.
    const bool isDeleteKey = (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
                             && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // While a cell editor is open the keys edit its text instead; keys held with Ctrl, Alt or Meta
    // also go to the base class.
    if (!isDeleteKey || state() == QAbstractItemView::EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Without a data source that deletes, the key does nothing (and never
    // reaches a parent that might beep).
    event->accept();
    // The data source decides what an empty selection means (a pane beeps).
    if (VETableViewDeleting* source = dataSource())
        source->tableViewDeleteRows(this, selectedRowNumbers());
}

Qt::DropActions VECustomTableView::draggingSourceOperationMaskForLocal(bool isLocal)
{
    return isLocal ? (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) : Qt::DropActions(Qt::CopyAction);
}

void VECustomTableView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model())
        return;
    QMimeData* mime = model()->mimeData(indexes);
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropActions offered = supportedActions & draggingSourceOperationMaskForLocal(true);
    Qt::DropAction defaultAction = defaultDropAction();
    // When the view's default action is not offered, Move is preferred, else Copy; offered
    // Copy|Link with default Move gives Copy.
    if (defaultAction == Qt::IgnoreAction || !(offered & defaultAction))
        defaultAction = (offered & Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;
    const Qt::DropAction done = drag->exec(offered, defaultAction);
    // A drop in another program has no target here and may only copy, whatever
    // that program answered: the rows stay. A move inside this program removes
    // the dragged rows, unless the view moves them itself.
    const bool local = drag->target() != nullptr;
    if (done != Qt::MoveAction || !local || dragDropMode() == QAbstractItemView::InternalMove)
        return;
    QList<int> rows = selectedRowNumbers();
    // Rows are removed from the highest down, so each removal leaves the lower row numbers still
    // pointing at the right rows.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        model()->removeRow(row, rootIndex());
}

QList<QRectF> VECustomTableView::stripeRectsInRect(const QRectF& clip, qreal rowHeight, qreal verticalSpacing)
{
    QList<QRectF> rects;
    const qreal pitch = rowHeight + verticalSpacing;
    if (pitch <= 0 || clip.isEmpty())
        return rects;
    // n is the row holding the clip's top; an even row is bumped to the next odd one, since only
    // odd rows are tinted. With pitch 20 and clip y 45: floor(2.25) is 2, so n is 3 and stripes
    // start at 60, then 100 and 140 while above the clip's bottom. An odd n starts above the clip
    // so a partly visible row is still tinted.
    long long n = static_cast<long long>(std::floor(clip.y() / pitch));
    if (n % 2 == 0)
        ++n;
    for (qreal y = qreal(n) * pitch; y < clip.y() + clip.height(); y += 2 * pitch)
        rects.append(QRectF(clip.x(), y, clip.width(), pitch));
    return rects;
}

QColor VECustomTableView::stripeColor() { return QColor(237, 243, 254); }
QColor VECustomTableView::separatorColor() { return QColor(195, 195, 195); }
QColor VECustomTableView::selectedSeparatorColor() { return QColor(52, 109, 190); }

bool VECustomTableView::isOldestGeneration() const
{
    // Without an installed toolkit the oldest-generation drawing and sizing stay off.
    return VEToolkit::isInstalled() && VEToolkit::shared().generation() == VEToolkitGeneration::Oldest;
}

QSize VECustomTableView::sizeForRows() const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows <= 0)
        return {0, 0};
    int width = 0;
    const int columns = model()->columnCount(rootIndex());
    for (int c = 0; c < columns; ++c)
        width += columnWidth(c);
    // Adding verticalOffset turns both viewport positions into content positions, so the height
    // does not depend on scrolling; rows at 0 and 40, the last 20 high, give height 60.
    const int top = rowViewportPosition(0) + verticalOffset();
    const int bottom = rowViewportPosition(rows - 1) + verticalOffset() + rowHeight(rows - 1);
    return {width, bottom - top};
}

void VECustomTableView::_drawStripesInRect(QPainter& painter, const QRectF& clip) const
{
    // Stripes use the header's default section size, not each row's own height.
    const qreal rowHeightValue = verticalHeader()->defaultSectionSize();
    // Stripes are laid out in content coordinates, then moved into the viewport.
    const QRectF content = clip.translated(0, verticalOffset());
    for (const QRectF& r : stripeRectsInRect(content, rowHeightValue, 0))
        painter.fillRect(r.translated(0, -verticalOffset()), stripeColor());
}

void VECustomTableView::_drawSeparators(QPainter& painter) const
{
    if (!model())
        return;
    const int columns = model()->columnCount(rootIndex());
    const qreal height = viewport()->height();
    QPen pen(separatorColor());
    pen.setWidthF(1);
    painter.setPen(pen);
    for (int i = 1; i < columns; ++i) {
        // Lines sit half a pixel left of each column's left edge; column 0 gets none.
        const qreal x = columnViewportPosition(i) - 0.5;
        painter.drawLine(QPointF(x, 0), QPointF(x, height));
    }
    if (columns > 0) {
        const qreal right = columnViewportPosition(columns - 1) + columnWidth(columns - 1);
        // The right edge line is skipped when the last column ends exactly at the viewport's
        // width.
        if (int(right) != viewport()->width())
            painter.drawLine(QPointF(right - 0.5, 0), QPointF(right - 0.5, height));
    }
    // Only in the focused table of the active window are the separators over selected rows
    // recoloured; they stop one pixel above the row's bottom.
    if (isActiveWindow() && hasFocus()) {
        pen.setColor(selectedSeparatorColor());
        painter.setPen(pen);
        for (int row : selectedRowNumbers()) {
            const qreal top = rowViewportPosition(row);
            const qreal bottom = top + rowHeight(row);
            for (int i = 1; i < columns; ++i) {
                const qreal x = columnViewportPosition(i) - 0.5;
                painter.drawLine(QPointF(x, top), QPointF(x, bottom - 1));
            }
        }
    }
}

void VECustomTableView::paintEvent(QPaintEvent* event)
{
    if (!isOldestGeneration()) {
        QTableView::paintEvent(event);
        return;
    }
    {
        // This painter is destroyed before the base paint because a widget takes one active
        // painter at a time; the stripes then lie under the cells the base class draws.
        QPainter painter(viewport());
        _drawStripesInRect(painter, event->rect());
    }
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    _drawSeparators(painter);
}

void VECustomTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // In the oldest generation the table takes the size of its rows instead of
    // its container's (a table in a layout keeps the layout's size). Done after
    // the resize, when the viewport has its final geometry.
    if (isOldestGeneration() && model() && parentWidget() && !parentWidget()->layout())
        QMetaObject::invokeMethod(this, &VECustomTableView::_sizeToRows, Qt::QueuedConnection);
}

void VECustomTableView::_sizeToRows()
{
    if (!isOldestGeneration() || !model())
        return;
    const QSize rows = sizeForRows();
    // The difference between widget and viewport sizes is added back so the viewport gets the
    // rows' size; the inequality check stops the resize from queuing another round once the sizes
    // match.
    if (rows != viewport()->size())
        resize(rows + (size() - viewport()->size()));
}
