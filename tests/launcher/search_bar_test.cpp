// The quick launcher item: its stored settings, recent lists and the desktop's
// recent-items file, the result window's placement, the keys of the field and
// the result list, choosing, and the settings pane.
#include "launcher/VERecentItems.h"
#include "tests/launcher/launcher_test_support.h"
#include "launcher/VESearchBarMenuItem.h"
#include "launcher/VESearchBarPrefsPane.h"
#include "platform/fake/VEFakeHotKeys.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "platform/fake/VEFakeWindowSystem.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEHotKeyManager.h"
#include "services/VEUserDefaults.h"
#include "services/VENotificationCenter.h"
#include "strip/VEStripNotifications.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VETrackingRecorder.h"
#include "tests/support/VEXSession.h"
#include "platform/VEPathBytes.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using A = VEPlistValue::Array;

// Wraps a string as a property-list value so the flat arrays below, which mix paths and booleans,
// read as short literals.
VEPlistValue str(const QString& s)
{
    return VEPlistValue(s);
}



// Delivers a key press synchronously, so the widget's key handling has finished when the call
// returns; the Alt+Return check below sets the fake platform's modifier state instead of passing
// modifiers here.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

// An item whose folders are private ones, with the given documents indexed.
class SearchBarTest : public ::testing::Test {
protected:
    // Runs before each test and empties the fake processes' records of opened, launched,
    // action-launched and revealed paths, and the held modifiers, so each test's expectations on
    // them start from nothing.
    void SetUp() override
    {
        // The shared hot key manager keeps the installed fakes: reset their records only.
        fakePlatform().processes->mOpened.clear();
        fakePlatform().processes->mLaunched.clear();
        fakePlatform().processes->mLaunchedActions.clear();
        fakePlatform().processes->mSelected.clear();
        fakePlatform().input->mModifiers = 0;
        // An assertion here stops the test before its body when the private home could not be
        // made.
        ASSERT_TRUE(dir.isValid());
    }
    // Builds a stored item dictionary with one application folder and one document folder; each
    // folder list is flat pairs of a path followed by its subfolders flag, which the pane test
    // reads back as '+' or '-'.
    VEPlistDictionary dictionaryWithFolders(const QString& apps, const QString& docs)
    {
        VEPlistDictionary d;
        d[QStringLiteral("ClassName")] = str(QStringLiteral("VESearchBarMenuItem"));
        d[QStringLiteral("Enabled")] = VEPlistValue(true);
        d[QStringLiteral("ApplicationSearchPaths")] = VEPlistValue(A{str(apps), VEPlistValue(true)});
        d[QStringLiteral("FileSearchPaths")] = VEPlistValue(A{str(docs), VEPlistValue(true)});
        return d;
    }
    // Returns an item whose index has finished its first pass and whose search field window is
    // open, ready for typing.
    std::unique_ptr<VESearchBarMenuItem> shownItem(const QString& apps, const QString& docs)
    {
        const VEPlistDictionary d = dictionaryWithFolders(apps, docs);
        auto item = std::make_unique<VESearchBarMenuItem>(&d);
        // Waiting here means the files written before the call are already indexed when text is
        // typed.
        item->searchIndex().waitUntilIdle();
        item->show();
        item->grab(); // draws once: the windows exist from now on
        // This only makes a window after the item has been drawn (see
        // ShowingBeforeTheFirstDrawingShowsNoWindow), hence the grab above.
        item->showSearchFieldWindow();
        return item;
    }
    // No recent-items file of the user's reaches the tests.
    VEPrivateHome dir{VEPrivateHome::Variable::DataHome};
};

} // namespace

// Checks what the item reads from its dictionary and writes back, how a missing folder list
// changes that, and which hot key each stored code gives.
TEST_F(SearchBarTest, LoadingRulesAndSaving)
{
    // Both folder lists present: they, the recent lists and the hot key are read.
    VEPlistDictionary d = dictionaryWithFolders(QStringLiteral("/apps"), QStringLiteral("/docs"));
    d[QStringLiteral("RecentApplicationPaths")] = VEPlistValue(A{str("/r/One.app"), str("/r/Two.app")});
    // The second entry is a number, not a path; only the string is kept, so one recent file is
    // read.
    d[QStringLiteral("RecentFilePaths")] = VEPlistValue(A{str("/r/a.txt"), VEPlistValue(qint64(3))});
    d[QStringLiteral("UseRecentItems")] = VEPlistValue(false);
    d[QStringLiteral("HotKeyCode")] = VEPlistValue(qint64(98));
    {
        VESearchBarMenuItem item(&d);
        EXPECT_EQ(item.recentApplicationPaths(), QStringList({"/r/One.app", "/r/Two.app"}));
        EXPECT_EQ(item.recentFilePaths(), QStringList({"/r/a.txt"}));
        EXPECT_FALSE(item.usesRecentItems());
        EXPECT_EQ(item.hotKey(), 98);
        EXPECT_EQ(item.frame().width(), 66);
        // Each folder list is saved in the same flat pair form, so one folder gives an array of 2
        // entries.
        const VEPlistDictionary saved = item.saveDictionary();
        EXPECT_EQ(saved.at(QStringLiteral("ClassName")).toString(), QStringLiteral("VESearchBarMenuItem"));
        EXPECT_EQ(saved.at(QStringLiteral("ApplicationSearchPaths")).arrayValue()->size(), 2u);
        EXPECT_EQ(saved.at(QStringLiteral("HotKeyCode")).toInteger(), 98);
        EXPECT_FALSE(saved.at(QStringLiteral("UseRecentItems")).toBool(true));
        EXPECT_EQ(saved.at(QStringLiteral("RecentApplicationPaths")).arrayValue()->size(), 2u);
    }
    // A folder list missing: defaults for both, recent lists ignored.
    d.erase(QStringLiteral("FileSearchPaths"));
    {
        // With FileSearchPaths gone, the item falls back to default folders for both lists and
        // drops the recent lists, although RecentApplicationPaths is still in the dictionary.
        VESearchBarMenuItem item(&d);
        EXPECT_TRUE(item.recentApplicationPaths().isEmpty());
        EXPECT_TRUE(item.recentFilePaths().isEmpty());
        // Each default application folder must exist on this machine and be searched with its
        // subfolders.
        for (const VESearchFolder& folder : item.searchIndex().applicationSearchPaths()) {
            EXPECT_TRUE(QFileInfo(folder.path).isDir()) << folder.path.toStdString();
            EXPECT_TRUE(folder.subfolders);
        }
    }
    // Hot key codes: absent or 0 give F8, -1 none.
    struct Case {
        std::optional<qint64> stored;
        int expected;
    } cases[] = {{std::nullopt, 100}, {0, 100}, {-1, -1}, {109, 109}};
    // Each case builds a dictionary holding only the hot key, or nothing, so everything else takes
    // its default.
    for (const Case& c : cases) {
        VEPlistDictionary h;
        if (c.stored)
            h[QStringLiteral("HotKeyCode")] = VEPlistValue(*c.stored);
        VESearchBarMenuItem item(&h);
        EXPECT_EQ(item.hotKey(), c.expected);
        // Each item is destroyed at the end of its iteration, so a count of exactly one for 100 in
        // the second case shows the first case's registration was dropped.
        EXPECT_EQ(VEHotKeyManager::sharedHotKeyManager().observersForKeyCode(c.expected).size(),
                  c.expected == -1 ? 0u : 1u);
    }
    // The registration goes with the item.
    EXPECT_TRUE(VEHotKeyManager::sharedHotKeyManager().observersForKeyCode(100).empty());
}

// Adding puts a path at the head; the list caps at forty by dropping the oldest, and adding a path
// already present moves it to the head without a duplicate.
TEST_F(SearchBarTest, RecentListsHoldFortyAndMergeThePlatformsOrder)
{
    VESearchBarMenuItem item(nullptr);
    // 41 adds, /a/0 to /a/40: newest first, so /a/40 leads and /a/0 falls off the end.
    for (int i = 0; i < 41; ++i)
        item._addRecentApp(QStringLiteral("/a/%1.app").arg(i));
    EXPECT_EQ(item.recentApplicationPaths().size(), 40);
    EXPECT_EQ(item.recentApplicationPaths().first(), QStringLiteral("/a/40.app"));
    EXPECT_FALSE(item.recentApplicationPaths().contains(QStringLiteral("/a/0.app")));
    // /a/20 is already listed, so the size stays 40 and it moves to the front.
    item._addRecentApp(QStringLiteral("/a/20.app"));
    EXPECT_EQ(item.recentApplicationPaths().size(), 40);
    EXPECT_EQ(item.recentApplicationPaths().first(), QStringLiteral("/a/20.app"));

    // Before the merge the list is C, A, newest first; merging the platform's A, B puts the
    // platform's order first and keeps C after it, each path once: A, B, C.
    VESearchBarMenuItem merged(nullptr);
    merged._addRecentApp(QStringLiteral("A"));
    merged._addRecentApp(QStringLiteral("C"));
    merged._mergeRecentItems({QStringLiteral("A"), QStringLiteral("B")}, {});
    EXPECT_EQ(merged.recentApplicationPaths(), QStringList({"A", "B", "C"}));
}

// Reads the desktop's recently-used bookmark file in the private data home: documents come out
// with the more recently visited first, applications come from bookmarks' application names
// through the resolver, and the web link is left out.
TEST_F(SearchBarTest, RecentItemsFileFeedsTheRecentLists)
{
    // The space in the name means the href must be percent-encoded for the reader to map it back
    // to this path.
    const QString doc = dir.path() + "/docs/Quarterly Report.odt";
    const QString older = dir.path() + "/docs/old.txt";
    // A desktop entry in the private data home's applications folder; the resolver below maps its
    // name to this path.
    const QString entry = dir.path() + "/data/applications/org.example.Writer.desktop";
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Writer\nExec=writer %U\n");
    // Three bookmarks: a text file whose application the resolver does not know, a document whose
    // application it knows, and a web address.
    const QByteArray xbel =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""
        " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "<bookmark href=\"file://" + QUrl::toPercentEncoding(older, "/") + "\" added=\"2026-01-01T10:00:00Z\""
        " modified=\"2026-01-01T10:00:00Z\" visited=\"2026-01-01T10:00:00Z\"><info><metadata owner=\"http://freedesktop.org\">"
        "<mime:mime-type type=\"text/plain\"/><bookmark:applications>"
        "<bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" modified=\"2026-01-01T10:00:00Z\" count=\"1\"/>"
        "</bookmark:applications></metadata></info></bookmark>\n"
        "<bookmark href=\"file://" + QUrl::toPercentEncoding(doc, "/") + "\" added=\"2026-01-02T10:00:00Z\""
        " modified=\"2026-01-02T10:00:00Z\" visited=\"2026-01-02T10:00:00Z\"><info><metadata owner=\"http://freedesktop.org\">"
        "<mime:mime-type type=\"application/vnd.oasis.opendocument.text\"/><bookmark:applications>"
        "<bookmark:application name=\"org.example.Writer\" exec=\"&apos;writer %u&apos;\" modified=\"2026-01-02T10:00:00Z\" count=\"2\"/>"
        "</bookmark:applications></metadata></info></bookmark>\n"
        "<bookmark href=\"https://example.org/\" added=\"2026-01-03T10:00:00Z\" modified=\"2026-01-03T10:00:00Z\""
        " visited=\"2026-01-03T10:00:00Z\"/>\n"
        "</xbel>\n";
    writeFile(dir.path() + "/data/recently-used.xbel", xbel);
    // Only the known name resolves; any other gives an empty string, and that application is not
    // listed.
    const auto resolver = [&](const QString& name, const QString&) {
        return name == QLatin1String("org.example.Writer") ? entry : QString();
    };
    // recentItemsPath() has to point into the private data home for this to read the file just
    // written; the limit, 40, equals the recent lists' cap tested above.
    const auto lists = VERecentItems::readRecentItemsAtPath(VERecentItems::recentItemsPath(), 40, resolver);
    ASSERT_TRUE(lists);
    // The web address is not a file, so only the two documents remain.
    EXPECT_EQ(lists->docs, QStringList({doc, older}));
    // Only the application that resolved to a path appears; the other one is dropped.
    EXPECT_EQ(lists->apps, QStringList({entry}));
    // Broken XML and a missing file both give no result at all, not empty lists.
    EXPECT_FALSE(VERecentItems::readRecentItemsFromData("<xbel", 40, resolver));
    EXPECT_FALSE(VERecentItems::readRecentItemsAtPath(dir.path() + "/none.xbel", 40, resolver));

    // The item merges the file at creation, unless it is disabled.
    VEPlistDictionary disabled;
    disabled[QStringLiteral("Enabled")] = VEPlistValue(false);
    // A disabled item skips the merge at creation; enabling it later does the merge, so the
    // documents appear only then.
    VESearchBarMenuItem off(&disabled);
    EXPECT_TRUE(off.recentFilePaths().isEmpty());
    off.setEnabled(true);
    EXPECT_EQ(off.recentFilePaths(), QStringList({doc, older}));
}

TEST(SearchBarPlacementTest, ResultWindowBelowTheItemInsideTheScreen)
{
    // The expected frames read with y growing upward: an anchor at 778 on an 800-high screen is
    // near its top, and 'below' means a smaller y.
    const VERect screen(0, 0, 1000, 800);
    struct Case {
        const char* what;
        VEPoint anchor;
        float height;
        VERect expected;
    } cases[] = {
        // Under the field, which starts 4 points right of the anchor and is 60 wide.
        {"below the item", {100, 778}, 160, VERect(104, 617, 280, 160)},
        {"near the right edge: its right edge on the field's", {900, 778}, 16, VERect(964 - 280, 761, 280, 16)},
        {"a field at the screen's very right: 5 points inside", {960, 778}, 16, VERect(1000 - 280 - 5, 761, 280, 16)},
        {"no room below", {100, 100}, 192, VERect(104, 40 + 29, 280, 192)},
    };
    for (const Case& c : cases) {
        // First case: x is the anchor's 100 plus 4, and y is 778 − 160 − 1 = 617, so the window's
        // top edge is at 777, a point under the anchor. Second case: the field ends at 904 + 60 =
        // 964, so x = 964 − 280 = 684. Last case: 100 − 193 falls below 40, and y becomes 40 + 29
        // = 69.
        const VERect frame = VESearchBarMenuItem::resultsWindowFrame(c.anchor, VESize{280, c.height}, screen, 40);
        EXPECT_EQ(frame, c.expected) << c.what;
    }
}

TEST_F(SearchBarTest, TypingShowsResultsAndKeysMoveCloseAndChoose)
{
    const QString apps = dir.path() + "/apps";
    const QString docs = dir.path() + "/docs";
    // Fourteen documents, Note 00 to Note 13 (zero-padded, so 'note 03' later matches just one),
    // plus the bundle, make 15 matches for NOTE.
    for (int i = 0; i < 14; ++i)
        writeFile(QStringLiteral("%1/Note %2.txt").arg(docs).arg(i, 2, 10, QLatin1Char('0')));
    // The bundle is a folder named .app with a file in it; the reveal below expects the .app
    // folder's own path.
    writeFile(apps + "/Notebook.app/x");
    auto item = shownItem(apps, docs);
    // Records the item's tracking events: a 'begin' when the result window opens and an 'end' when
    // it closes.
    VETrackingRecorder tracking(item.get());
    ASSERT_TRUE(item->fieldWindow());
    EXPECT_TRUE(item->fieldWindow()->isVisible());
    EXPECT_FALSE(item->fieldImage().isNull());

    // Matching ignores case: NOTE finds the mixed-case names.
    item->searchField()->setText(QStringLiteral("NOTE"));
    EXPECT_EQ(item->filteredPaths().size(), 15);
    EXPECT_EQ(item->applicationMatchCount(), 1);
    EXPECT_TRUE(item->isResultsWindowVisible());
    // 13 matches or more: 192 points high, scrolling.
    EXPECT_EQ(item->resultsWindow()->frame().height(), 192);
    // Showing the result window began exactly one tracking session.
    EXPECT_EQ(tracking.events, QStringList({"begin"}));
    // The first row is selected as soon as results appear, so a bare Return chooses it.
    EXPECT_EQ(item->resultsTable()->currentIndex().row(), 0);

    // Up and Down in the field move the selection, the text stays.
    press(item->searchField(), Qt::Key_Down);
    // Down, Down, Up from row 0 ends on row 1; the keys go to the field, yet they move the table's
    // selection.
    press(item->searchField(), Qt::Key_Down);
    press(item->searchField(), Qt::Key_Up);
    EXPECT_EQ(item->resultsTable()->selectionModel()->selectedRows().value(0).row(), 1);
    EXPECT_EQ(item->searchField()->text(), QStringLiteral("NOTE"));

    // Emptying the field closes the result window once; the field stays.
    item->searchField()->setText(QString());
    // Clearing the text hides only the result window, adding one 'end' to match the one 'begin'.
    EXPECT_FALSE(item->isResultsWindowVisible());
    EXPECT_TRUE(item->fieldWindow()->isVisible());
    EXPECT_EQ(tracking.events, QStringList({"begin", "end"}));

    // Return with no matches beeps.
    const int beeps = fakePlatform().sounds->mBeeps;
    // With the field empty there is nothing to choose, so Return beeps once and opens nothing.
    press(item->searchField(), Qt::Key_Return);
    EXPECT_EQ(fakePlatform().sounds->mBeeps, beeps + 1);

    // Return opens the selected match and puts it at the head of its recent list.
    item->searchField()->setText(QStringLiteral("note 03"));
    // Only 'Note 03.txt' matches; the application's name has no '03' in it.
    ASSERT_EQ(item->filteredPaths().size(), 1);
    press(item->searchField(), Qt::Key_Return);
    // Choosing closes the field window as well as the results.
    EXPECT_FALSE(item->fieldWindow()->isVisible());
    EXPECT_EQ(fakePlatform().processes->mOpened, QStringList({docs + "/Note 03.txt"}));
    EXPECT_EQ(item->recentFilePaths().value(0), docs + "/Note 03.txt");

    // Alt+Return reveals instead; an application goes to the recent applications.
    item->showSearchFieldWindow();
    item->searchField()->setText(QStringLiteral("book"));
    // The Option bit is set on the fake input state, not on the event, and cleared straight after
    // so later presses open rather than reveal.
    fakePlatform().input->mModifiers = VEOptionKeyBit;
    // Return in the table chooses just as Return in the field does.
    press(item->resultsTable(), Qt::Key_Return);
    fakePlatform().input->mModifiers = 0;
    // Revealed, not opened: the bundle's path goes to mSelected.
    EXPECT_EQ(fakePlatform().processes->mSelected, QStringList({apps + "/Notebook.app"}));
    EXPECT_EQ(item->recentApplicationPaths().value(0), apps + "/Notebook.app");

    // Escape in either window closes both.
    item->showSearchFieldWindow();
    item->searchField()->setText(QStringLiteral("note"));
    // Escape pressed in the table closes both windows.
    press(item->resultsTable(), Qt::Key_Escape);
    EXPECT_FALSE(item->fieldWindow()->isVisible());
    EXPECT_FALSE(item->isResultsWindowVisible());
    item->showSearchFieldWindow();
    item->searchField()->setText(QStringLiteral("note"));
    press(item->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(item->isResultsWindowVisible());

    // A change of the front application closes the windows too.
    item->showSearchFieldWindow();
    item->searchField()->setText(QStringLiteral("note"));
    // Posting the front-application change with no object is enough to close both windows.
    VENotificationCenter::defaultCenter().postNotificationName(kVelmoraFrontApplicationDidChangeNotification, nullptr);
    EXPECT_FALSE(item->fieldWindow()->isVisible());
    EXPECT_FALSE(item->isResultsWindowVisible());
    // However often the windows opened and closed, every 'begin' was matched by an 'end'.
    EXPECT_EQ(tracking.events.count(QStringLiteral("begin")), tracking.events.count(QStringLiteral("end")));
}

TEST_F(SearchBarTest, ShowingBeforeTheFirstDrawingShowsNoWindow)
{
    VESearchBarMenuItem item(nullptr);
    item.showSearchFieldWindow();
    // Before any drawing the call makes no window at all, so the pointer stays null.
    EXPECT_EQ(item.fieldWindow(), nullptr);
    // The hot key shows the field of a drawn item.
    item.show();
    item.grab();
    // 100 is the default key; pressing it on the fake hot keys reaches the drawn item through the
    // shared manager.
    fakePlatform().hotKeys->press(100);
    ASSERT_TRUE(item.fieldWindow());
    EXPECT_TRUE(item.fieldWindow()->isVisible());
    item.hideSearchFieldWindow();
}

TEST_F(SearchBarTest, PaneEditsTheFoldersLive)
{
    const QString base = dir.path();
    // Real folders, since the drop check below refuses paths that do not exist.
    for (const char* name : {"X", "Y", "Z", "W", "A", "B"})
        QDir().mkpath(base + "/" + name);
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = VEPlistValue(true);
    // X, Y and Z are searched with their subfolders, W without; there are no document folders.
    d[QStringLiteral("ApplicationSearchPaths")] =
        VEPlistValue(A{str(base + "/X"), VEPlistValue(true), str(base + "/Y"), VEPlistValue(true), str(base + "/Z"),
                       VEPlistValue(true), str(base + "/W"), VEPlistValue(false)});
    d[QStringLiteral("FileSearchPaths")] = VEPlistValue(A{});
    VESearchBarMenuItem item(&d);
    // Repeated calls return the same pane, so edits made through it reach this item.
    auto* pane = qobject_cast<VESearchBarPrefsPane*>(item.preferencesView());
    ASSERT_TRUE(pane);
    EXPECT_EQ(item.preferencesView(), pane);
    EXPECT_EQ(item.preferencesName(), QStringLiteral("Quick Launcher"));
    VECustomTableView* table = pane->appFoldersTable();
    // One row per path and flag pair: 8 array entries make 4 rows.
    ASSERT_EQ(table->model()->rowCount(), 4);
    // Remove stays off until a row is selected.
    EXPECT_FALSE(pane->appFolderRemoveButton()->isEnabled());
    // Lists the index's application folders as name plus '+' or '-' for the subfolders flag, e.g.
    // 'X+' or 'W-'.
    auto folderNames = [&item] {
        QStringList names;
        for (const VESearchFolder& folder : item.searchIndex().applicationSearchPaths())
            names << QFileInfo(folder.path).fileName() + (folder.subfolders ? "+" : "-");
        return names;
    };

    // Removing rows 1 and 2 of X, Y, Z, W leaves X, W with W selected.
    table->selectRow(1);
    // Adds row 2 to the selected row 1, so Y and Z are both selected.
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(pane->appFolderRemoveButton()->isEnabled());
    // X, which stays, is given stamp 7; after the removal it no longer holds 7, so the removal
    // does not keep the stamps of the remaining folders.
    item.searchIndex().setFolderTimestamp(base + "/X", 7);
    // Passing true works on the application folders; the selection moves to the row after the
    // removed ones, W, now at row 1.
    pane->prefsRemoveFolders(true);
    EXPECT_EQ(folderNames(), QStringList({"X+", "W-"}));
    EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 1);
    EXPECT_FALSE(item.searchIndex().folderTimestamp(base + "/X").has_value() &&
                 item.searchIndex().folderTimestamp(base + "/X") == 7u);
    // Removing the last row (here by Delete) leaves no selection; Delete without
    // a selection changes nothing.
    QKeyEvent deleteKey(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delete removes W, the selected last row, and leaves no row to select.
    QApplication::sendEvent(table, &deleteKey);
    EXPECT_EQ(folderNames(), QStringList({"X+"}));
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    QApplication::sendEvent(table, &deleteKey);
    EXPECT_EQ(folderNames(), QStringList({"X+"}));

    // Dropping A, B on row 1 of X, Y, Z.
    pane->prefsAddFolders(true, {base + "/Y", base + "/Z"});
    // Added folders go to the end, with their subfolders searched.
    EXPECT_EQ(folderNames(), QStringList({"X+", "Y+", "Z+"}));
    // A drop is refused when any path is missing, or when there is no path at all.
    EXPECT_FALSE(VESearchBarPrefsPane::validateDroppedFolders({base + "/A", base + "/missing"}));
    EXPECT_FALSE(VESearchBarPrefsPane::validateDroppedFolders({}));
    ASSERT_TRUE(VESearchBarPrefsPane::validateDroppedFolders({base + "/A", base + "/B"}));
    // Inserting at row 1 puts A and B, in their given order, between X and Y.
    pane->acceptDroppedFolders(true, {base + "/A", base + "/B"}, 1);
    EXPECT_EQ(folderNames(), QStringList({"X+", "A+", "B+", "Y+", "Z+"}));

    // Unticking Subfolders stores timestamp 0 (the index is paused meanwhile, so
    // that no pass overwrites it before it is read) and starts a scan.
    item.searchIndex().waitUntilIdle();
    item.searchIndex().setEnabled(false);
    // The pane's table model is a QStandardItemModel whose column 1 holds each folder's Subfolders
    // check box.
    auto* model = qobject_cast<QStandardItemModel*>(table->model());
    model->item(0, 1)->setCheckState(Qt::Unchecked);
    // The unticking reaches the index at once, without a pass.
    EXPECT_EQ(folderNames().first(), QStringLiteral("X-"));
    EXPECT_EQ(item.searchIndex().folderTimestamp(base + "/X"), 0u);
    item.searchIndex().setEnabled(true);
    // The count is taken just before ticking Subfolders again, so a higher count after waiting
    // shows the tick started a scan.
    const uint64_t scans = item.searchIndex().completedScans();
    model->item(0, 1)->setCheckState(Qt::Checked);
    item.searchIndex().waitUntilIdle();
    EXPECT_GT(item.searchIndex().completedScans(), scans);
    // After that scan, X's stored stamp equals the folder's timestamp on disk.
    EXPECT_EQ(item.searchIndex().folderTimestamp(base + "/X"), VEFileManagerAdditions::timestampForFile(base + "/X"));

    // Recents box and hot key pop-up.
    pane->useRecentsCheckBox()->setChecked(false);
    EXPECT_FALSE(item.usesRecentItems());
    QComboBox* popUp = pane->hotKeyPopUp();
    // The pop-up's items carry key codes as data, and the default 100 is current.
    EXPECT_EQ(popUp->currentData().toInt(), 100);
    // -1 is the 'none' entry; the test then calls prefsChangeHotKey itself to apply the choice.
    popUp->setCurrentIndex(popUp->findData(-1));
    pane->prefsChangeHotKey();
    EXPECT_EQ(item.hotKey(), -1);
    // Choosing none removes the registration for the old key 100.
    EXPECT_TRUE(VEHotKeyManager::sharedHotKeyManager().observersForKeyCode(100).empty());
    popUp->setCurrentIndex(popUp->findData(98));
    pane->prefsChangeHotKey();
    // Choosing 98 registers the item for it once.
    EXPECT_EQ(VEHotKeyManager::sharedHotKeyManager().observersForKeyCode(98).size(), 1u);
}

TEST_F(SearchBarTest, TheIndexFollowsFilesAndApplicationsAsTheyComeAndGo)
{
    const QString apps = dir.path() + "/apps";
    const QString docs = dir.path() + "/home/Documents";
    writeFile(docs + "/old/Kept memo.txt");
    // The entry is found by its Name, 'Plain Editor', not by its file name; the later renaming
    // step depends on this.
    writeFile(apps + "/editor.desktop", "[Desktop Entry]\nType=Application\nName=Plain Editor\nExec=true\n");
    const VEPlistDictionary d = dictionaryWithFolders(apps, docs);
    VESearchBarMenuItem item(&d);
    item.searchIndex().waitUntilIdle();
    // Runs a fresh filter for the text and returns the matching paths.
    const auto found = [&item](const char* text) {
        item.filterPathsWithString(QString::fromUtf8(text));
        return item.filteredPaths();
    };
    // Polls the condition with a limit of 30, since the index follows changes in the background.
    const auto eventually = [](const std::function<bool()>& condition) { return VEXSession::waitUntil(condition, 30); };
    ASSERT_EQ(found("kept memo"), QStringList({docs + "/old/Kept memo.txt"}));

    // Each step changes the folders, then waits for the index to follow.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* text;
        // The exact list the search must give; an empty list means the text must find nothing.
        QStringList expected;
    } steps[] = {
        {"a new document", [&] { writeFile(docs + "/Fresh note.txt", "x"); }, "fresh note", {docs + "/Fresh note.txt"}},
        {"a document in a new folder", [&] { writeFile(docs + "/new/deep/Trip plan.odt"); }, "trip plan",
         {docs + "/new/deep/Trip plan.odt"}},
        {"a document renamed, old name",
         [&] { QFile::rename(docs + "/Fresh note.txt", docs + "/Renamed note.txt"); }, "fresh note", {}},
        {"a document renamed, new name", [] {}, "renamed note", {docs + "/Renamed note.txt"}},
        {"a document deleted", [&] { QFile::remove(docs + "/Renamed note.txt"); }, "renamed note", {}},
        {"a folder moved away", [&] { QDir().rename(docs + "/new", dir.path() + "/elsewhere"); }, "trip plan", {}},
        {"a folder moved in", [&] { QDir().rename(dir.path() + "/elsewhere", docs + "/back"); }, "trip plan",
         {docs + "/back/deep/Trip plan.odt"}},
        {"a folder deleted", [&] { QDir(docs + "/old").removeRecursively(); }, "kept memo", {}},
        {"a new application",
         [&] {
             writeFile(apps + "/viewer.desktop", "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=true\n");
         },
         "picture viewer", {apps + "/viewer.desktop"}},
        {"an application hidden",
         [&] {
             // Rewriting the entry with NoDisplay=true removes it from the results, although the
             // file stays.
             writeFile(apps + "/viewer.desktop",
                       "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=true\nNoDisplay=true\n");
         },
         "picture viewer", {}},
        {"an application renamed inside",
         [&] { writeFile(apps + "/editor.desktop", "[Desktop Entry]\nType=Application\nName=Fancy Pad\nExec=true\n"); },
         "fancy pad", {apps + "/editor.desktop"}},
        {"an application removed", [&] { QFile::remove(apps + "/editor.desktop"); }, "fancy pad", {}},
    };
    // Steps run in order and build on each other: the rename needs the file made two steps before,
    // and the folder moved in is the one moved away.
    for (const Step& step : steps) {
        step.change();
        // On failure, the message shows what the search found at that moment.
        EXPECT_TRUE(eventually([&] { return found(step.text) == step.expected; }))
            << step.what << ": " << found(step.text).join(", ").toStdString();
    }
    // Nothing was listed again for any of it.
    EXPECT_EQ(item.searchIndex().completedScans(), 1u);
}

TEST_F(SearchBarTest, NamesThatAreNotUtf8AreFoundShownAndOpenedByTheirBytes)
{
    const QString docs = dir.path() + "/docs";
    QDir().mkpath(docs);
    // The folder's path as bytes in the file-name encoding; the raw names below are appended to
    // it.
    const QByteArray folder = QFile::encodeName(docs);
    // Latin-1 "café menu.txt", and a folder "d\xFFr" (never UTF-8) holding "inner file.txt".
    const QByteArray latin = folder + "/caf\xE9 menu.txt";
    const QByteArray inner = folder + "/d\xFFr/inner file.txt";
    // POSIX mkdir and open take the raw bytes, which a QString path could not carry unchanged.
    ASSERT_EQ(::mkdir((folder + "/d\xFFr").constData(), 0700), 0);
    for (const QByteArray& path : {latin, inner}) {
        // O_CREAT makes an empty file; the descriptor is closed at once.
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    auto item = shownItem(dir.path() + "/apps", docs);
    struct Case {
        const char* typed;
        QByteArray bytes;
        // What the File column shows: the undecodable byte appears as U+FFFD and the .txt
        // extension is not shown.
        QString shown;
    } cases[] = {
        {"menu", latin, QStringLiteral("caf\uFFFD menu")},
        {"inner file", inner, QStringLiteral("inner file")},
        {"caf\xEF\xBF\xBD", latin, QStringLiteral("caf\uFFFD menu")}, // typed as shown
    };
    for (const Case& c : cases) {
        item->searchField()->setText(QString::fromUtf8(c.typed));
        ASSERT_EQ(item->filteredPaths().size(), 1) << c.typed;
        // Turning the matched path back into bytes must give exactly the bytes on disk, so nothing
        // was lost on the way through QString.
        EXPECT_EQ(VEPathBytes::encode(item->filteredPaths().first()), c.bytes) << c.typed;
        EXPECT_EQ(item->searchTableViewObjectValue(QStringLiteral("File"), 0).toString(), c.shown) << c.typed;
        // Cleared for each case, so each Return's single opened path can be checked.
        fakePlatform().processes->mOpened.clear();
        press(item->searchField(), Qt::Key_Return);
        ASSERT_EQ(fakePlatform().processes->mOpened.size(), 1) << c.typed;
        EXPECT_EQ(VEPathBytes::encode(fakePlatform().processes->mOpened.first()), c.bytes) << c.typed;
        // Return closed the field, so it is reopened for the next case.
        item->showSearchFieldWindow();
    }
    // Deleted by its bytes, it leaves the index (the recent list keeps what was opened).
    ASSERT_EQ(::unlink(inner.constData()), 0);
    // The index must drop the path whose bytes equal the deleted file's, within the limit of 30.
    EXPECT_TRUE(VEXSession::waitUntil(
        [&] {
            const QStringList paths = item->searchIndex().filePaths();
            return std::none_of(paths.begin(), paths.end(),
                                [&](const QString& path) { return VEPathBytes::encode(path) == inner; });
        },
        30));
    // Qt's own removal of the temporary home cannot name these.
    ::unlink(latin.constData());
    ::rmdir((folder + "/d\xFFr").constData());
}

TEST_F(SearchBarTest, SmartResultsCalculateOfferActionsAndCountLaunchesAndTurnOff)
{
    const QString apps = dir.path() + "/apps";
    const QString docs = dir.path() + "/docs";
    writeFile(apps + "/xterm.desktop",
              "[Desktop Entry]\nType=Application\nName=XTerm\nGenericName=Terminal\nExec=xterm\n");
    // An entry with one desktop action, which smart results list indented under the entry.
    writeFile(apps + "/firefox.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox\nGenericName=Web Browser\nExec=firefox %u\n"
              "Actions=new-window;\n[Desktop Action new-window]\nName=New Window\nExec=firefox -new-window\n");
    writeFile(docs + "/Term paper.odt");
    // The name starts like a sum, so '2+3' is both something to calculate and a file match.
    writeFile(docs + "/2+3 notes.txt");
    auto item = shownItem(apps, docs);
    // Smart results are on for a new item.
    ASSERT_TRUE(item->usesSmartResults());
    // Collects each row's File column as shown.
    const auto shown = [&item] {
        QStringList rows;
        for (int row = 0; row < item->numberOfRowsInSearchTableView(); ++row)
            rows << item->searchTableViewObjectValue(QStringLiteral("File"), row).toString();
        return rows;
    };
    // Plain matching finds names holding the text as typed; smart matching adds generic names,
    // letters in order ('frfx'), words in any place ('x term'), action rows and a calculator row,
    // with '*' before '+' so 2+3*4 gives 14.
    struct Case {
        const char* typed;
        QStringList smart;
        QStringList plain;
    } cases[] = {
        {"term", {"XTerm", "Term paper"}, {"XTerm", "Term paper"}},
        {"x term", {"XTerm"}, {}},
        {"browser", {"Firefox", "    New Window"}, {}},
        {"frfx", {"Firefox", "    New Window"}, {}},
        {"2+3*4", {"= 14"}, {}},
        {"2+3", {"= 5", "2+3 notes"}, {"2+3 notes"}},
    };
    // The same cases run with both settings on the live item, smart first.
    for (const bool smart : {true, false}) {
        item->setUsesSmartResults(smart);
        for (const Case& c : cases) {
            item->searchField()->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(shown(), smart ? c.smart : c.plain) << c.typed << (smart ? " (smart)" : " (plain)");
        }
    }
    item->setUsesSmartResults(true);

    // Return on the calculator row copies the result.
    item->searchField()->setText(QStringLiteral("(1.5e3-20)/7"));
    // (1500 − 20) / 7 = 211.428571…; Return on the calculator row copies it to the clipboard with
    // 15 significant digits and launches nothing.
    press(item->searchField(), Qt::Key_Return);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("211.428571428571"));
    EXPECT_TRUE(fakePlatform().processes->mLaunched.isEmpty());

    // An action row starts the action; the launch is counted and kept.
    item->showSearchFieldWindow();
    // This lists the entry and then its action row, so one Down selects the action.
    item->searchField()->setText(QStringLiteral("firefox"));
    press(item->searchField(), Qt::Key_Down);
    press(item->searchField(), Qt::Key_Return);
    // An action is launched as the entry's path, then '#', then the action's id.
    EXPECT_EQ(fakePlatform().processes->mLaunchedActions, QStringList({apps + "/firefox.desktop#new-window"}));
    // Launching an action counts toward its entry's path.
    EXPECT_EQ(item->launchCount(apps + "/firefox.desktop"), 1);
    // Launch counts persist in a user-defaults domain of their own, keyed by entry path.
    const auto stored = VEUserDefaults::standardUserDefaults().persistentDomainForName(
        VESearchBarMenuItem::kLaunchCountsDomain);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->at(apps + "/firefox.desktop").toInteger(), 1);

    // The setting is stored, read back, and the pane's check box changes it.
    EXPECT_TRUE(item->saveDictionary().at(QStringLiteral("SmartResults")).toBool(false));
    auto* pane = qobject_cast<VESearchBarPrefsPane*>(item->preferencesView());
    ASSERT_TRUE(pane && pane->smartResultsCheckBox());
    EXPECT_TRUE(pane->smartResultsCheckBox()->isChecked());
    // Unticking the pane's box turns the setting off on the item directly.
    pane->smartResultsCheckBox()->setChecked(false);
    EXPECT_FALSE(item->usesSmartResults());
    const VEPlistDictionary saved = item->saveDictionary();
    EXPECT_FALSE(saved.at(QStringLiteral("SmartResults")).toBool(true));
    // A new item made from the saved dictionary keeps the setting off and still reads the launch
    // count as 1.
    VESearchBarMenuItem reread(&saved);
    EXPECT_FALSE(reread.usesSmartResults());
    EXPECT_EQ(reread.launchCount(apps + "/firefox.desktop"), 1);
    // Removes the domain so these counts do not carry into other tests.
    VEUserDefaults::standardUserDefaults().removePersistentDomainForName(VESearchBarMenuItem::kLaunchCountsDomain);
}

TEST_F(SearchBarTest, TheFieldsPictureLeavesItsRoundedCornersClear)
{
    auto item = shownItem(dir.path() + "/apps", dir.path() + "/docs");
    const QImage picture = item->fieldImage().toImage();
    ASSERT_FALSE(picture.isNull());
    // Pixel indexes, so the last column and row are one less than the width and the height.
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    // The strip shows through the corners; inside the border the field is white.
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // x = 4 at mid-height lies inside the border.
    EXPECT_EQ(picture.pixelColor(4, picture.height() / 2), QColor(Qt::white));
}

namespace {

// Whether a pixel is about white or fully clear.
bool blank(const QImage& image, int x, int y)
{
    // An alpha under 20 counts as clear, and all three channels above 235 count as white.
    const QColor p = image.pixelColor(x, y);
    return p.alpha() < 20 || (p.red() > 235 && p.green() > 235 && p.blue() > 235);
}

// Renders the widget and its children into an image at the widget's device pixel ratio, then sets
// the image's ratio back to 1.
QImage rendered(QWidget* widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Starting from transparent means whatever the widget leaves unpainted reads as clear in
    // blank().
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground, so the window background is not painted into the
    // image.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace

// The field: a magnifier at its left, long text kept clear of the rounded
// right end, and without a compositing manager no square behind it (its window
// takes the field's rounded shape).
TEST_F(SearchBarTest, TheFieldShowsAMagnifierKeepsTextInsideItsRoundEndAndHasNoSquareBehind)
{
    VEFakeWindowSystem* windows = fakePlatform().windowSystem;
    const bool translucent = windows->mTranslucent;
    // The flag is off only while the item and its windows are made, then restored, so later tests
    // see its earlier value.
    windows->mTranslucent = false;
    const QString apps = dir.path() + "/apps";
    auto item = shownItem(apps, dir.path() + "/docs");
    windows->mTranslucent = translucent;
    VESearchBarTextView* field = item->searchField();
    ASSERT_TRUE(field);
    const int middle = field->height() / 2;

    // The magnifier: drawn in the left third of the empty field, left of the
    // text (the placeholder taken out of the way).
    const QString placeholder = field->placeholderText();
    // With the placeholder removed, only the magnifier can mark the scanned strip; it is put back
    // right after.
    field->setPlaceholderText(QString());
    QImage empty = rendered(field);
    field->setPlaceholderText(placeholder);
    bool drawn = false;
    // Columns 5 to 12 and all rows but four at each edge; a single non-blank pixel is enough.
    for (int x = 5; x < 13; ++x)
        for (int y = 4; y < field->height() - 4; ++y)
            drawn = drawn || !blank(empty, x, y);
    EXPECT_TRUE(drawn);

    // Long text: nothing drawn within the rounding's radius of the right end
    // (and a point more) but the border.
    field->setText(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    // Moves the cursor to the end without selecting, so the text scrolls to show its last letters
    // at the right end; deselect keeps any highlight out of the picture.
    field->end(false);
    field->deselect();
    const QImage full = rendered(field);
    // The radius is half the height. The scan runs from one point inside it up to two points
    // before the edge, skipping the border, over five rows round the middle; e.g. height 22 and
    // width 200 give x from 188 to 197.
    const int radius = field->height() / 2;
    for (int x = field->width() - radius - 1; x < field->width() - 2; ++x)
        for (int y = middle - 2; y <= middle + 2; ++y)
            EXPECT_TRUE(blank(full, x, y)) << x << "," << y;
    field->clear();

    // No square behind the field: the corners of its window are outside its shape.
    QWidget* window = item->fieldWindow();
    // The window's mask is its shape: its corners must fall outside it and its centre inside.
    const QRegion shape = window->mask();
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(window->width() - 1, window->height() - 1)));
    EXPECT_TRUE(shape.contains(QPoint(window->width() / 2, window->height() / 2)));
}

// Nothing matches: one row says so, and it is nothing to choose; the list has
// rounded corners as the other pop-ups have, and each row shows the typed
// letters it matched.
TEST_F(SearchBarTest, NoMatchSaysSoInARowAndTheRowsShowTheMatchedLetters)
{
    const QString apps = dir.path() + "/apps";
    const QString docs = dir.path() + "/docs";
    writeFile(docs + "/Quarterly Figures.txt");
    auto item = shownItem(apps, docs);
    // 'zzqqx' matches nothing, yet the result window is still shown, with one row.
    item->searchField()->setText(QStringLiteral("zzqqx"));
    EXPECT_TRUE(item->isResultsWindowVisible());
    QAbstractItemModel* model = item->resultsTable()->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("No results"));
    // The row cannot be selected, so Return has nothing to choose and beeps.
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsSelectable);
    const int beeps = fakePlatform().sounds->mBeeps;
    press(item->searchField(), Qt::Key_Return);
    EXPECT_EQ(fakePlatform().sounds->mBeeps, beeps + 1);
    EXPECT_TRUE(fakePlatform().processes->mOpened.isEmpty());

    // The list's corners are rounded: clear outside the rounding.
    item->searchField()->setText(QStringLiteral("fig"));
    ASSERT_EQ(model->rowCount(), 1);
    // Rendered without a window background: corners with alpha under 20 and an opaque centre show
    // the rounding.
    const QImage list = rendered(item->resultsWindow());
    EXPECT_LT(list.pixelColor(0, 0).alpha(), 20);
    EXPECT_LT(list.pixelColor(list.width() - 1, list.height() - 1).alpha(), 20);
    EXPECT_EQ(list.pixelColor(list.width() / 2, list.height() / 2).alpha(), 255);

    // The letters each row matched, as (start, length) in its name.
    using Ranges = QList<QPair<int, int>>;
    // Ranges are measured in the name without its extension: in 'Quarterly Figures', 'Figures'
    // starts at 10. 'FIG quar' matches regardless of case and gives the ranges sorted by start;
    // 'qfs' picks letters in order, at 0, 10 and 16; empty or unmatched text gives no ranges.
    const struct {
        const char* name;
        const char* typed;
        Ranges ranges;
    } cases[] = {
        {"Quarterly Figures", "fig", {{10, 3}}},
        {"Quarterly Figures", "FIG quar", {{0, 4}, {10, 3}}},
        {"Quarterly Figures", "qfs", {{0, 1}, {10, 1}, {16, 1}}},
        {"XTerm", "", {}},
        {"XTerm", "zz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VESearchBarMenuItem::matchedRanges(QString::fromUtf8(c.name), QString::fromUtf8(c.typed)), c.ranges)
            << c.name << " / " << c.typed;
    // The row for 'fig' carries the same ranges under kMatchedRangesRole.
    EXPECT_EQ(model->data(model->index(0, 1), VESearchBarMenuItem::kMatchedRangesRole).value<Ranges>(),
              (Ranges{{10, 3}}));
}

// The placeholder fits the field whole beside the magnifier.
TEST_F(SearchBarTest, ThePlaceholderFitsBesideTheMagnifier)
{
    auto item = shownItem(dir.path() + "/apps", dir.path() + "/docs");
    VESearchBarTextView* field = item->searchField();
    ASSERT_TRUE(field);
    // The room left for text is the field's width minus the magnifier's room, the end's room and
    // twice 2 points.
    const int room = field->width() - VESearchBarTextView::kMagnifierRoom - VESearchBarTextView::kEndRoom - 2 * 2;
    EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(field->placeholderText()), room);
}
