// The strip's context menu: its entries for an item that may be removed, one
// that may not, and the strip itself, with and without the control strip's
// drag bar; what choosing each does. And one menu or pop-up at a time: an item
// that begins tracking closes what another has open.
#include "platform/fake/VEFakePlatform.h"
#include "services/VENotificationCenter.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuView.h"
#include "strip/VEStripContextMenu.h"
#include "strip/VEStripHost.h"
#include "strip/VEStripNotifications.h"
#include "tests/strip/strip_test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A host whose members do nothing or return empty values, except that it counts calls to
// showPreferenes and terminate and says it shows as a control strip.
class RecordingHost final : public VEStripHost {
public:
    QList<VEMenuItem*> menuItems() const override { return {}; }
    void addMenuItem(VEMenuItem*) override {}
    bool insertMenuItemAtIndex(VEMenuItem*, qsizetype) override { return false; }
    std::unique_ptr<VEMenuItem> removeMenuItem(VEMenuItem*) override { return nullptr; }
    VEMenuView* menuView() const override { return nullptr; }
    void update() override {}
    void frontApplicationDidChange() override {}
    bool showsAsControlStrip() const override { return true; }
    void setShowsAsControlStrip(bool) override {}
    QString fileViewer() const override { return {}; }
    void setFileViewer(const std::optional<QString>&) override {}
    void showPreferenes() override { ++preferencesShown; }
    bool relaunchSelf() override { return false; }
    void terminate() override { ++terminated; }

    int preferencesShown = 0;
    int terminated = 0;
};

// Collects the object names, not the visible labels, of the non-separator actions in menu order,
// so the expected lists below compare stable names.
QStringList entries(QMenu* menu)
{
    QStringList names;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            names << action->objectName();
    return names;
}

// Returns the first action with this object name, or nullptr; callers use the result without
// checking, so a missing entry crashes the test rather than failing it.
QAction* entry(QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

class ContextMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installing the host as current is how the menu's Preferences and Quit entries reach the
        // counters in mHost.
        VEStripHost::setCurrent(&mHost);
        // The first function decides which items get a Remove entry, here only those whose class
        // name is VESeparatorMenuItem. The second records the item instead of removing it.
        VEStripContextMenu::setItemRemoval(
            [](const VEMenuItem* item) { return item->className() == QLatin1String("VESeparatorMenuItem"); },
            [this](VEMenuItem* item) { mRemoved.append(item); });
        mSeparator = new VETestItem(8, QStringLiteral("VESeparatorMenuItem"));
        mClock = new VETestItem(40, QStringLiteral("VEClockMenuItem"));
        mView.setMenuItems({mClock, mSeparator});
    }
    void TearDown() override
    {
        // Both hooks and the current host are cleared because the removal lambda captures this
        // fixture, which is gone after the test.
        VEStripContextMenu::setItemRemoval({}, {});
        VEStripHost::setCurrent(nullptr);
    }

    RecordingHost mHost;
    VEMenuView mView;
    VETestItem* mSeparator = nullptr;
    VETestItem* mClock = nullptr;
    QList<VEMenuItem*> mRemoved;
};

} // namespace

TEST_F(ContextMenuTest, EntriesFollowTheItemAndTheMode)
{
    struct Case {
        const char* what;
        bool dragBar;
        int item; // 0 none, 1 clock, 2 separator
        QStringList expected;
    };
    const QString p = QStringLiteral("Preferences"), r = QStringLiteral("RemoveItem"),
                  c = QStringLiteral("CollapseStrip"), q = QStringLiteral("Quit");
    // RemoveItem appears only for the separator, as the predicate allows. CollapseStrip appears
    // only when the drag bar is shown. Preferences and Quit are in every case.
    const std::vector<Case> cases = {
        {"separator in the control strip", true, 2, {p, r, c, q}},
        {"clock in the control strip", true, 1, {p, c, q}},
        {"the strip itself", true, 0, {p, c, q}},
        {"separator in the bar", false, 2, {p, r, q}},
        {"clock in the bar", false, 1, {p, q}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        mView.setShowsDragBar(k.dragBar);
        VEMenuItem* item = k.item == 1 ? static_cast<VEMenuItem*>(mClock)
                           : k.item == 2 ? static_cast<VEMenuItem*>(mSeparator)
                                         : nullptr;
        // The menu is taken into a unique_ptr, so each iteration's menu is deleted before the next
        // one is built.
        std::unique_ptr<QMenu> menu(VEStripContextMenu::menuForItem(&mView, item));
        EXPECT_EQ(entries(menu.get()), k.expected);
    }
    // The drag bar is turned back on because the last case left it off.
    mView.setShowsDragBar(true);
    std::unique_ptr<QMenu> menu(VEStripContextMenu::menuForItem(&mView, mSeparator));
    // An item without a name is named as the preferences window names it.
    EXPECT_EQ(entry(menu.get(), QStringLiteral("RemoveItem"))->text(), QStringLiteral("Remove \u201CNo Name\u201D"));
}

TEST_F(ContextMenuTest, ChoosingAnEntryDoesItOnceTheMenuHasClosed)
{
    mView.setShowsDragBar(true);
    {
        std::unique_ptr<QMenu> menu(VEStripContextMenu::menuForItem(&mView, mSeparator));
        // Triggering both entries only schedules their work; it runs later from the event loop.
        entry(menu.get(), QStringLiteral("RemoveItem"))->trigger();
        entry(menu.get(), QStringLiteral("Preferences"))->trigger();
        // Nothing yet: the menu is still up.
        EXPECT_TRUE(mRemoved.isEmpty());
        EXPECT_EQ(mHost.preferencesShown, 0);
    }
    // Running the event loop delivers the queued actions: one removal of the separator and one
    // Preferences call.
    QCoreApplication::processEvents();
    EXPECT_EQ(mRemoved, QList<VEMenuItem*>({mSeparator}));
    EXPECT_EQ(mHost.preferencesShown, 1);

    std::unique_ptr<QMenu> menu(VEStripContextMenu::menuForItem(&mView, nullptr));
    // The label follows the strip's state: "Collapse Control Strip" while it is expanded, "Expand
    // Control Strip" once it has collapsed.
    EXPECT_EQ(entry(menu.get(), QStringLiteral("CollapseStrip"))->text(), QStringLiteral("Collapse Control Strip"));
    entry(menu.get(), QStringLiteral("CollapseStrip"))->trigger();
    entry(menu.get(), QStringLiteral("Quit"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mView.isCollapsed());
    EXPECT_EQ(mHost.terminated, 1);
    std::unique_ptr<QMenu> again(VEStripContextMenu::menuForItem(&mView, nullptr));
    EXPECT_EQ(entry(again.get(), QStringLiteral("CollapseStrip"))->text(), QStringLiteral("Expand Control Strip"));
}

TEST_F(ContextMenuTest, AnItemThatBeginsTrackingClosesThePopUpOfAnother)
{
    // Builds a pop-up window owned by the given item, the kind another item's tracking is expected
    // to close.
    auto popUpOf = [](QWidget* item) {
        auto* window = new VECustomWindow(VERect(0, 0, 60, 40), VECustomWindow::Kind::PopUp);
        window->setOwnerItem(item);
        return std::unique_ptr<VECustomWindow>(window);
    };
    const std::unique_ptr<VECustomWindow> clockWindow = popUpOf(mClock);
    const std::unique_ptr<VECustomWindow> otherWindow = popUpOf(mSeparator);
    VENotificationCenter& center = VENotificationCenter::defaultCenter();
    // The clock begins tracking before its window is shown, as a real item would do.
    center.postNotificationName(kVEMenuItemWillBeginTrackingNotification, mClock);
    clockWindow->show();
    int ended = 0;
    QObject observer;
    // Only the clock's end of tracking is counted; the separator's notifications do not match this
    // sender.
    center.addObserver(&observer, kVEMenuItemDidEndTrackingNotification, mClock, [&](const VENotification&) { ++ended; });
    // When its window hides, the clock posts its end of tracking, so ended reaches 1 only if the
    // second item's tracking actually hid that window.
    QObject::connect(clockWindow.get(), &VECustomWindow::didHide, [&] {
        center.postNotificationName(kVEMenuItemDidEndTrackingNotification, mClock);
    });

    center.postNotificationName(kVEMenuItemWillBeginTrackingNotification, mSeparator);
    otherWindow->show();
    EXPECT_FALSE(clockWindow->isVisible());
    EXPECT_TRUE(otherWindow->isVisible());
    EXPECT_EQ(ended, 1);
    // The strip stays held while the second item tracks.
    EXPECT_TRUE(mView.isCollapsingPrevented());
    center.postNotificationName(kVEMenuItemDidEndTrackingNotification, mSeparator);
    EXPECT_FALSE(mView.isCollapsingPrevented());
    // The observer is removed while it still exists, because the center would otherwise keep a
    // handler for a destroyed object.
    center.removeObserver(&observer);
}
