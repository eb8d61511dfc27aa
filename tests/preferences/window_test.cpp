// The preferences window on the fake platform: it opens on the "Menu Items"
// pane and switches panes, grows for an item's settings pane that needs more
// room (within the screen), opens the maker's web pages, writes the
// preferences when it closes, and the strip's preferences button opens it.
#include "tests/preferences/preferences_test_support.h"
#include "services/VEPropertyList.h"
#include "strip/VEPreferencesMenuItem.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>

using namespace preferences_test;

TEST_F(PreferencesTest, WindowOpensOnTheMenuItemsPaneAndSwitchesPanes)
{
    mPrefs->showPrefs();
    ASSERT_TRUE(mPrefs->window());
    EXPECT_EQ(mPrefs->window()->windowTitle(), QStringLiteral("Velmora Preferences"));
    EXPECT_EQ(mPrefs->currentPane(), mPrefs->menuItemsView());
    EXPECT_EQ(mPrefs->selectedToolbarItemIdentifier(), QStringLiteral("Menu Items"));
    mPrefs->toolbarItemSelected(mPrefs->toolbarItem(QStringLiteral("General")));
    EXPECT_EQ(mPrefs->currentPane(), mPrefs->generalView());
    EXPECT_EQ(mPrefs->selectedToolbarItemIdentifier(), QStringLiteral("General"));
    // Every opening starts on "Menu Items" again.
    mPrefs->showPrefs();
    EXPECT_EQ(mPrefs->currentPane(), mPrefs->menuItemsView());
    // Rows are the live list.
    EXPECT_EQ(items()->itemsTable()->model()->rowCount(), mController->menuItems().size());
}

// An item whose settings pane needs more room than the window's design size.
class VEWidePaneItem final : public VETestItem {
public:
    explicit VEWidePaneItem(QSize needs) : VETestItem(20, QStringLiteral("VEWidePaneItem")), mNeeds(needs) {}
    QWidget* preferencesView() override
    {
        if (!mPane) {
            mPane = std::make_unique<QWidget>();
            mPane->setMinimumSize(mNeeds);
        }
        return mPane.get();
    }

private:
    QSize mNeeds;
    std::unique_ptr<QWidget> mPane;
};

TEST_F(PreferencesTest, APaneLargerThanTheBoxGrowsTheWindowWithinTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    mPrefs->showPrefs();
    QMainWindow* window = mPrefs->window();
    const QSize design = window->size();
    struct Case {
        const char* what;
        QSize needs;
    };
    const Case cases[] = {
        {"a little wider and taller than the box", design + QSize(40, 60)},
        {"larger than the whole screen", area.size() + QSize(200, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* item = new VEWidePaneItem(c.needs);
        mController->addMenuItem(item);
        items()->reloadData();
        items()->selectRow(rowOfClass(QStringLiteral("VEWidePaneItem")));
        QCoreApplication::processEvents();
        QWidget* pane = item->preferencesView();
        ASSERT_EQ(items()->currentPrefsView(), pane);
        // The window grew, but stays on the screen's free area.
        EXPECT_GT(window->width(), design.width());
        EXPECT_GT(window->height(), design.height());
        EXPECT_LE(window->width(), area.width());
        EXPECT_LE(window->height(), area.height());
        EXPECT_TRUE(area.contains(window->geometry().topLeft()));
        // The pane keeps its size; what does not fit scrolls.
        EXPECT_GE(pane->width(), c.needs.width());
        EXPECT_GE(pane->height(), c.needs.height());
        items()->selectRow(0);
        mController->removeMenuItem(item); // and deleted with it
    }
}

TEST_F(PreferencesTest, ReopeningOnAWidePaneGivesTheWindowTheWidthThePaneNeeds)
{
    mPrefs->showPrefs();
    QMainWindow* window = mPrefs->window();
    auto* scroll = items()->settingsBox()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const int design = window->width();
    // A pane a little wider than the box offers at the design size.
    auto* item = new VEWidePaneItem(QSize(scroll->maximumViewportSize().width() + 48, 100));
    mController->addMenuItem(item);
    items()->reloadData();
    items()->selectRow(rowOfClass(QStringLiteral("VEWidePaneItem")));
    QCoreApplication::processEvents();
    const int grown = window->width();
    ASSERT_GT(grown, design);
    ASSERT_LT(grown, QGuiApplication::primaryScreen()->availableGeometry().width());
    // Closed and opened again on the same item: whatever size the window
    // remembers, the pane gets its width again.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        window->close();
        QCoreApplication::processEvents();
        mPrefs->showPrefs();
        QCoreApplication::processEvents();
        ASSERT_EQ(items()->currentPrefsView(), item->preferencesView());
        EXPECT_GE(window->width(), grown);
        EXPECT_GE(scroll->viewport()->width(), item->preferencesView()->minimumWidth());
    }
    items()->selectRow(0);
    mController->removeMenuItem(item);
}

TEST_F(PreferencesTest, PreferencesButtonIsAlwaysFourteenPointsAndOpensTheWindow)
{
    const VEPlistDictionary titled{{QStringLiteral("ClassName"), QStringLiteral("VEPreferencesMenuItem")},
                                   {QStringLiteral("Title"), QStringLiteral("A long title that would be wide")},
                                   {QStringLiteral("Enabled"), true}};
    VEPreferencesMenuItem button(&titled);
    EXPECT_EQ(button.length(), 14);
    button.setTitle(QStringLiteral("Another"));
    EXPECT_EQ(button.length(), 14);
    EXPECT_EQ(button.preferencesName(), QStringLiteral("Preferences Button"));
    EXPECT_FALSE(button.preferencesIcon().isNull());
    EXPECT_EQ(button.saveDictionary().size(), 3u);
    mController->prepareToStart();
    button.button()->click();
    ASSERT_TRUE(mPrefs->window());
    EXPECT_TRUE(mPrefs->window()->isVisible());
}

TEST_F(PreferencesTest, WebPagesAndClosing)
{
    mPrefs->showPrefs();
    mPrefs->openURL();
    mPrefs->bugReport();
    mPrefs->checkPlugins();
    EXPECT_EQ(mURLs, (QStringList{QStringLiteral("https://www.corvane.com/velmora/"),
                                  QStringLiteral("https://www.corvane.com/velmora/beta/bugs.html"),
                                  QStringLiteral("https://www.corvane.com/velmora/plugins.html")}));
    VEUserDefaults::standardUserDefaults().setObjectForKey(QStringLiteral("x"), QStringLiteral("Written"));
    mPrefs->window()->close();
    const auto file = VEPlistValue::readFile(
        VEUserDefaults::standardUserDefaults().pathForDomain(VEUserDefaults::kApplicationDomain));
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[QStringLiteral("Written")], VEPlistValue(QStringLiteral("x")));
}
