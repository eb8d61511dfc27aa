// A folder submenu with more entries than its screen shows at once: one
// scrolling list that behaves as the menu it stands for.
#include "menus/VEFolderListView.h"
#include "menus/VEListMenuItem.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VEFileManagerAdditions.h"
#include "tests/menus/list_menu_support.h"
#include "tests/support/VEXSession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <gtest/gtest.h>
#include <utime.h>

namespace {
using listmenutest::entries;
using listmenutest::key;
using listmenutest::setMTime;
using listmenutest::touch;
using listmenutest::type;

// A mouse event at a global point, sent to the widget as the window system
// would deliver it there.
void mouse(QWidget* receiver, QEvent::Type type, const QPoint& global)
{
    const QPointF local = receiver->mapFromGlobal(QPointF(global));
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
}

QPoint centreOfRow(const VEFolderListView* list, int row)
{
    return list->viewport()->mapToGlobal(list->visualRowRect(row).center());
}

void closeAllPopups()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

class FolderListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFakes = &installFakePlatform();
        ASSERT_TRUE(mDir.isValid());
        mBig = mDir.path() + QStringLiteral("/Big");
        QDir().mkpath(mBig);
    }
    void TearDown() override { closeAllPopups(); }

    // Fills the big folder: `files` documents, a folder "Sub" holding one
    // file, a package "Tool.app" and a file whose name holds "&".
    void fillBig(int files)
    {
        for (int i = 0; i < files; ++i)
            touch(mBig + QStringLiteral("/doc %1.txt").arg(i, 4, 10, QLatin1Char('0')));
        QDir().mkpath(mBig + QStringLiteral("/Sub"));
        touch(mBig + QStringLiteral("/Sub/inner.txt"));
        QDir().mkpath(mBig + QStringLiteral("/Tool.app"));
        touch(mBig + QStringLiteral("/R&D.txt"));
    }

    // An item listing the big folder, its folder submenu opened, and the
    // submenu's list (none when it holds ordinary entries).
    struct Opened {
        VELazyMenu* submenu = nullptr;
        VEFolderListView* list = nullptr;
    };
    Opened openBig(VEListMenuItem& item)
    {
        item.setItemList({mBig});
        item.updateListMenu();
        Opened opened;
        opened.submenu = qobject_cast<VELazyMenu*>(item.menu()->actions().at(1)->menu());
        if (opened.submenu) {
            opened.submenu->popup(QPoint(40, 40));
            opened.list = VEFolderListView::inMenu(opened.submenu);
        }
        return opened;
    }

    int rowOf(const VEFolderListView* list, const QString& name) const
    {
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->rowAt(row).path == mBig + QLatin1Char('/') + name)
                return row;
        return -1;
    }

    VEFakePlatform* mFakes = nullptr;
    QTemporaryDir mDir;
    QString mBig;
};

TEST_F(FolderListTest, LargeFoldersGetTheListWithRowsInTitleOrder)
{
    VEListMenuItem item(nullptr);
    item.setItemList({mBig});
    item.updateListMenu();
    auto* submenu = qobject_cast<VELazyMenu*>(item.menu()->actions().at(1)->menu());
    ASSERT_NE(submenu, nullptr);
    const int fit = VEFolderListView::rowsThatFit(submenu);
    ASSERT_GT(fit, 5);

    // The list takes over only past what the screen shows at once (the three
    // extra entries of fillBig included).
    fillBig(fit - 3);
    submenu->menuWillOpen();
    EXPECT_EQ(VEFolderListView::inMenu(submenu), nullptr);
    EXPECT_EQ(submenu->actions().size(), fit);
    touch(mBig + QStringLiteral("/one more.txt"));
    setMTime(mBig, 1000000000);
    submenu->menuWillOpen();
    const VEFolderListView* list = VEFolderListView::inMenu(submenu);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(submenu->actions().size(), 1);
    EXPECT_NE(qobject_cast<QWidgetAction*>(submenu->actions().constFirst()), nullptr);

    // Rows: the listing's paths in title order, titles as menu entries have
    // them, folders (not packages) marked.
    QStringList listing = VEFileManagerAdditions::absoluteDirectoryContentsAtPath(mBig);
    ASSERT_EQ(list->rowCount(), listing.size());
    QStringList expectedTitles;
    for (int i = 0; i < fit - 3; ++i)
        expectedTitles << QStringLiteral("doc %1.txt").arg(i, 4, 10, QLatin1Char('0'));
    expectedTitles << QStringLiteral("one more.txt") << QStringLiteral("R&D.txt") << QStringLiteral("Sub")
                   << QStringLiteral("Tool");
    QStringList rowPaths;
    for (int row = 0; row < list->rowCount(); ++row) {
        rowPaths << list->rowAt(row).path;
        EXPECT_EQ(list->rowAt(row).title, expectedTitles.value(row)) << row;
        EXPECT_EQ(list->rowAt(row).title, item._titleForPath(list->rowAt(row).path)) << row;
        EXPECT_EQ(list->rowAt(row).folder, list->rowAt(row).path.endsWith(QLatin1String("/Sub"))) << row;
    }
    rowPaths.sort();
    listing.sort();
    EXPECT_EQ(rowPaths, listing);
    EXPECT_EQ(list->rowAt(rowOf(list, QStringLiteral("Tool.app"))).title, QStringLiteral("Tool"));
    EXPECT_EQ(list->rowAt(rowOf(list, QStringLiteral("R&D.txt"))).title, QStringLiteral("R&D.txt"));

    // Back under the limit: ordinary entries again, the list gone.
    QPointer<const VEFolderListView> gone(list);
    QFile::remove(mBig + QStringLiteral("/one more.txt"));
    QFile::remove(mBig + QStringLiteral("/doc 0000.txt"));
    setMTime(mBig, 1100000000);
    submenu->menuWillOpen();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(VEFolderListView::inMenu(submenu), nullptr);
    EXPECT_EQ(submenu->actions().size(), fit - 1);
}

TEST_F(FolderListTest, OnlyRowsInViewArePaintedWithIcons)
{
    fillBig(400);
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large icons" : "small icons");
        VEListMenuItem item(nullptr);
        item.setUsesLargeIcons(large);
        // Rows as high as the same item's ordinary menu entries.
        item.setItemList({mBig + QStringLiteral("/doc 0001.txt")});
        item.updateListMenu();
        const int entryHeight = item.menu()->actionGeometry(item.menu()->actions().at(1)).height();
        const auto [submenu, list] = openBig(item);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rowHeight(), entryHeight);
        // As high as the screen allows: the menu stays on the screen.
        EXPECT_LE(submenu->height(), submenu->screen()->availableGeometry().height());
        EXPECT_GE(list->viewport()->height(), VEFolderListView::rowsThatFit(submenu) * list->rowHeight());
        QPixmap picture(submenu->size());
        submenu->render(&picture);
        const int inView = list->viewport()->height() / list->rowHeight() + 1;
        EXPECT_GT(list->iconsLoaded(), 0);
        EXPECT_LE(list->iconsLoaded(), inView);
        // Scrolling to the end paints (and fetches icons for) the rows there.
        list->scrollToRow(list->rowCount() - 1);
        submenu->render(&picture);
        EXPECT_LE(list->iconsLoaded(), 2 * inView);
        EXPECT_GE(list->verticalScrollBar()->value(), (list->rowCount() - inView) * list->rowHeight());
        submenu->hide();
    }
}

TEST_F(FolderListTest, RowsAreAsWideAsTheWidestTitleInAMenu)
{
    VEListMenuItem probe(nullptr);
    probe.setItemList({mBig});
    probe.updateListMenu();
    const int filler = VEFolderListView::rowsThatFit(qobject_cast<QMenu*>(probe.menu()->actions().at(1)->menu())) + 5;
    for (int i = 0; i < filler; ++i)
        touch(mBig + QStringLiteral("/f%1").arg(i));
    // Kerned pairs, wide and narrow letters, ligatures, accents, other
    // scripts, a name with "&": each the widest name of the folder in turn.
    const QString names[] = {
        QStringLiteral("AVAVAVAVAVAVAVAVAVAV To Ty.txt"),
        QStringLiteral("WWWWWWWWWWWWWWWWWW.txt"),
        QStringLiteral("office affine fflux ffi fl.txt"),
        QStringLiteral("Ünïcödé naïve café façade.txt"),
        QString::fromUtf8("日本語のファイル名前です.txt"),
        QString::fromUtf8("تقرير السنة المالية النهائي.txt"),
        QStringLiteral("Research & Development && Co.txt"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = mBig + QLatin1Char('/') + name;
        touch(path);
        VEListMenuItem item(nullptr);
        // The same name as an entry of an ordinary menu.
        item.setItemList({path});
        item.updateListMenu();
        const int entryWidth = item.menu()->actionGeometry(item.menu()->actions().at(1)).width();
        const auto [submenu, list] = openBig(item);
        ASSERT_NE(list, nullptr);
        EXPECT_GE(list->rowWidth(), entryWidth);
        EXPECT_LE(list->rowWidth(), entryWidth + 4);
        submenu->hide();
        QFile::remove(path);
    }
}

TEST_F(FolderListTest, ChoosingARowClosesTheMenusAndOpensOrRunsIt)
{
    fillBig(200);
    const QString script = mBig + QStringLiteral("/hello.sh");
    touch(script, "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
    struct Case {
        const char* name;
        bool runScripts;
        QString path;
        QStringList opened;
    };
    const Case cases[] = {
        {"a document opens", false, mBig + QStringLiteral("/doc 0007.txt"), {mBig + QStringLiteral("/doc 0007.txt")}},
        {"a name with & opens", false, mBig + QStringLiteral("/R&D.txt"), {mBig + QStringLiteral("/R&D.txt")}},
        {"a script opens when scripts are not run", false, script, {script}},
        {"a script runs when scripts are run", true, script, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFakes->processes->mOpened.clear();
        VEListMenuItem item(nullptr);
        item.setRunsScripts(c.runScripts);
        const auto [submenu, list] = openBig(item);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(submenu->isVisible());
        list->activateRow(rowOf(list, QFileInfo(c.path).fileName()));
        EXPECT_FALSE(submenu->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(mFakes->processes->mOpened, c.opened);
    }
    EXPECT_TRUE(VEXSession::waitUntil([&] { return QFile::exists(mBig + QStringLiteral("/ran")); }));
}

TEST_F(FolderListTest, FolderRowsOpenSubmenusRefilledWhenTheFolderChanged)
{
    fillBig(200);
    VEListMenuItem item(nullptr);
    const auto [submenu, list] = openBig(item);
    ASSERT_NE(list, nullptr);
    const int sub = rowOf(list, QStringLiteral("Sub"));
    ASSERT_GE(sub, 0);
    EXPECT_EQ(list->submenuForRow(sub), nullptr) << "made when it first opens";

    list->openSubmenuForRow(sub);
    VELazyMenu* inner = list->openSubmenu();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner, list->submenuForRow(sub));
    EXPECT_TRUE(inner->isVisible());
    EXPECT_EQ(entries(inner), QStringList{QStringLiteral("inner.txt")});
    EXPECT_EQ(inner->menuAction()->data().toString(), mBig + QStringLiteral("/Sub"));
    // Beside the list, its first entry level with the row.
    EXPECT_GE(inner->geometry().left(), submenu->geometry().right() - 2);
    EXPECT_NEAR(inner->actionGeometry(inner->actions().constFirst()).top() + inner->geometry().top(),
                list->viewport()->mapToGlobal(list->visualRowRect(sub).topLeft()).y(), 4);

    // Unchanged: the same entries; changed: listed again at its next opening.
    QAction* kept = inner->actions().constFirst();
    list->closeSubmenu();
    EXPECT_FALSE(inner->isVisible());
    list->openSubmenuForRow(sub);
    EXPECT_EQ(inner->actions().constFirst(), kept);
    list->closeSubmenu();
    touch(mBig + QStringLiteral("/Sub/added.txt"));
    setMTime(mBig + QStringLiteral("/Sub"), 1000000000);
    list->openSubmenuForRow(sub);
    QStringList after = entries(inner);
    after.sort();
    EXPECT_EQ(after, (QStringList{QStringLiteral("added.txt"), QStringLiteral("inner.txt")}));

    // Choosing in the row's submenu chooses that entry.
    mFakes->processes->mOpened.clear();
    inner->actions().constFirst()->trigger();
    EXPECT_EQ(mFakes->processes->mOpened.size(), 1);
    EXPECT_TRUE(mFakes->processes->mOpened.constFirst().startsWith(mBig + QStringLiteral("/Sub/")));
}

TEST_F(FolderListTest, KeyboardMovesChoosesAndEntersFolders)
{
    fillBig(200);
    VEListMenuItem item(nullptr);
    const auto [submenu, list] = openBig(item);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(QApplication::activePopupWidget(), submenu);
    EXPECT_EQ(list->currentRow(), -1);
    const int last = list->rowCount() - 1;
    const int page = VEFolderListView::rowsThatFit(submenu);

    struct Step {
        int key;
        int row;
    };
    const Step steps[] = {
        {Qt::Key_Down, 0}, {Qt::Key_Down, 1},       {Qt::Key_Up, 0},          {Qt::Key_Up, 0},
        {Qt::Key_End, last}, {Qt::Key_Down, last},  {Qt::Key_PageUp, last - page}, {Qt::Key_Home, 0},
        {Qt::Key_PageDown, page},
    };
    for (const Step& step : steps) {
        key(submenu, step.key);
        EXPECT_EQ(list->currentRow(), step.row) << "key " << step.key;
    }
    // The highlighted row is scrolled into view.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRowRect(page)));

    // Right on a folder row opens its submenu with its first entry active;
    // Left there goes back to the list; Right on a file does nothing.
    const int sub = rowOf(list, QStringLiteral("Sub"));
    list->setCurrentRow(sub);
    key(submenu, Qt::Key_Right);
    VELazyMenu* inner = list->openSubmenu();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), inner);
    EXPECT_EQ(inner->activeAction(), inner->actions().constFirst());
    key(inner, Qt::Key_Left);
    EXPECT_EQ(list->openSubmenu(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), submenu);
    EXPECT_EQ(list->currentRow(), sub);
    list->setCurrentRow(rowOf(list, QStringLiteral("doc 0003.txt")));
    key(submenu, Qt::Key_Right);
    EXPECT_EQ(list->openSubmenu(), nullptr);

    // Entered from its parent by the keyboard, the menu makes the list its
    // active entry: the first row is highlighted. Return with nothing
    // highlighted then chooses nothing and keeps the menu.
    list->setCurrentRow(-1);
    submenu->setActiveAction(submenu->actions().constFirst());
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(-1);
    key(submenu, Qt::Key_Return);
    EXPECT_TRUE(submenu->isVisible());
    EXPECT_TRUE(mFakes->processes->mOpened.isEmpty());

    // Return chooses the highlighted file and closes the menu.
    list->setCurrentRow(rowOf(list, QStringLiteral("doc 0003.txt")));
    key(submenu, Qt::Key_Return);
    EXPECT_FALSE(submenu->isVisible());
    EXPECT_EQ(mFakes->processes->mOpened, QStringList{mBig + QStringLiteral("/doc 0003.txt")});

    // Escape is the menu's own: it closes the submenu, choosing nothing.
    mFakes->processes->mOpened.clear();
    submenu->popup(QPoint(40, 40));
    key(submenu, Qt::Key_Down);
    key(submenu, Qt::Key_Escape);
    EXPECT_FALSE(submenu->isVisible());
    EXPECT_TRUE(mFakes->processes->mOpened.isEmpty());
}

TEST_F(FolderListTest, TypingHighlightsTheFirstRowBeginningWithTheText)
{
    fillBig(200);
    VEListMenuItem item(nullptr);
    const auto [submenu, list] = openBig(item);
    ASSERT_NE(list, nullptr);
    const auto highlighted = [list = list] {
        return list->currentRow() < 0 ? QString() : list->rowAt(list->currentRow()).title;
    };

    // Keys typed together search as one text, a space included and case
    // aside; text that begins no title leaves the highlight where it was; an
    // arrow key ends the text.
    type(submenu, QStringLiteral("s"));
    EXPECT_EQ(highlighted(), QStringLiteral("Sub"));
    type(submenu, QStringLiteral("D"));
    EXPECT_EQ(highlighted(), QStringLiteral("Sub"));
    key(submenu, Qt::Key_Up);
    type(submenu, QStringLiteral("DOC 015"));
    EXPECT_EQ(highlighted(), QStringLiteral("doc 0150.txt"));
    // A pause of up to a second goes on with the text.
    mFakes->time->advanceMilliseconds(VETypeSelect::kPauseMs);
    type(submenu, QStringLiteral("9"));
    EXPECT_EQ(highlighted(), QStringLiteral("doc 0159.txt"));
    type(submenu, QStringLiteral("x"));
    EXPECT_EQ(highlighted(), QStringLiteral("doc 0159.txt"));
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRowRect(list->currentRow())));
    // A command key searches nothing.
    key(submenu, Qt::Key_R, QStringLiteral("r"), Qt::ControlModifier);
    EXPECT_EQ(highlighted(), QStringLiteral("doc 0159.txt"));
    key(submenu, Qt::Key_Down);
    type(submenu, QStringLiteral("r"));
    EXPECT_EQ(highlighted(), QStringLiteral("R&D.txt"));

    // After a longer pause a new text begins, and a space chooses again.
    mFakes->time->advanceMilliseconds(VETypeSelect::kPauseMs + 1);
    type(submenu, QStringLiteral("t"));
    EXPECT_EQ(highlighted(), QStringLiteral("Tool"));
    mFakes->time->advanceMilliseconds(VETypeSelect::kPauseMs + 1);
    key(submenu, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(submenu->isVisible());
    EXPECT_EQ(mFakes->processes->mOpened, QStringList{mBig + QStringLiteral("/Tool.app")});
}

TEST_F(FolderListTest, PointerHighlightsOpensFoldersAndChooses)
{
    fillBig(200);
    VEListMenuItem item(nullptr);
    const auto [submenu, list] = openBig(item);
    ASSERT_NE(list, nullptr);
    QWidget* viewport = list->viewport();

    // Hover highlights.
    mouse(viewport, QEvent::MouseMove, centreOfRow(list, 4));
    EXPECT_EQ(list->currentRow(), 4);
    mouse(viewport, QEvent::MouseMove, centreOfRow(list, 2));
    EXPECT_EQ(list->currentRow(), 2);

    // Resting on a folder row opens its submenu after the menu's delay.
    const int sub = rowOf(list, QStringLiteral("Sub"));
    list->scrollToRow(sub);
    mouse(viewport, QEvent::MouseMove, centreOfRow(list, sub));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return list->openSubmenu() != nullptr; }, 3));
    VELazyMenu* inner = list->openSubmenu();
    ASSERT_NE(inner, nullptr);

    // With the submenu on top, the pointer over the list still highlights
    // (the submenu receives the events), and resting on a file row closes it.
    const int file = sub > 0 ? sub - 1 : sub + 1;
    mouse(inner, QEvent::MouseMove, centreOfRow(list, file));
    EXPECT_EQ(list->currentRow(), file);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return list->openSubmenu() == nullptr; }, 3));
    EXPECT_FALSE(inner->isVisible());

    // A press away from every menu while the row's submenu is on top closes
    // all of them, choosing nothing.
    mouse(viewport, QEvent::MouseButtonPress, centreOfRow(list, sub));
    ASSERT_EQ(QApplication::activePopupWidget(), inner);
    const QRect around = submenu->frameGeometry().united(inner->frameGeometry());
    mouse(inner, QEvent::MouseButtonPress, QPoint(around.right() + 50, around.center().y()));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(submenu->isVisible());
    EXPECT_TRUE(mFakes->processes->mOpened.isEmpty());
    // Opened again: at the top, nothing highlighted.
    submenu->popup(QPoint(40, 40));
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    list->scrollToRow(sub);

    // A click on a folder row opens it at once; a click on a file row while
    // the submenu is on top closes every menu and chooses the file.
    mouse(viewport, QEvent::MouseButtonPress, centreOfRow(list, sub));
    EXPECT_EQ(list->openSubmenu(), inner);
    mouse(viewport, QEvent::MouseButtonRelease, centreOfRow(list, sub));
    EXPECT_TRUE(inner->isVisible()) << "releasing over a folder chooses nothing";
    EXPECT_TRUE(mFakes->processes->mOpened.isEmpty());
    mouse(inner, QEvent::MouseMove, centreOfRow(list, file));
    mouse(inner, QEvent::MouseButtonPress, centreOfRow(list, file));
    EXPECT_EQ(list->openSubmenu(), nullptr);
    // (the release reaches the list, the menu on top again)
    EXPECT_EQ(QApplication::activePopupWidget(), submenu);
    mouse(viewport, QEvent::MouseButtonRelease, centreOfRow(list, file));
    EXPECT_FALSE(submenu->isVisible());
    EXPECT_EQ(mFakes->processes->mOpened, QStringList{list->rowAt(file).path});
}

} // namespace
