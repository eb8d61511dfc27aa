/*
 * Checks the table-side widgets against their geometry rules and input handling:
 * ImageAndTextCell's frame functions and painting, VECustomTableView's delete keys, drag masks and
 * striping, and VEFileWell's single-file drops. Each test builds a model, a view or a cell by
 * hand, drives it with events sent through QApplication::sendEvent, then reads the result from the
 * model, from the rectangles the static helpers return or from pixels of a rendered image. The
 * striping test changes the fake platform's toolkit version and sets it back at its end, so later
 * tests in the process see the default again.
 */
#include "platform/fake/VEFakePlatform.h"
#include "widgets/ImageAndTextCell.h"
#include "widgets/VECustomTableView.h"
#include "widgets/VEFileWell.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStandardItemModel>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Fills the whole pixmap with one colour, so the paint tests can compare pixels exactly.
QPixmap solidPixmap(int w, int h, const QColor& color)
{
    QPixmap pixmap(w, h);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

TEST(ImageAndTextCellTest, GeometryForIconWidths)
{
    struct Case {
        QSize icon;
        int strip;      // width of the icon strip (0 without an icon)
        int textLeft;   // text's left edge, from the cell's left edge
        int extraWidth; // cell width beyond the text's width
    };
    // Without an icon text begins 4 in and the cell is 3 wider than its text; with one, textLeft
    // is always strip plus 4, e.g. 19 + 4 = 23 for a 16-point icon, and 17 + 4 = 21 for a 15-point
    // one.
    const Case cases[] = {
        {QSize(), 0, 4, 3},
        {QSize(16, 16), 19, 23, 19},
        {QSize(15, 15), 17, 21, 18},
        {QSize(32, 32), 35, 39, 35},
    };
    // The cell sits at 10, 20 so that each frame is checked against the cell's edges and not
    // against zero.
    const QRect cell(10, 20, 200, 18);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon.width());
        // imageStripWidth is checked only for real icons; the no-icon row relies on the other
        // functions taking an empty size as no strip.
        if (!c.icon.isEmpty()) {
            EXPECT_EQ(ImageAndTextCell::imageStripWidth(c.icon.width()), c.strip);
        }
        const QRect text = ImageAndTextCell::textFrameForCellFrame(cell, c.icon);
        EXPECT_EQ(text.left() - cell.left(), c.textLeft);
        // The text frame always reaches the cell's right edge; only its left edge moves with the
        // icon.
        EXPECT_EQ(text.right(), cell.right());
        EXPECT_EQ(ImageAndTextCell::cellSizeForTextSize(QSize(50, 14), c.icon), QSize(50 + c.extraWidth, 14));
        const QRect edit = ImageAndTextCell::editFrameForCellFrame(cell, c.icon);
        // The edit frame starts at icon width plus 4, e.g. 20 for a 16-point icon against 23 for
        // the text, so an editor opens a little left of where the text is drawn.
        EXPECT_EQ(edit.left() - cell.left(), c.icon.isEmpty() ? 0 : c.icon.width() + 4);
    }
    EXPECT_EQ(ImageAndTextCell::imageFrameForCellFrame(cell, QSize()), QRect());
    // For a 16 by 16 icon in the 18-high cell at 10, 20: x 14 is 4 in from the left edge, and y 21
    // leaves one point above and one below.
    EXPECT_EQ(ImageAndTextCell::imageFrameForCellFrame(cell, QSize(16, 16)), QRect(14, 21, 16, 16));
    // Centred vertically, the odd point going below.
    EXPECT_EQ(ImageAndTextCell::imageFrameForCellFrame(QRect(0, 0, 100, 19), QSize(16, 16)).y(), 2);
    // The draw frame is the layout frame moved one point left, 13 against 14, with the same y and
    // size.
    EXPECT_EQ(ImageAndTextCell::imageDrawFrameForCellFrame(cell, QSize(16, 16)), QRect(13, 21, 16, 16));
    EXPECT_EQ(ImageAndTextCell::imageDrawFrameForCellFrame(QRect(0, 0, 100, 19), QSize(16, 16)).y(), 2);
}

TEST(ImageAndTextCellTest, IconComesFromTheRowOrTheCell)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("With icon"));
    model.setData(model.index(0, 0), solidPixmap(16, 16, Qt::red), Qt::DecorationRole);
    model.setData(model.index(1, 0), QStringLiteral("Plain"));
    ImageAndTextCell cell;
    // A row's DecorationRole pixmap gives the icon size; a row without one gives an empty size.
    EXPECT_EQ(cell.iconSizeForIndex(model.index(0, 0)), QSize(16, 16));
    EXPECT_TRUE(cell.iconSizeForIndex(model.index(1, 0)).isEmpty());

    QStyleOptionViewItem option;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    const QSize plain = cell.sizeHint(option, model.index(1, 0));
    const int textWidth = option.fontMetrics.size(Qt::TextSingleLine, QStringLiteral("Plain")).width();
    // A row with no icon is its text width plus 3, the same extraWidth as the no-icon geometry
    // case.
    EXPECT_EQ(plain.width(), textWidth + 3);

    const QIcon shared(solidPixmap(15, 15, Qt::blue));
    cell.setImage(shared);
    EXPECT_EQ(cell.image().cacheKey(), shared.cacheKey());
    cell.setImage(shared);
    EXPECT_EQ(cell.image().cacheKey(), shared.cacheKey());
    // Once the cell holds an image, a row without its own icon takes its 15 by 15 size and the
    // size hint grows by 15.
    EXPECT_EQ(cell.iconSizeForIndex(model.index(1, 0)), QSize(15, 15));
    EXPECT_EQ(cell.sizeHint(option, model.index(1, 0)).width(), textWidth + 3 + 15);
}

TEST(ImageAndTextCellTest, PaintsTheIconInItsStripAndEditsRightOfIt)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Name"));
    model.setData(model.index(0, 0), solidPixmap(16, 16, QColor(255, 0, 0)), Qt::DecorationRole);
    ImageAndTextCell cell;

    QImage image(120, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 1, 120, 18);
    option.state = QStyle::State_Enabled;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    {
        QPainter painter(&image);
        cell.paint(&painter, option, model.index(0, 0));
    }
    // The cell spans y 1 to 18, so row 10 crosses the 16-high icon; x 3 and 18 are its outer red
    // columns, and x 2 and 19 just outside show the icon is neither shifted nor stretched.
    EXPECT_EQ(image.pixelColor(3, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(18, 10), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(2, 10), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(19, 10), QColor(255, 0, 0));

    QLineEdit editor;
    cell.updateEditorGeometry(&editor, option, model.index(0, 0));
    // The editor begins at 20, the 16-point icon plus 4, keeps the cell's y and height and so
    // spans the remaining 100 of 120 points.
    EXPECT_EQ(editor.geometry(), QRect(20, 1, 100, 18));
}

namespace {

class DeletingSource : public VETableViewDeleting {
public:
    // Only records the table and the rows it was handed, touching no model, so the test sees
    // exactly what the view passed.
    void tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows) override
    {
        mTable = table;
        mCalls.append(rows);
    }
    VECustomTableView* mTable = nullptr;
    QList<QList<int>> mCalls;
};

class DeletingModel : public QStandardItemModel, public VETableViewDeleting {
public:
    using QStandardItemModel::QStandardItemModel;
    void tableViewDeleteRows(VECustomTableView*, const QList<int>& rows) override
    {
        // Rows are removed from the highest index down so that each removal leaves the indices
        // still to be removed in place; this relies on rows arriving in ascending order, as the
        // first delete test shows.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            removeRow(*it);
    }
};

bool pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Backspace is sent with the DEL character as its text and other keys with none; the return
    // value says whether the view accepted the event.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, key == Qt::Key_Backspace ? QStringLiteral("\x7f") : QString());
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace

TEST(CustomTableViewTest, DeleteAndBackspaceAskTheDataSourceForTheSelectedRows)
{
    QStandardItemModel model(5, 2);
    VECustomTableView table;
    table.setModel(&model);
    DeletingSource source;
    table.setDataSource(&source);
    table.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(model.index(1, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Both keys must be accepted, so that the press does not travel on to a parent widget.
    EXPECT_TRUE(pressKey(&table, Qt::Key_Backspace));
    EXPECT_TRUE(pressKey(&table, Qt::Key_Delete));
    ASSERT_EQ(source.mCalls.size(), 2);
    // Row 3 was selected before row 1, yet the rows arrive sorted ascending.
    EXPECT_EQ(source.mCalls[0], (QList<int>{1, 3}));
    EXPECT_EQ(source.mCalls[1], (QList<int>{1, 3}));
    EXPECT_EQ(source.mTable, &table);

    // Other keys go to the table: the arrow moves the current row.
    table.setCurrentIndex(model.index(0, 0));
    pressKey(&table, Qt::Key_Down);
    EXPECT_EQ(table.currentIndex().row(), 1);
    // The Down key moved the current row but made no call to the data source.
    EXPECT_EQ(source.mCalls.size(), 2);

    // Nothing selected: the data source hears of it with no rows.
    table.clearSelection();
    pressKey(&table, Qt::Key_Delete);
    ASSERT_EQ(source.mCalls.size(), 3);
    // With no selection the data source is still called, with an empty list, leaving what to do to
    // it.
    EXPECT_TRUE(source.mCalls[2].isEmpty());
}

TEST(CustomTableViewTest, TheModelMayBeTheDataSourceAndWithoutOneTheKeyDoesNothing)
{
    // The model is its own data source; the view finds it without setDataSource being called.
    DeletingModel model(4, 1);
    for (int r = 0; r < 4; ++r)
        model.setData(model.index(r, 0), r);
    VECustomTableView table;
    table.setModel(&model);
    table.selectRow(2);
    pressKey(&table, Qt::Key_Backspace);
    ASSERT_EQ(model.rowCount(), 3);
    // Removing row 2 moves the row that held 3 up to index 2.
    EXPECT_EQ(model.data(model.index(2, 0)).toInt(), 3);

    QStandardItemModel plain(3, 1);
    VECustomTableView other;
    other.setModel(&plain);
    other.selectRow(1);
    // A plain model without VETableViewDeleting leaves the view with no data source.
    EXPECT_EQ(other.dataSource(), nullptr);
    // The key is taken (so no parent beeps) and nothing changes.
    EXPECT_TRUE(pressKey(&other, Qt::Key_Backspace));
    EXPECT_EQ(plain.rowCount(), 3);
}

TEST(CustomTableViewTest, DragsToOtherProgramsOnlyCopy)
{
    // Drags leaving the program offer only a copy; drags inside it also offer move and link.
    EXPECT_EQ(VECustomTableView::draggingSourceOperationMaskForLocal(false), Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(VECustomTableView::draggingSourceOperationMaskForLocal(true),
              Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

TEST(CustomTableViewTest, StripesTintOddRowsFromTheClipRectangle)
{
    // Row pitch 18: a clip starting in row 4 tints rows 5, 7, 9.
    const QList<QRectF> rects = VECustomTableView::stripeRectsInRect(QRectF(0, 4 * 18 + 5, 100, 100), 17, 1);
    // The clip starts at 77, inside row 4 (72 to 90), so the first odd row is 5 at 90; its 100
    // points reach 177, inside row 9, giving rows 5, 7 and 9.
    ASSERT_EQ(rects.size(), 3);
    EXPECT_EQ(rects[0], QRectF(0, 5 * 18, 100, 18));
    EXPECT_EQ(rects[1].y(), 7 * 18);
    EXPECT_EQ(rects[2].y(), 9 * 18);
    // From the top: rows 1, 3, ...; below the last row too.
    const QList<QRectF> top = VECustomTableView::stripeRectsInRect(QRectF(0, 0, 50, 90), 18, 0);
    // A 90-high clip from the top covers rows 0 to 4 at pitch 18, whose odd rows 1 and 3 begin at
    // 18 and 54.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].y(), 18);
    EXPECT_EQ(top[1].y(), 54);
    // A zero row height and spacing give no stripes at all.
    EXPECT_TRUE(VECustomTableView::stripeRectsInRect(QRectF(0, 0, 50, 90), 0, 0).isEmpty());
}

TEST(CustomTableViewTest, OldestGenerationStripesRowsAndSizesToThem)
{
    QStandardItemModel model(3, 2);
    QWidget holder;
    holder.resize(300, 300);
    VECustomTableView table(&holder);
    table.setModel(&model);
    table.verticalHeader()->hide();
    table.horizontalHeader()->hide();
    table.verticalHeader()->setDefaultSectionSize(18);
    table.setShowGrid(false);
    table.setGeometry(0, 0, 200, 200);

    // Set before the window is shown, so the resize that follows lays the table out under this
    // generation.
    fakePlatform().toolkit->mVersion = 600; // the oldest generation
    holder.show();
    table.setGeometry(0, 0, 210, 200);
    QApplication::processEvents();
    const int width = table.columnWidth(0) + table.columnWidth(1);
    // sizeForRows is the two columns' widths by three 18-point rows, and the viewport is sized to
    // exactly that.
    EXPECT_EQ(table.sizeForRows(), QSize(width, 3 * 18));
    EXPECT_EQ(table.viewport()->size(), QSize(width, 3 * 18));

    table.setGeometry(0, 0, 200, 200);
    QApplication::processEvents();
    const QImage shot = table.viewport()->grab().toImage();
    // y 27 lies in row 1, the first odd row, which is striped; y 9 in row 0 is not.
    EXPECT_EQ(shot.pixelColor(5, 18 + 9), VECustomTableView::stripeColor());
    EXPECT_NE(shot.pixelColor(5, 9), VECustomTableView::stripeColor());
    // Puts back the default version so that later tests see the current toolkit.
    fakePlatform().toolkit->mVersion = kVELinuxToolkitVersion;

    QStandardItemModel empty(0, 1);
    table.setModel(&empty);
    // An empty model sizes to nothing in both directions.
    EXPECT_EQ(table.sizeForRows(), QSize(0, 0));
}

namespace {

QMimeData* filesMimeData(const QStringList& paths)
{
    // The caller owns the returned data; the tests hold it in a unique_ptr.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

bool enter(VEFileWell& well, const QMimeData* data)
{
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &event);
    // An entry counts only if the well accepts the event and also chooses the copy action from
    // those offered.
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
}

bool drop(VEFileWell& well, const QMimeData* data)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &event);
    return event.isAccepted();
}

} // namespace

TEST(FileWellTest, AcceptsExactlyOneFile)
{
    VEFileWell well;
    int actions = 0;
    QObject::connect(&well, &VEFileWell::activated, [&actions] { ++actions; });
    EXPECT_TRUE(well.filePath().isEmpty());

    std::unique_ptr<QMimeData> two(filesMimeData({QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")}));
    // Two files are refused and leave no highlight.
    EXPECT_FALSE(enter(well, two.get()));
    EXPECT_FALSE(well.isHighlighted());

    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText(QStringLiteral("hello"));
    EXPECT_FALSE(enter(well, text.get()));
    EXPECT_FALSE(well.isHighlighted());
    // Plain text is refused on drop too, and activated is not emitted.
    EXPECT_FALSE(drop(well, text.get()));
    EXPECT_EQ(actions, 0);

    std::unique_ptr<QMimeData> one(filesMimeData({QStringLiteral("/tmp/one file.txt")}));
    EXPECT_TRUE(enter(well, one.get()));
    EXPECT_TRUE(well.isHighlighted());
    // Leaving removes the highlight set on entry.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&well, &leave);
    EXPECT_FALSE(well.isHighlighted());

    EXPECT_TRUE(enter(well, one.get()));
    EXPECT_TRUE(drop(well, one.get()));
    // A drop clears the highlight, stores the path and emits activated once.
    EXPECT_FALSE(well.isHighlighted());
    EXPECT_EQ(well.filePath(), QStringLiteral("/tmp/one file.txt"));
    EXPECT_EQ(actions, 1);

    // The well keeps the path, and never changes its own image.
    well.setPixmap(solidPixmap(8, 8, Qt::green));
    // The key taken before the second drop shows the drop replaced the path but not the pixmap set
    // by the caller.
    const qint64 before = well.pixmap().cacheKey();
    std::unique_ptr<QMimeData> other(filesMimeData({QStringLiteral("/tmp/second")}));
    EXPECT_TRUE(enter(well, other.get()));
    EXPECT_TRUE(drop(well, other.get()));
    EXPECT_EQ(well.filePath(), QStringLiteral("/tmp/second"));
    EXPECT_EQ(well.pixmap().cacheKey(), before);
    EXPECT_EQ(actions, 2);
}
