// The strip on a real X server with openbox, beside an xterm the user types
// in: one pop-up or menu of the strip is open at a time, with one item
// highlighted; a right click opens the strip's context menu, which Escape
// closes, and the terminal keeps the keyboard throughout.
#include "preferences/VEPreferencesController.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "strip/VECustomWindow.h"
#include "strip/VEDragBarMenuItem.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuView.h"
#include "tests/shell/velmora_itest_support.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace velmora_itest;

namespace {

void pointerAt(const QWidget* item, const std::string& action)
{
    const QPoint at = item->mapToGlobal(QPoint(item->width() / 2, item->height() / 2));
    VEXSession::current().run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
                              action);
}

// The pop-up windows of the program that are on the screen, as X says.
std::vector<VECustomWindow*> mappedPopUps()
{
    std::vector<VECustomWindow*> popUps;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<VECustomWindow*>(widget);
        if (!window || window->kind() != VECustomWindow::Kind::PopUp || !window->isVisible())
            continue;
        const std::string state = VEXSession::current().output("xwininfo -id " + std::to_string(window->winId()));
        if (state.find("IsViewable") != std::string::npos)
            popUps.push_back(window);
    }
    return popUps;
}

int highlightedItems(const VEMenuView* view)
{
    int count = 0;
    for (const VEMenuItem* item : view->menuItems())
        count += item->isHilighted() ? 1 : 0;
    return count;
}

class StripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VEXSession& x = VEXSession::current();
        VETestEnvironment::resetPreferences();
        registerBuiltInItemClasses();
        // Past the first run: no welcome panel.
        VEUserDefaults::standardUserDefaults().setIntegerForKey(3, QStringLiteral("FirstRun"));
        mTerminal = x.startFocusedTerminal("Typing Here");
        ASSERT_FALSE(mTerminal.empty());
        mController = std::make_unique<VEAppController>();
        mPrefs = std::make_unique<VEPreferencesController>(mController.get());
        mController->setPreferencesController(mPrefs.get());
        mController->prepareToStart();
        mController->startVelmora();
        VECustomWindow* strip = mController->controlStripWindow();
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(VEXSession::waitUntil([&] { return strip->isVisible() && strip->windowHandle()->isExposed(); }));
        ASSERT_TRUE(x.focusWindow(mTerminal));
    }
    void TearDown() override
    {
        if (mController)
            mController->applicationWillTerminate();
        mController.reset();
        mPrefs.reset();
    }
    VEMenuItem* itemOfClass(const char* className) const
    {
        for (VEMenuItem* item : mController->menuView()->menuItems())
            if (item->className() == QLatin1String(className) && item->isVisible())
                return item;
        return nullptr;
    }

    std::string mTerminal;
    std::unique_ptr<VEAppController> mController;
    std::unique_ptr<VEPreferencesController> mPrefs;
};

} // namespace

// With the calendar open, a click on the volume item opens its pop-up and
// closes the calendar: one pop-up on the screen, one item highlighted. The
// switcher's menu, opened next, closes the volume's pop-up in turn.
TEST_F(StripTest, OnePopUpIsOpenAtATime)
{
    VEXSession& x = VEXSession::current();
    VEMenuItem* clock = itemOfClass("VEClockMenuItem");
    VEMenuItem* volume = itemOfClass("VEVolumeMenuItem");
    VEMenuItem* switcher = itemOfClass("VEApplicationSwitcherMenuItem");
    ASSERT_TRUE(clock && volume && switcher);
    VEMenuView* view = mController->menuView();

    pointerAt(clock, "click 1");
    ASSERT_TRUE(VEXSession::waitUntil([] { return mappedPopUps().size() == 1; }));
    const VECustomWindow* calendar = mappedPopUps().front();
    EXPECT_EQ(calendar->ownerItem(), clock);
    EXPECT_TRUE(clock->isHilighted());

    pointerAt(volume, "click 1");
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        const auto popUps = mappedPopUps();
        return popUps.size() == 1 && popUps.front()->ownerItem() == volume;
    })) << mappedPopUps().size() << " pop-ups on the screen";
    VEXSession::syncWithServer();
    EXPECT_EQ(mappedPopUps().size(), 1u);
    EXPECT_TRUE(volume->isHilighted());
    EXPECT_FALSE(clock->isHilighted());
    EXPECT_EQ(highlightedItems(view), 1);
    screenshot("strip-one-popup");

    // A menu closes the pop-up too; Escape then closes the menu.
    bool menuOpened = false;
    int popUpsUnderMenu = -1;
    int highlightedUnderMenu = -1;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QApplication::activePopupWidget())
            return;
        poll.stop();
        menuOpened = true;
        VEXSession::waitUntil([] { return mappedPopUps().empty(); }, 5);
        popUpsUnderMenu = static_cast<int>(mappedPopUps().size());
        highlightedUnderMenu = highlightedItems(view);
        x.run("xdotool key Escape");
    });
    poll.start();
    pointerAt(switcher, "click 1");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return menuOpened && !QApplication::activePopupWidget(); }, 15));
    EXPECT_EQ(popUpsUnderMenu, 0);
    EXPECT_EQ(highlightedUnderMenu, 1);
    EXPECT_FALSE(volume->isHilighted());
    EXPECT_TRUE(VEXSession::waitUntil([&] { return x.focusedWindow() == mTerminal; }));
}

// A right click on an item, a separator or the drag bar maps the strip's
// context menu without taking the keyboard from the terminal; the keyboard
// moves through it, and Escape closes it.
TEST_F(StripTest, RightClickOpensTheContextMenuAndEscapeClosesIt)
{
    VEXSession& x = VEXSession::current();
    VEMenuView* view = mController->menuView();
    struct Case {
        const char* what;
        QWidget* where;
        bool removable;
    };
    const std::vector<Case> cases = {
        {"clock", itemOfClass("VEClockMenuItem"), false},
        {"separator", itemOfClass("VESeparatorMenuItem"), true},
        {"drag bar", view->dragBar(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.where, nullptr);
        ASSERT_TRUE(x.focusWindow(mTerminal));
        QMenu* opened = nullptr;
        bool mapped = false;
        std::string focusWhileOpen;
        QStringList actions;
        QString activeAfterDown;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            opened = menu;
            mapped = VEXSession::waitUntil(
                [menu] {
                    return VEXSession::current().output("xwininfo -id " + std::to_string(menu->winId())).find(
                               "IsViewable") != std::string::npos;
                },
                5);
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    actions.append(action->objectName());
            focusWhileOpen = x.focusedWindow();
            // The keyboard reaches the menu: Down highlights its first entry.
            x.run("xdotool key Down");
            VEXSession::waitUntil([menu] { return menu->activeAction() != nullptr; }, 5);
            activeAfterDown = menu->activeAction() ? menu->activeAction()->objectName() : QString();
            if (c.removable)
                screenshot("strip-context-menu");
            x.run("xdotool key Escape");
        });
        poll.start();
        pointerAt(c.where, "click 3");
        EXPECT_TRUE(VEXSession::waitUntil([&] { return opened && !QApplication::activePopupWidget(); }, 15));
        poll.stop();
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(mapped);
        EXPECT_EQ(focusWhileOpen, mTerminal);
        EXPECT_EQ(activeAfterDown, QStringLiteral("Preferences"));
        QStringList expected = {QStringLiteral("Preferences")};
        if (c.removable)
            expected.append(QStringLiteral("RemoveItem"));
        expected += {QStringLiteral("CollapseStrip"), QStringLiteral("Quit")};
        EXPECT_EQ(actions, expected);
        // Escape chose nothing: the strip is as it was.
        VEXSession::syncWithServer();
        EXPECT_FALSE(view->isCollapsed());
        EXPECT_TRUE(x.focusedWindow() == mTerminal) << x.focusedWindow();
    }
}
