// The shared look of the settings panes: secondary text that reads at 4.5:1,
// item names that begin at one x whatever their icons, check boxes centred in
// their column, and a colour well that dims with its option.
#include "widgets/ImageAndTextCell.h"
#include "widgets/VEColorWell.h"
#include "widgets/VEControls.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <gtest/gtest.h>

TEST(ControlsTest, SecondaryTextReadsOnLightAndDarkBackgrounds)
{
    // 21 is the top of the contrast-ratio scale (black on white), so this pins the scale of
    // contrastRatio and not just its order; the disabled-grey check below then shows how far short
    // of 4.5 the plain disabled look falls.
    EXPECT_NEAR(VEControls::contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    // The faint grey of a disabled label on the window grey reads at 1.6:1.
    EXPECT_LT(VEControls::contrastRatio(QColor(0xbe, 0xbe, 0xbe), QColor(0xef, 0xef, 0xef)), 1.7);
    struct Case {
        QColor text, window;
    };
    // The three cases are a light window, a dark window with light text and a mid-grey window with
    // dark text, so secondaryTextColor must reach kMinimumTextContrast whichever way the window
    // leans.
    for (const Case& c : {Case{Qt::black, QColor(0xef, 0xef, 0xef)}, Case{QColor(0xee, 0xee, 0xee), QColor(0x33, 0x33, 0x33)},
                          Case{QColor(0x20, 0x20, 0x20), QColor(0xb0, 0xb0, 0xb0)}}) {
        QPalette palette;
        palette.setColor(QPalette::WindowText, c.text);
        palette.setColor(QPalette::Window, c.window);
        const QColor secondary = VEControls::secondaryTextColor(palette);
        // The computed colour's name is streamed so that a failure shows which shade fell short.
        EXPECT_GE(VEControls::contrastRatio(secondary, c.window), VEControls::kMinimumTextContrast) << secondary.name().toStdString();
        // Still secondary where there is room for it: not the body text itself.
        if (VEControls::contrastRatio(c.text, c.window) > 9) {
            // Only where the body text clears 9:1 is there room for a distinct, fainter shade;
            // below that the secondary colour may equal the body text, so the inequality is not
            // asked for.
            EXPECT_NE(secondary, c.text);
        }
    }
    QLabel hint(QStringLiteral("Drag rows to reorder the strip."));
    // The label starts disabled so that the test proves makeSecondaryText enables it again; left
    // disabled it would draw in the faint disabled grey measured above.
    hint.setEnabled(false);
    VEControls::makeSecondaryText(&hint);
    EXPECT_TRUE(hint.isEnabled());
    // The ratio is read from the label's own palette, so makeSecondaryText must put its colour
    // there for this to pass.
    EXPECT_GE(VEControls::contrastRatio(hint.palette().color(QPalette::WindowText), hint.palette().color(QPalette::Window)),
              VEControls::kMinimumTextContrast);
}

TEST(ControlsTest, ListButtonsShowIconsInsteadOfSigns)
{
    QPushButton add(QStringLiteral("+"));
    QPushButton remove(QStringLiteral("-"));
    // The two helpers are expected to clear the sign text and set an icon; of the two, only the
    // remove button's tooltip is checked.
    VEControls::makeAddButton(&add);
    VEControls::makeRemoveButton(&remove);
    EXPECT_TRUE(add.text().isEmpty());
    EXPECT_TRUE(remove.text().isEmpty());
    EXPECT_FALSE(add.icon().isNull());
    EXPECT_FALSE(remove.icon().isNull());
    EXPECT_FALSE(remove.toolTip().isEmpty());
}

// Rows whose icons are 16, 22 and 8 points wide: each name begins at the same
// x, where the first row's does.
TEST(ControlsTest, NamesBeginAtOneXWhateverTheIconWidths)
{
    QStandardItemModel model;
    // Widths 16, 22 and 8 give an icon equal to, wider than and narrower than the 16-point image
    // size set on the cell below.
    for (const int width : {16, 22, 8}) {
        auto* row = new QStandardItem(QStringLiteral("Name"));
        QPixmap icon(width, 16);
        icon.fill(Qt::transparent);
        row->setData(icon, Qt::DecorationRole);
        model.appendRow(row);
    }
    QTableView table;
    table.setModel(&model);
    ImageAndTextCell cell;
    cell.setImageSize(QSize(16, 16));
    cell.setIconsShareOneColumn(true);
    QList<int> starts;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Each row is painted alone into a fresh white 200 by 22 image, so the first dark pixel
        // found belongs to that row's name.
        QImage image(200, 22, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(&table);
        option.rect = QRect(0, 0, 200, 22);
        option.state = QStyle::State_Enabled;
        option.widget = &table;
        cell.paint(&painter, option, model.index(row, 0));
        painter.end();
        int start = -1;
        // Columns are scanned left to right and the first x holding any pixel with grey below 128
        // is taken as the name's start; the icons are transparent and leave no dark pixels to be
        // mistaken for text.
        for (int x = 0; x < image.width() && start < 0; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    start = x;
                    break;
                }
        starts.append(start);
    }
    // A start of -1 would mean no dark pixel at all, and 0 would mean the name touches the cell's
    // edge with nothing before it.
    ASSERT_GT(starts.front(), 0);
    EXPECT_EQ(starts, QList<int>({starts.front(), starts.front(), starts.front()}));
}

TEST(ControlsTest, CheckBoxesAreCentredInTheirCells)
{
    QTableView table;
    // One cell is wide and at the origin, the other narrow, odd in width and offset in both axes,
    // so the centring must follow the rectangle's position as well as its size.
    for (const QRect& rect : {QRect(0, 0, 90, 22), QRect(40, 22, 31, 22)}) {
        QStyleOptionViewItem option;
        option.initFrom(&table);
        option.widget = &table;
        option.rect = rect;
        const QRect box = VECenteredCheckBoxCell::checkBoxFrame(option);
        EXPECT_FALSE(box.isEmpty());
        // One point of difference is allowed because integer rectangles of different widths cannot
        // always share an exact centre.
        EXPECT_LE(std::abs(box.center().x() - rect.center().x()), 1);
        EXPECT_TRUE(rect.contains(box));
    }
    // A click on the box toggles the model's check state.
    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem;
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    model.setItem(0, 0, item);
    VECenteredCheckBoxCell cell;
    QStyleOptionViewItem option;
    option.initFrom(&table);
    option.widget = &table;
    option.rect = QRect(0, 0, 90, 22);
    // The release lands at the centre of the same frame checkBoxFrame returns, so the hit test and
    // the box's placement must agree.
    const QPointF at = VECenteredCheckBoxCell::checkBoxFrame(option).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(cell.editorEvent(&release, &model, option, model.index(0, 0)));
    EXPECT_EQ(item->checkState(), Qt::Checked);
}

TEST(ControlsTest, ColourWellDimsWhenDisabled)
{
    VEColorWell well;
    well.resize(44, 22);
    well.setColor(QColor(0, 0, 255));
    // Pixel 22, 11 is the centre of the 44 by 22 well; rendering over white means any blending in
    // the dimmed swatch shows as a lighter colour.
    auto swatchCentre = [&well] {
        QImage image(well.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        well.render(&image);
        return image.pixelColor(22, 11);
    };
    const QColor bright = swatchCentre();
    well.setEnabled(false);
    const QColor dimmed = swatchCentre();
    EXPECT_EQ(bright, QColor(0, 0, 255));
    // Pure blue has red 0, so red above 100 shows the swatch was lightened, while blue staying
    // above red shows it still reads as blue.
    EXPECT_GT(dimmed.red(), 100);
    EXPECT_GT(dimmed.blue(), dimmed.red());
}
