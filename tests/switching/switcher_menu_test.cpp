// The switcher's menu: one row per application with its windows beneath it,
// rows that follow applications and windows going away, large icons and long
// menus.
#include "switching/VEApplicationSwitcherMenuItem.h"
#include "tests/switching/switching_test_support.h"

#include "platform/fake/VEFakeIconTheme.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VEIconManager.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <set>
#include <algorithm>
#include <cstdlib>

namespace {

using Switcher = VEApplicationSwitcherMenuItem;

VEPlistDictionary settings(bool largeIcons = false)
{
    VEPlistDictionary d;
    d[QStringLiteral("ClassName")] = QStringLiteral("VEApplicationSwitcherMenuItem");
    d[QStringLiteral("ShowAutoHideOption")] = true;
    d[QStringLiteral("LargeIcons")] = largeIcons;
    return d;
}

// The rows of the applications and their windows: titles (window rows begin
// with a space), a leading "*" when checked.
QStringList rows(const QMenu* menu)
{
    QStringList list;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator() || !action->property(Switcher::kApplicationProperty).isValid())
            continue;
        QString text = action->text();
        text.replace(QChar(0x2003), QLatin1Char(' '));
        list << (action->isChecked() ? QStringLiteral("*") : QString()) + text;
    }
    return list;
}

QAction* rowTitled(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text().trimmed() == title || action->text() == QChar(0x2003) + title)
            return action;
    }
    return nullptr;
}

class SwitcherMenuTest : public SwitchingTest {};

} // namespace

TEST_F(SwitcherMenuTest, AnApplicationWithSeveralWindowsListsThemBeneathItsRow)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    // The backend lists windows the most recently used first; the second has the focus.
    mProcesses->setWindows(terminal, {QStringLiteral("build"), QStringLiteral("mail"), QStringLiteral("")}, 1);
    mProcesses->setWindows(logo, {QStringLiteral("xlogo")});
    activate(terminal);
    const VEPlistDictionary d = settings();
    Switcher item(&d);
    item.updateApplicationList();
    ASSERT_TRUE(item.menu());
    // One row for the terminal however many windows it has; a window without
    // a title goes by its application's name; a single window is no extra row.
    EXPECT_EQ(rows(item.menu()), (QStringList{QStringLiteral("*XTerm"), QStringLiteral(" build"),
                                              QStringLiteral("* mail"), QStringLiteral(" XTerm"),
                                              QStringLiteral("xlogo")}));

    // Choosing a window brings it to the front, above the others.
    QAction* build = rowTitled(item.menu(), QStringLiteral("build"));
    ASSERT_TRUE(build);
    build->trigger();
    ASSERT_EQ(mProcesses->mFrontWindowRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mFrontWindowRequests.front().first, terminal);
    EXPECT_EQ(mProcesses->mFrontWindowRequests.front().second, mProcesses->process(terminal)->windows.front().identifier);
    // Choosing the application raises it whole.
    rowTitled(item.menu(), QStringLiteral("xlogo"))->trigger();
    EXPECT_EQ(mProcesses->mFrontRequests.back(), logo);
}

TEST_F(SwitcherMenuTest, RowsOfApplicationsAndWindowsThatGoAwayLeaveTheOpenMenu)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    const auto clock = mProcesses->addApplication(kClock, QStringLiteral("xclock"));
    mProcesses->setWindows(terminal, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    activate(logo);
    const VEPlistDictionary d = settings();
    Switcher item(&d);
    item.updateApplicationList();
    item.menu()->popup(QPoint(10, 30));
    ASSERT_TRUE(item.menu()->isVisible());

    // A window closes: its row goes, the others stay.
    auto& windows = mProcesses->process(terminal)->windows;
    windows.erase(windows.begin() + 1);
    mProcesses->notifyChanged();
    EXPECT_EQ(rows(item.menu()), (QStringList{QStringLiteral("XTerm"), QStringLiteral(" one"), QStringLiteral(" three"),
                                              QStringLiteral("*xlogo"), QStringLiteral("xclock")}));
    // An application quits: its row and its windows' rows go.
    mProcesses->removeApplication(terminal);
    mProcesses->removeApplication(clock);
    mProcesses->notifyChanged();
    EXPECT_EQ(rows(item.menu()), QStringList{QStringLiteral("*xlogo")});
    item.menu()->close();
}

TEST_F(SwitcherMenuTest, LargeIconsAre32PixelsAndLeaveTheCheckBoxesAsTheyAre)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    activate(terminal);
    // The extent of the icon of the xlogo row, and of the check box of
    // "Auto-Hide Others", as drawn.
    struct Drawn {
        int iconSide = 0;
        QSize checkBox;
    };
    auto draw = [&](bool large) {
        const VEPlistDictionary d = settings(large);
        Switcher item(&d);
        item.updateApplicationList();
        QMenu* menu = item.menu();
        menu->ensurePolished();
        menu->popup(QPoint(10, 30));
        const QImage image = menu->grab().toImage();
        menu->close();
        Drawn drawn;
        // The icon: the pixels of its colour across the middle of its row.
        const QRect logoRow = menu->actionGeometry(rowTitled(menu, QStringLiteral("xlogo")));
        const QRect checkRow = menu->actionGeometry(rowTitled(menu, QStringLiteral("Auto-Hide Others")));
        const QColor background = image.pixelColor(logoRow.right() - 10, logoRow.center().y());
        // (past the menu's frame)
        int x0 = logoRow.left() + 2;
        while (x0 < logoRow.right() && image.pixelColor(x0, logoRow.center().y()) == background)
            ++x0;
        const QColor iconColour = image.pixelColor(x0 + 3, logoRow.center().y());
        for (int x = logoRow.left(); x < logoRow.right(); ++x)
            drawn.iconSide += image.pixelColor(x, logoRow.center().y()) == iconColour ? 1 : 0;
        // The check box: the first block of columns that differ from the
        // background in its row.
        const QColor rowBackground = image.pixelColor(checkRow.right() - 10, checkRow.center().y());
        QRect box;
        for (int x = checkRow.left() + 2; x < checkRow.right(); ++x) {
            QRect column;
            for (int y = checkRow.top() + 1; y < checkRow.bottom(); ++y) {
                if (image.pixelColor(x, y) != rowBackground)
                    column |= QRect(x, y, 1, 1);
            }
            if (column.isEmpty() && !box.isEmpty())
                break;
            box |= column;
        }
        drawn.checkBox = box.size();
        return drawn;
    };
    const Drawn small = draw(false);
    const Drawn large = draw(true);
    EXPECT_EQ(small.iconSide, 16);
    EXPECT_EQ(large.iconSide, 32);
    // The check box keeps its size and stays square.
    EXPECT_FALSE(small.checkBox.isEmpty());
    EXPECT_EQ(large.checkBox, small.checkBox);
    EXPECT_EQ(large.checkBox.width(), large.checkBox.height());
}

TEST_F(SwitcherMenuTest, ALongMenuIsOneColumnThatScrolls)
{
    for (int i = 0; i < 42; ++i)
        mProcesses->addApplication(QStringLiteral("/apps/app%1.desktop").arg(i), QStringLiteral("Application %1").arg(i));
    activate(mProcesses->mProcesses.front().application.handle);
    VEPlistDictionary d = settings();
    d[QStringLiteral("ShowHideOptions")] = true;
    QWidget strip;
    strip.setGeometry(0, 0, 300, 22);
    auto* item = new Switcher(&d);
    item->setParent(&strip);
    item->setFrameOrigin(VEPoint{0, 0});
    strip.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A click opens the menu below the item: looked at while it is up.
    std::set<int> columns;
    QRect frame;
    int entries = 0;
    QTimer::singleShot(0, [&] {
        QMenu* menu = item->menu();
        ASSERT_TRUE(menu && menu->isVisible());
        for (QAction* action : menu->actions()) {
            if (action->isVisible()) {
                columns.insert(menu->actionGeometry(action).x());
                ++entries;
            }
        }
        frame = menu->geometry();
        menu->close();
    });
    item->mouseDown(nullptr);
    ASSERT_GT(entries, 42);
    // Taller than the screen: still one column, below the item, on the screen.
    ASSERT_GT(entries * item->menu()->actionGeometry(item->menu()->actions().last()).height(), screen.height());
    EXPECT_EQ(columns.size(), 1u);
    EXPECT_GE(frame.top(), item->mapToGlobal(QPoint(0, item->height())).y() - 2);
    EXPECT_LE(frame.bottom(), screen.bottom());
}

namespace {

QImage squareOf(int side, const QColor& colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The colour in the middle of a row's icon, as the row carries it.
QColor iconColour(const QAction* action, int side)
{
    const QImage image = action->icon().pixmap(QSize(side, side)).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// An application with a desktop entry shows the entry's icon; one without
// shows the icon its windows carry, the image nearest to the size shown
// (the larger of two as near), which follows a change of it; one with
// neither shows the generic icon.
TEST_F(SwitcherMenuTest, RowsShowTheEntryIconElseTheWindowIconNearestInSizeElseTheGenericOne)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    mProcesses->addApplication(kClock, QStringLiteral("xclock"));
    mProcesses->process(terminal)->windowIcons = {squareOf(16, Qt::yellow)};
    mProcesses->process(logo)->windowIcons = {squareOf(16, Qt::red), squareOf(48, Qt::blue), squareOf(128, Qt::green)};
    activate(logo);
    const struct {
        bool large;
        QColor logo;
    } cases[] = {{false, Qt::red}, {true, Qt::blue}};
    for (const auto& c : cases) {
        const VEPlistDictionary d = settings(c.large);
        Switcher item(&d);
        item.updateApplicationList();
        const int side = c.large ? 32 : 16;
        EXPECT_EQ(iconColour(rowTitled(item.menu(), QStringLiteral("xlogo")), side), c.logo) << c.large;
        // The entry names an icon of its own: the window's is not taken.
        const QColor entry = iconColour(rowTitled(item.menu(), QStringLiteral("XTerm")), side);
        EXPECT_NE(entry, QColor(Qt::yellow));
        EXPECT_TRUE(entry.isValid());
        // Neither: the generic icon of its path, as before.
        const QPixmap generic = VEIconManager::sharedIconManager().iconForFileSmall(kClock, !c.large);
        const QImage clockIcon = rowTitled(item.menu(), QStringLiteral("xclock"))->icon().pixmap(QSize(side, side)).toImage();
        EXPECT_EQ(clockIcon.isNull(), generic.isNull());
        if (!generic.isNull()) {
            EXPECT_EQ(clockIcon.pixelColor(side / 2, side / 2), generic.toImage().pixelColor(side / 2, side / 2));
        }
    }
    // A window that changes its icon changes the open menu's row.
    const VEPlistDictionary d = settings();
    Switcher item(&d);
    item.updateApplicationList();
    item.menu()->popup(QPoint(10, 30));
    mProcesses->process(logo)->windowIcons = {squareOf(16, Qt::magenta)};
    mProcesses->notifyChanged();
    EXPECT_EQ(iconColour(rowTitled(item.menu(), QStringLiteral("xlogo")), 16), QColor(Qt::magenta));
    item.menu()->close();
}

namespace {

// Whether any pixel of the area is far from the colour.
bool differsFrom(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                    std::abs(p.blue() - colour.blue()) > 60)
                return true;
        }
    return false;
}

// The darkest lightness in the area.
int darkest(const QImage& image, const QRect& area)
{
    int value = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            value = std::min(value, image.pixelColor(x, y).lightness());
    return value;
}

} // namespace

// The front application's check mark stands in a column of its own, left of
// the icons, and the icon is drawn whole beside it; with hidden applications
// dimmed, their names are dimmed as well as their icons.
TEST_F(SwitcherMenuTest, TheCheckMarkHasAColumnOfItsOwnAndHiddenApplicationsHaveDimNames)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"), false);
    mProcesses->process(terminal)->windowIcons = {};
    mProcesses->process(logo)->windowIcons = {squareOf(16, Qt::red)};
    const auto clock = mProcesses->addApplication(kClock, QStringLiteral("xclock"));
    mProcesses->process(clock)->windowIcons = {squareOf(16, Qt::red)};
    activate(clock);
    VEPlistDictionary d = settings();
    d[QStringLiteral("DimHiddenApps")] = true;
    Switcher item(&d);
    item.updateApplicationList();
    QMenu* menu = item.menu();
    menu->ensurePolished();
    menu->popup(QPoint(10, 30));
    const QImage image = menu->grab().toImage();
    menu->close();
    const QRect front = menu->actionGeometry(rowTitled(menu, QStringLiteral("xclock")));
    const QRect hidden = menu->actionGeometry(rowTitled(menu, QStringLiteral("xlogo")));
    const QRect other = menu->actionGeometry(rowTitled(menu, QStringLiteral("XTerm")));
    const QColor background = image.pixelColor(front.right() - 4, front.center().y());
    // The icon: its red columns in the middle of the row.
    auto redColumns = [&](const QRect& row, qreal minimumRed) {
        int first = -1, count = 0;
        for (int x = row.left(); x < row.right(); ++x) {
            const QColor p = image.pixelColor(x, row.center().y());
            if (p.redF() > minimumRed && p.greenF() < 0.6 && p.blueF() < 0.6) {
                first = first < 0 ? x : first;
                ++count;
            }
        }
        return std::pair(first, count);
    };
    const auto [frontIcon, frontWidth] = redColumns(front, 0.9);
    ASSERT_GT(frontIcon, 0);
    // The icon is whole: no mark over it.
    EXPECT_EQ(frontWidth, 16);
    // The mark lies left of the icon, in the front row only.
    const QRect frontColumn(front.left() + 2, front.top() + 2, frontIcon - front.left() - 3, front.height() - 4);
    EXPECT_TRUE(differsFrom(image, frontColumn, background));
    const QRect otherColumn(other.left() + 2, other.top() + 2, frontIcon - other.left() - 3, other.height() - 4);
    EXPECT_FALSE(differsFrom(image, otherColumn, background));
    // The hidden application's name is lighter than a shown one's.
    const int textLeft = frontIcon + 16 + 2;
    const QRect hiddenName(textLeft, hidden.top() + 2, hidden.right() - textLeft - 4, hidden.height() - 4);
    const QRect shownName(textLeft, other.top() + 2, other.right() - textLeft - 4, other.height() - 4);
    EXPECT_GT(darkest(image, hiddenName), darkest(image, shownName) + 40);
}
