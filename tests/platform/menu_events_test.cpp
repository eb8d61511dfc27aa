/*
 * Tests VEMenuEvents in the running application: per-installer handlers that run whenever any
 * QMenu opens, and a will-open handler tied to one menu and a context object. Each test opens
 * menus with popup and then processes events, so the handlers run before the checks. A handler
 * records what it saw as an Opening built by sawOpening, which notes whether the menu was already
 * visible and whether the handler ran on the application's thread. The tests remove the handlers
 * they install, except where the point is that destroying the installer or context drops the
 * handler.
 */
#include "platform/VEMenuEvents.h"

#include <QApplication>
#include <QMenu>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What a handler saw when it ran.
struct Opening {
    QObject* installer = nullptr;
    QMenu* menu = nullptr;
    // True when the menu's window was visible as the handler ran. The tests expect false, which
    // shows the handler ran before the menu appeared.
    bool alreadyOnScreen = false;
    bool onMainThread = false;
};

bool onScreen(const QMenu* menu)
{
    // A menu that has no native window yet counts as not on screen.
    const QWindow* window = menu->windowHandle();
    return window && window->isVisible();
}

Opening sawOpening(QObject* installer, QMenu* menu)
{
    // Will-open handlers receive no installer, so their tests pass nullptr here.
    return {installer, menu, onScreen(menu), QThread::currentThread() == qApp->thread()};
}

// Events are processed after popup and again after hide, so each call is one full opening and
// closing before the next step.
void openAndClose(QMenu& menu)
{
    menu.popup(QPoint(20, 20));
    QApplication::processEvents();
    menu.hide();
    QApplication::processEvents();
}

} // namespace

TEST(VEMenuEvents, AnyMenuOpeningRunsEachHandlerFirstWithItsInstaller)
{
    QObject clock;
    QObject volume;
    std::vector<Opening> seen;
    // Installed clock first, then volume, and that is the order the checks below expect in seen.
    VEMenuEvents::installMenuOpeningHandler(&clock, [&](QObject* i, QMenu* m) { seen.push_back(sawOpening(i, m)); });
    VEMenuEvents::installMenuOpeningHandler(&volume, [&](QObject* i, QMenu* m) { seen.push_back(sawOpening(i, m)); });
    EXPECT_TRUE(VEMenuEvents::hasMenuOpeningHandler(&clock));

    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    QMenu* submenu = menu.addMenu(QStringLiteral("More"));
    submenu->addAction(QStringLiteral("Two"));

    menu.popup(QPoint(20, 20));
    QApplication::processEvents();
    // The menu opened normally.
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(onScreen(&menu));
    // Two handlers and one opening make two entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].installer, &clock);
    EXPECT_EQ(seen[1].installer, &volume);
    for (const Opening& o : seen) {
        EXPECT_EQ(o.menu, &menu);
        EXPECT_FALSE(o.alreadyOnScreen) << "the handler ran after the menu appeared";
        EXPECT_TRUE(o.onMainThread);
    }

    // Submenus are menus of the program too, and every opening counts.
    submenu->popup(QPoint(120, 20));
    QApplication::processEvents();
    // The submenu's opening runs both handlers again: 2 + 2 = 4, and one more openAndClose brings
    // the count to 6.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].menu, submenu);
    submenu->hide();
    menu.hide();
    openAndClose(menu);
    EXPECT_EQ(seen.size(), 6u);

    // Other windows showing are not menus opening.
    QWidget window;
    // Showing a plain window must leave the count at 6.
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(seen.size(), 6u);

    VEMenuEvents::removeMenuOpeningHandler(&clock);
    VEMenuEvents::removeMenuOpeningHandler(&volume);
}

TEST(VEMenuEvents, HandlersGoWithTheirInstallerAndAreNeverDoubled)
{
    int calls = 0;
    int replacedCalls = 0;
    auto owner = std::make_unique<QObject>();
    VEMenuEvents::installMenuOpeningHandler(owner.get(), [&](QObject*, QMenu*) { ++replacedCalls; });
    // Installing again replaces the handler: an installer holds one.
    VEMenuEvents::installMenuOpeningHandler(owner.get(), [&](QObject*, QMenu*) { ++calls; });
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    openAndClose(menu);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(replacedCalls, 0);

    // Destroying the installer drops its handler, so calls stays at 1.
    owner.reset();
    openAndClose(menu);
    EXPECT_EQ(calls, 1);

    // Removed explicitly; invalid installs do nothing.
    QObject other;
    VEMenuEvents::installMenuOpeningHandler(&other, [&](QObject*, QMenu*) { ++calls; });
    VEMenuEvents::removeMenuOpeningHandler(&other);
    EXPECT_FALSE(VEMenuEvents::hasMenuOpeningHandler(&other));
    // A null installer or a null handler installs nothing, so the opening at the end leaves calls
    // at 1.
    VEMenuEvents::installMenuOpeningHandler(nullptr, [&](QObject*, QMenu*) { ++calls; });
    VEMenuEvents::installMenuOpeningHandler(&other, nullptr);
    EXPECT_FALSE(VEMenuEvents::hasMenuOpeningHandler(&other));
    openAndClose(menu);
    EXPECT_EQ(calls, 1);
}

TEST(VEMenuEvents, AHandlerMayRemoveHandlersAndCloseWindowsWhileMenusOpen)
{
    // The pop-up window of an item closes when any menu opens; the handler of
    // another item is removed by the first one and must not run any more.
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(50, 50);
    QObject first;
    QObject second;
    QObject* removed = &second;
    int secondCalls = 0;
    // The first handler hides the popup and removes the second handler during the same opening.
    // Because secondCalls stays 0, the removal takes effect before the second handler's turn.
    VEMenuEvents::installMenuOpeningHandler(&first, [&](QObject*, QMenu*) {
        popup.hide();
        VEMenuEvents::removeMenuOpeningHandler(removed);
    });
    VEMenuEvents::installMenuOpeningHandler(&second, [&](QObject*, QMenu*) { ++secondCalls; });

    // The popup is on screen before the menu opens, so the handler has a window to close.
    popup.show();
    QApplication::processEvents();
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.popup(QPoint(200, 200));
    QApplication::processEvents();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(secondCalls, 0);
    menu.hide();
    VEMenuEvents::removeMenuOpeningHandler(&first);
}

TEST(VEMenuEvents, OneMenuTellsItsHandlerEachTimeBeforeItAppears)
{
    QMenu watched;
    watched.addAction(QStringLiteral("One"));
    QMenu otherMenu;
    otherMenu.addAction(QStringLiteral("Two"));
    std::vector<Opening> seen;
    auto context = std::make_unique<QObject>();
    // A true connection means the handler was installed.
    const QMetaObject::Connection connection = VEMenuEvents::installMenuWillOpenHandler(
        &watched, context.get(), [&](QMenu* m) { seen.push_back(sawOpening(nullptr, m)); });
    EXPECT_TRUE(connection);

    openAndClose(watched);
    openAndClose(otherMenu);
    // Opening watched, then otherMenu, then watched again gives exactly 2 entries, both for
    // watched.
    openAndClose(watched);
    ASSERT_EQ(seen.size(), 2u);
    for (const Opening& o : seen) {
        EXPECT_EQ(o.menu, &watched);
        EXPECT_FALSE(o.alreadyOnScreen);
        EXPECT_TRUE(o.onMainThread);
    }

    // It runs before the handlers for any menu.
    QObject item;
    std::vector<int> order;
    VEMenuEvents::installMenuOpeningHandler(&item, [&](QObject*, QMenu*) { order.push_back(2); });
    // This adds a second will-open handler to watched. The first one still records, so seen
    // reaches 3 on the next opening.
    VEMenuEvents::installMenuWillOpenHandler(&watched, context.get(), [&](QMenu*) { order.push_back(1); });
    openAndClose(watched);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    VEMenuEvents::removeMenuOpeningHandler(&item);

    // It goes with its context.
    context.reset();
    openAndClose(watched);
    EXPECT_EQ(seen.size(), 3u);
    // A null menu or a null handler gives an empty connection.
    EXPECT_FALSE(VEMenuEvents::installMenuWillOpenHandler(nullptr, &item, [](QMenu*) {}));
    EXPECT_FALSE(VEMenuEvents::installMenuWillOpenHandler(&watched, &item, nullptr));
}
