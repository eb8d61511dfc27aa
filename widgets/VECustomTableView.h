#pragma once

#include <QList>
#include <QRectF>
#include <QTableView>

class VECustomTableView;

// What a table's data source implements to let the delete key remove rows.
class VETableViewDeleting {
public:
    virtual ~VETableViewDeleting() = default;
    // rows: the selected row numbers, in ascending order (empty when nothing
    // is selected).
    virtual void tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows) = 0;
};

// A table view whose Delete and Backspace keys ask its data source to delete
// the selected rows, which offers every operation for drags inside this program
// and only a copy to other programs, and which, in the oldest toolkit
// generation, draws striped rows and column separator lines and sizes itself to
// its rows. In the newer generations the platform's own look applies.
//
// The data source is the object set with setDataSource, else the model when it
// implements VETableViewDeleting.
class VECustomTableView : public QTableView {
    Q_OBJECT
public:
    explicit VECustomTableView(QWidget* parent = nullptr);

    void setDataSource(VETableViewDeleting* dataSource) { mDataSource = dataSource; }
    VETableViewDeleting* dataSource() const;

    // The selected rows, ascending.
    QList<int> selectedRowNumbers() const;

    // All operations inside this program, copy only for other programs.
    static Qt::DropActions draggingSourceOperationMaskForLocal(bool isLocal);

    // The stripe rectangles for a clip rectangle (y down, row 0 at the top):
    // rows 1, 3, 5, ... are tinted, also below the last row.
    static QList<QRectF> stripeRectsInRect(const QRectF& clip, qreal rowHeight, qreal verticalSpacing);

    // The colours of the oldest generation's look.
    static QColor stripeColor();
    static QColor separatorColor();
    static QColor selectedSeparatorColor();

    // The size the table takes in the oldest generation: the union of the first
    // and the last row's rectangles; zero without rows.
    QSize sizeForRows() const;
    // Sizes the table to sizeForRows() (oldest generation only).
    void _sizeToRows();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isOldestGeneration() const;
    void _drawStripesInRect(QPainter& painter, const QRectF& clip) const;
    void _drawSeparators(QPainter& painter) const;

    VETableViewDeleting* mDataSource = nullptr;
};
