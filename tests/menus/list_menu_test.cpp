/*
 * Tests of VEListMenuItem, a menu item that shows a list of files and folders as a pull-down menu,
 * and of the folder submenus it builds. Each test runs under a fixture that installs the fake
 * platform, whose clock and process records the tests read, and that builds a temporary tree
 * holding Tools.app, F with report.txt and Sub/deep.txt, notes.txt and "Chapter 1.5". A test sets
 * the item's list and options, builds the menu with updateListMenu, an enter event or a click, and
 * compares the visible entries from the support helpers. Folder submenus are VELazyMenu objects
 * that stay empty until menuWillOpen, and setMTime gives a folder a distinct modification time so
 * that a change is seen.
 */
#include "menus/VEListMenuItem.h"
#include "menus/VETypeSelect.h"
#include "tests/menus/list_menu_support.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "strip/VEMenuItemRegistry.h"
#include "tests/support/VEXSession.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {
using listmenutest::entries;
using listmenutest::setMTime;
using listmenutest::touch;
using listmenutest::type;

// Returns the first action whose raw text equals the title, hidden entries and separators
// included, or nullptr when none matches. The text is compared as stored, so a shown "R&D" must be
// looked up as "R&&D".
QAction* entryTitled(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Each test gets a fresh temporary tree and a freshly installed fake platform, so no state carries
// over between tests.
class ListMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake platform is kept so that tests can move its clock (type-select pauses) and read
        // which paths were opened or launched.
        mFakes = &installFakePlatform();
        // A fatal failure here stops the test before its body runs, so no test works in an invalid
        // directory.
        ASSERT_TRUE(mDir.isValid());
        mRoot = mDir.path();
        // A directory named with .app, which the menu shows as "Tools", without its suffix.
        QDir(mRoot).mkpath(QStringLiteral("Tools.app"));
        QDir(mRoot).mkpath(QStringLiteral("F/Sub"));
        touch(mRoot + QStringLiteral("/F/report.txt"));
        touch(mRoot + QStringLiteral("/F/Sub/deep.txt"));
        touch(mRoot + QStringLiteral("/notes.txt"));
        // A name whose dot is not followed by a real extension, so that titles keep it whole.
        touch(mRoot + QStringLiteral("/Chapter 1.5"));
    }

    // Joins a name under the temporary root; names may hold subpaths such as "F/Sub".
    QString path(const QString& name) const { return mRoot + QLatin1Char('/') + name; }

    VEFakePlatform* mFakes = nullptr;
    // The temporary directory and everything in it are removed when the fixture is destroyed.
    QTemporaryDir mDir;
    QString mRoot;
};

TEST_F(ListMenuTest, NewAndStoredItemsKeepEveryKey)
{
    // A null dictionary gives the defaults: extension shown, all other options off, empty list.
    VEListMenuItem fresh(nullptr);
    EXPECT_TRUE(fresh.showsPathExtension());
    EXPECT_FALSE(fresh.showsFolderContents());
    EXPECT_FALSE(fresh.usesLargeIcons());
    EXPECT_FALSE(fresh.runsScripts());
    EXPECT_TRUE(fresh.itemList().isEmpty());

    // A dictionary lacking the booleans reads them all as NO.
    VEPlistDictionary sparse;
    sparse[QStringLiteral("ClassName")] = QStringLiteral("VEListMenuItem");
    // With the keys absent, showsPathExtension reads as false, unlike the default of an item made
    // from nothing.
    VEListMenuItem fromSparse(&sparse);
    EXPECT_FALSE(fromSparse.showsPathExtension());

    // Numbers count as booleans too.
    VEPlistDictionary stored;
    stored[QStringLiteral("ClassName")] = QStringLiteral("VEListMenuItem");
    // Stored paths are normalised on reading: "~/x/../y" becomes the home folder plus "/y", and
    // the separator marker is kept as it is.
    stored[QStringLiteral("ItemList")] =
        VEPlistArray{VEPlistValue(path(QStringLiteral("notes.txt"))), VEPlistValue("<SeparatorItem>"),
                     VEPlistValue(QStringLiteral("~/x/../y"))};
    // The integer 1 is read as true, as the test checks below.
    stored[QStringLiteral("UseLargeIcons")] = 1;
    stored[QStringLiteral("ShowFolderContents")] = true;
    stored[QStringLiteral("ShowPathExtension")] = true;
    stored[QStringLiteral("RunScripts")] = true;
    stored[QStringLiteral("Title")] = QStringLiteral("Docs");
    stored[QStringLiteral("Enabled")] = true;
    VEListMenuItem item(&stored);
    EXPECT_EQ(item.itemList(), (QStringList{path(QStringLiteral("notes.txt")), QStringLiteral("<SeparatorItem>"),
                                            QDir::homePath() + QStringLiteral("/y")}));
    EXPECT_TRUE(item.usesLargeIcons());
    EXPECT_TRUE(item.showsFolderContents());
    EXPECT_TRUE(item.runsScripts());

    // Saving writes true booleans even where the stored values were numbers, keeps all three list
    // entries, and writes no Image key for an item without a picture.
    const VEPlistDictionary saved = item.saveDictionary();
    EXPECT_EQ(saved.at(QStringLiteral("ClassName")).toString(), QStringLiteral("VEListMenuItem"));
    EXPECT_EQ(saved.at(QStringLiteral("Title")).toString(), QStringLiteral("Docs"));
    EXPECT_EQ(saved.at(QStringLiteral("UseLargeIcons")), VEPlistValue(true));
    EXPECT_EQ(saved.at(QStringLiteral("ShowFolderContents")), VEPlistValue(true));
    EXPECT_EQ(saved.at(QStringLiteral("ShowPathExtension")), VEPlistValue(true));
    EXPECT_EQ(saved.at(QStringLiteral("RunScripts")), VEPlistValue(true));
    EXPECT_EQ(saved.at(QStringLiteral("ItemList")).arrayValue()->size(), 3u);
    EXPECT_FALSE(saved.contains(QStringLiteral("Image")));

    // Title and picture are written only when the item has them, and read back.
    VEListMenuItem bare(nullptr);
    // An empty title counts as no title, so the key is left out.
    bare.setTitle(QString());
    EXPECT_FALSE(bare.saveDictionary().contains(QStringLiteral("Title")));
    // A 16 by 16 picture is saved and read back, and its size survives the round trip.
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    bare.setImage(picture);
    VEPlistDictionary withImage = bare.saveDictionary();
    ASSERT_TRUE(withImage.contains(QStringLiteral("Image")));
    VEListMenuItem again(&withImage);
    EXPECT_TRUE(again.hasImage());
    EXPECT_EQ(again.image().size(), QSize(16, 16));
}

TEST_F(ListMenuTest, RegisteredAndMadeFromFileDrops)
{
    // Registering puts the class in the shared registry, so createItem can make an item from its
    // class name.
    VEListMenuItem::registerClass();
    auto made = VEMenuItemRegistry::shared().createItem(QStringLiteral("VEListMenuItem"), nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->className(), QStringLiteral("VEListMenuItem"));

    // What the preferences window does with a dropped folder.
    VEListMenuItem item(nullptr);
    item.setTitle(QStringLiteral("F"));
    item.setItemList({path(QStringLiteral("F"))});
    item.setShowsFolderContents(true);
    item.setRunsScripts(true);
    EXPECT_EQ(item.title().value_or(QString()), QStringLiteral("F"));
    EXPECT_TRUE(item.showsFolderContents());
    EXPECT_TRUE(item.runsScripts());
}

TEST_F(ListMenuTest, SetItemListResolvesLinks)
{
    const QString link = path(QStringLiteral("link-to-notes"));
    // A symbolic link in the list is stored as its target.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("notes.txt")), link));
    VEListMenuItem item(nullptr);
    // "F/./Sub/" is cleaned to "F/Sub": the "." step and the trailing slash go.
    item.setItemList({link, QStringLiteral("<SeparatorItem>"), path(QStringLiteral("F/./Sub/"))});
    EXPECT_EQ(item.itemList(), (QStringList{path(QStringLiteral("notes.txt")), QStringLiteral("<SeparatorItem>"),
                                            path(QStringLiteral("F/Sub"))}));
}

// The pointer coming to the item builds the menu before the click; the click
// keeps it.
TEST_F(ListMenuTest, ThePointerComingToTheItemBuildsTheMenu)
{
    VEListMenuItem item(nullptr);
    item.setItemList({path(QStringLiteral("notes.txt"))});
    // No menu exists before the pointer arrives.
    ASSERT_EQ(item.menu(), nullptr);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&item, &enter);
    QMenu* built = item.menu();
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(entries(built).contains(QStringLiteral("notes.txt")));
    // A second enter event keeps the menu already built and does not build a new one.
    QCoreApplication::sendEvent(&item, &enter);
    EXPECT_EQ(item.menu(), built);
}

TEST_F(ListMenuTest, MenuOfApplicationSeparatorAndFolder)
{
    VEListMenuItem item(nullptr);
    EXPECT_EQ(item.menu(), nullptr);
    item.setItemList({path(QStringLiteral("Tools.app")), QStringLiteral("<SeparatorItem>"), path(QStringLiteral("F")),
                      path(QStringLiteral("notes.txt")), path(QStringLiteral("missing.pdf"))});
    // Until updateListMenu is called, the item has no menu, as checked just above.
    item.updateListMenu();
    QMenu* menu = item.menu();
    ASSERT_NE(menu, nullptr);
    // The first entry is the pull-down's hidden, empty title entry.
    ASSERT_FALSE(menu->actions().isEmpty());
    // entries() skips this hidden entry, so the lists compared below start with the first real
    // entry.
    EXPECT_TRUE(menu->actions().constFirst()->text().isEmpty());
    EXPECT_FALSE(menu->actions().constFirst()->isVisible());
    // Tools.app shows as "Tools", the marker becomes a separator, and a missing file is still
    // listed under its name.
    EXPECT_EQ(entries(menu), (QStringList{QStringLiteral("Tools"), QStringLiteral("-"), QStringLiteral("F"),
                                          QStringLiteral("notes.txt"), QStringLiteral("missing.pdf")}));

    // The folder's submenu is empty until it opens, then lists the folder.
    QAction* folder = entryTitled(menu, QStringLiteral("F"));
    ASSERT_NE(folder, nullptr);
    auto* submenu = qobject_cast<VELazyMenu*>(folder->menu());
    ASSERT_NE(submenu, nullptr);
    // The folder's submenu holds no actions until it is about to open.
    EXPECT_TRUE(submenu->actions().isEmpty());
    submenu->menuWillOpen();
    EXPECT_EQ(entries(submenu), (QStringList{QStringLiteral("report.txt"), QStringLiteral("Sub")}));
    // Deeper folders are filled the same way.
    auto* deeper = qobject_cast<VELazyMenu*>(entryTitled(submenu, QStringLiteral("Sub"))->menu());
    ASSERT_NE(deeper, nullptr);
    deeper->menuWillOpen();
    EXPECT_EQ(entries(deeper), QStringList{QStringLiteral("deep.txt")});

    // Opened again unchanged: the same entries stay; after a change: listed anew.
    QAction* report = entryTitled(submenu, QStringLiteral("report.txt"));
    // Reopening without a change keeps the very same QAction objects.
    submenu->menuWillOpen();
    EXPECT_EQ(entryTitled(submenu, QStringLiteral("report.txt")), report);
    touch(path(QStringLiteral("F/added.txt")));
    // A file added within the same second may leave the folder's time unchanged, so a fixed time
    // different from the current one is set to make the change visible.
    setMTime(path(QStringLiteral("F")), 1000000000);
    submenu->menuWillOpen();
    // The new file sorts by title before report.txt.
    EXPECT_EQ(entries(submenu),
              (QStringList{QStringLiteral("added.txt"), QStringLiteral("report.txt"), QStringLiteral("Sub")}));
}

TEST_F(ListMenuTest, FolderEntriesAreInTitleOrderWhateverTheListingOrder)
{
    // Made in an order that is neither the shown one nor its reverse, so that
    // no directory listing order passes by chance.
    QDir(mRoot).mkpath(QStringLiteral("Order"));
    // Names that test the sort: numbers, case, an accented initial and mixed-case titles.
    for (const char* name : {"Track 10.ogg", "b.txt", "Zeta", "A.txt", "track 9.ogg", "a.txt", "Éclair.txt", "10.txt",
                             "9.txt"})
        touch(path(QStringLiteral("Order/") + QString::fromUtf8(name)));
    // The expected order is natural and case-insensitive: 9 before 10, "A.txt" just before
    // "a.txt", "Éclair" among the E's, and "track 9.ogg" before "Track 10.ogg".
    const QStringList shown = {QStringLiteral("9.txt"),        QStringLiteral("10.txt"),     QStringLiteral("A.txt"),
                               QStringLiteral("a.txt"),        QStringLiteral("b.txt"),      QStringLiteral("Éclair.txt"),
                               QStringLiteral("track 9.ogg"), QStringLiteral("Track 10.ogg"), QStringLiteral("Zeta")};

    VEListMenuItem item(nullptr);
    item.setItemList({path(QStringLiteral("Order"))});
    item.updateListMenu();
    auto* submenu = qobject_cast<VELazyMenu*>(entryTitled(item.menu(), QStringLiteral("Order"))->menu());
    ASSERT_NE(submenu, nullptr);
    submenu->menuWillOpen();
    EXPECT_EQ(entries(submenu), shown);

    // Spliced into the main menu, in the same order, after the entries before it.
    item.setItemList({path(QStringLiteral("notes.txt")), path(QStringLiteral("Order"))});
    item.setShowsFolderContents(true);
    item.updateListMenu();
    EXPECT_EQ(entries(item.menu()), QStringList{QStringLiteral("notes.txt")} + shown);
}

TEST_F(ListMenuTest, EntriesAreAsHighAsTheirIcons)
{
    // Small and large icons, in the main menu and in a folder's submenu: each
    // entry holds its whole icon, and large icons make higher entries.
    int smallHeight = 0;
    // Small icons run first so that smallHeight holds the tallest small entry when the large-icon
    // pass compares against it.
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large icons" : "small icons");
        const int side = large ? VEIconManager::kLargeSide : VEIconManager::kSmallSide;
        VEListMenuItem item(nullptr);
        item.setUsesLargeIcons(large);
        item.setItemList({path(QStringLiteral("notes.txt")), path(QStringLiteral("F"))});
        item.updateListMenu();
        QMenu* menu = item.menu();
        ASSERT_NE(menu, nullptr);
        auto* submenu = qobject_cast<VELazyMenu*>(entryTitled(menu, QStringLiteral("F"))->menu());
        ASSERT_NE(submenu, nullptr);
        submenu->menuWillOpen();
        for (QMenu* shown : {menu, static_cast<QMenu*>(submenu)}) {
            // Polishing and resizing lay out the menu, so actionGeometry gives real entry heights.
            shown->ensurePolished();
            shown->adjustSize();
            for (QAction* action : shown->actions()) {
                // Hidden entries and entries without icons, such as separators, are skipped.
                if (!action->isVisible() || action->icon().isNull())
                    continue;
                SCOPED_TRACE(action->text().toStdString());
                EXPECT_GE(shown->actionGeometry(action).height(), side);
                // The menu's style reports the chosen icon side as its small icon size, so the
                // menu draws icons at that side.
                EXPECT_EQ(shown->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, shown), side);
                // Each large-icon entry must be taller than the tallest entry measured with small
                // icons.
                if (large)
                    EXPECT_GT(shown->actionGeometry(action).height(), smallHeight);
                else
                    smallHeight = std::max(smallHeight, shown->actionGeometry(action).height());
            }
        }
    }
}

TEST_F(ListMenuTest, EmptyListShowsNoFilesFound)
{
    VEListMenuItem item(nullptr);
    item.updateListMenu();
    ASSERT_NE(item.menu(), nullptr);
    // An empty list gives a single entry, "No Files Found", which is disabled.
    EXPECT_EQ(entries(item.menu()), QStringList{QStringLiteral("No Files Found")});
    EXPECT_FALSE(entryTitled(item.menu(), QStringLiteral("No Files Found"))->isEnabled());
}

TEST_F(ListMenuTest, SplicedFolderContentsAndTopLevelChanges)
{
    VEListMenuItem item(nullptr);
    // With splicing, F is replaced by report.txt and Sub, giving four visible entries: Tools,
    // separator, report.txt, Sub.
    item.setItemList({path(QStringLiteral("Tools.app")), QStringLiteral("<SeparatorItem>"), path(QStringLiteral("F"))});
    item.setShowsFolderContents(true);
    item.updateListMenu();
    const QStringList spliced = entries(item.menu());
    ASSERT_EQ(spliced.size(), 4);
    EXPECT_EQ(spliced.mid(0, 2), (QStringList{QStringLiteral("Tools"), QStringLiteral("-")}));
    EXPECT_TRUE(spliced.contains(QStringLiteral("report.txt")) && spliced.contains(QStringLiteral("Sub")));
    // A subfolder inside a spliced folder still gets its own submenu.
    EXPECT_NE(entryTitled(item.menu(), QStringLiteral("Sub"))->menu(), nullptr);

    // Building the menu recorded every folder (packages included): the tests
    // see only changes made after it (the click after the first one kept
    // rebuilding the menu while nothing had changed).
    EXPECT_FALSE(item._topLevelFoldersHaveChanged());
    touch(path(QStringLiteral("F/new.txt")));
    setMTime(path(QStringLiteral("F")), 1000000000);
    EXPECT_TRUE(item._topLevelFoldersHaveChanged());
    EXPECT_FALSE(item._topLevelFoldersHaveChanged());

    // A click after the spliced folder changed builds the menu again, with the
    // new file; a click without a change keeps the menu.
    const auto click = [&item] {
        QTimer::singleShot(50, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        item.mouseDown(&event);
    };
    click();
    // QPointer becomes null if the menu is deleted, which shows whether a click rebuilt it.
    QPointer<QMenu> kept = item.menu();
    ASSERT_FALSE(kept.isNull());
    click();
    EXPECT_FALSE(kept.isNull());
    // A click with nothing changed keeps the same menu object.
    EXPECT_EQ(item.menu(), kept.data());
    touch(path(QStringLiteral("F/later.txt")));
    // A time different from the earlier one, so the folder counts as changed again.
    setMTime(path(QStringLiteral("F")), 1100000000);
    click();
    // The rebuilt menu lists the file added since the last click.
    EXPECT_TRUE(entries(item.menu()).contains(QStringLiteral("later.txt")));
}

TEST_F(ListMenuTest, AMenuTallerThanTheScreenScrollsInOneColumn)
{
    // Spliced contents three screens tall, with small and large icons.
    QDir(mRoot).mkpath(QStringLiteral("Many"));
    const int screenHeight = QApplication::primaryScreen()->availableGeometry().height();
    // About three screens of 16 pixel rows: on an 800 pixel screen, 3 * 800 / 16 gives 150 files.
    for (int i = 0; i < 3 * screenHeight / 16; ++i)
        touch(path(QStringLiteral("Many/file %1.txt").arg(i, 4, 10, QLatin1Char('0'))));
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large icons" : "small icons");
        VEListMenuItem item(nullptr);
        item.setUsesLargeIcons(large);
        item.setShowsFolderContents(true);
        item.setItemList({path(QStringLiteral("Many")), path(QStringLiteral("notes.txt"))});
        item.updateListMenu();
        QMenu* menu = item.menu();
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(10, 10));
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        // A menu no taller than the screen and narrower than half of it scrolls rather than
        // wrapping into columns.
        EXPECT_LE(menu->geometry().height(), screen.height());
        EXPECT_LT(menu->geometry().width(), screen.width() / 2);
        // Every entry, the last one too, lies in the one column.
        const QList<QAction*> actions = menu->actions();
        // Index 1 is the first visible entry, since index 0 is the hidden title entry.
        const int column = menu->actionGeometry(actions.at(1)).x();
        for (QAction* action : actions) {
            if (action->isVisible()) {
                EXPECT_EQ(menu->actionGeometry(action).x(), column) << action->text().toStdString();
            }
        }
        // The file listed after the spliced folder comes last in the menu.
        EXPECT_EQ(actions.constLast()->text(), QStringLiteral("notes.txt"));
        menu->close();
    }
}

TEST_F(ListMenuTest, TypingHighlightsTheFirstEntryBeginningWithTheText)
{
    // A title with "&", to check that typing matches the shown character.
    touch(path(QStringLiteral("R&D notes.txt")));
    VEListMenuItem item(nullptr);
    item.setItemList({path(QStringLiteral("Tools.app")), QStringLiteral("<SeparatorItem>"), path(QStringLiteral("F")),
                      path(QStringLiteral("notes.txt")), path(QStringLiteral("R&D notes.txt")),
                      path(QStringLiteral("Chapter 1.5"))});
    item.updateListMenu();
    QMenu* menu = item.menu();
    menu->popup(QPoint(10, 10));
    // Text of the highlighted entry, or an empty string when nothing is highlighted.
    const auto active = [menu] { return menu->activeAction() ? menu->activeAction()->text() : QString(); };

    // One text while typing goes on, case aside; text that begins no title
    // leaves the highlight; "&" is matched as shown.
    type(menu, QStringLiteral("N"));
    EXPECT_EQ(active(), QStringLiteral("notes.txt"));
    type(menu, QStringLiteral("ox"));
    EXPECT_EQ(active(), QStringLiteral("notes.txt"));
    // Moving the fake clock past the pause starts a new text, so "r& " matches "R&D notes.txt",
    // whose stored text has the "&" doubled.
    mFakes->time->advanceMilliseconds(VETypeSelect::kPauseMs + 1);
    type(menu, QStringLiteral("r& "));
    EXPECT_EQ(active(), QStringLiteral("R&&D notes.txt"));
    // A pause starts a new text; the folder's submenu entry counts too.
    mFakes->time->advanceMilliseconds(VETypeSelect::kPauseMs + 1);
    type(menu, QStringLiteral("f"));
    EXPECT_EQ(active(), QStringLiteral("F"));
    // A command key is the menu's own.
    listmenutest::key(menu, Qt::Key_C, QStringLiteral("c"), Qt::ControlModifier);
    EXPECT_EQ(active(), QStringLiteral("F"));
    menu->close();
}

TEST_F(ListMenuTest, TitlesHideOnlyRealExtensions)
{
    VEListMenuItem item(nullptr);
    EXPECT_EQ(item._titleForPath(path(QStringLiteral("notes.txt"))), QStringLiteral("notes.txt"));
    EXPECT_EQ(item._titleForPath(path(QStringLiteral("Tools.app"))), QStringLiteral("Tools"));
    // "Chapter 1.5" stays whole, as ".5" is not taken as an extension.
    EXPECT_EQ(item._titleForPath(path(QStringLiteral("Chapter 1.5"))), QStringLiteral("Chapter 1.5"));
    item.setShowsPathExtension(false);
    EXPECT_EQ(item._titleForPath(path(QStringLiteral("notes.txt"))), QStringLiteral("notes"));
    // Even with extensions hidden, "Chapter 1.5" keeps its ".5".
    EXPECT_EQ(item._titleForPath(path(QStringLiteral("Chapter 1.5"))), QStringLiteral("Chapter 1.5"));
    // An application's name stays whole; a desktop file without a name is a file name.
    touch(path(QStringLiteral("viewer.desktop")),
          "[Desktop Entry]\nType=Application\nName=Image Viewer 2.Pro\nExec=true\n");
    EXPECT_EQ(item._titleForPath(path(QStringLiteral("viewer.desktop"))), QStringLiteral("Image Viewer 2.Pro"));
    touch(path(QStringLiteral("broken.desktop")), "not an entry");
    // Without a valid entry the file name is used, and as extensions are still hidden,
    // "broken.desktop" becomes "broken".
    EXPECT_EQ(item._titleForPath(path(QStringLiteral("broken.desktop"))), QStringLiteral("broken"));

    // "&" is shown as it stands, not taken as a shortcut marker.
    touch(path(QStringLiteral("R&D.txt")));
    item.setItemList({path(QStringLiteral("R&D.txt"))});
    item.updateListMenu();
    // With extensions hidden, "R&D.txt" shows as "R&D", whose stored text has the "&" doubled.
    EXPECT_EQ(entries(item.menu()), QStringList{QStringLiteral("R&&D")});
}

TEST_F(ListMenuTest, EventsThatDropTheMenu)
{
    VEListMenuItem item(nullptr);
    item.setItemList({path(QStringLiteral("notes.txt"))});
    // Rebuilds the menu and reports whether one now exists, so each step below starts from a built
    // menu.
    const auto built = [&item] {
        item.updateListMenu();
        return item.menu() != nullptr;
    };
    ASSERT_TRUE(built());
    // Only options that change the entries drop the menu: the scripts option and an unchanged
    // value keep it, while the other setters and a new list clear it.
    item.setRunsScripts(true);
    EXPECT_NE(item.menu(), nullptr) << "the run-scripts setting keeps the menu";
    item.setShowsFolderContents(false);
    EXPECT_NE(item.menu(), nullptr) << "the same value keeps the menu";
    item.setShowsFolderContents(true);
    EXPECT_EQ(item.menu(), nullptr);
    ASSERT_TRUE(built());
    item.setShowsPathExtension(false);
    EXPECT_EQ(item.menu(), nullptr);
    ASSERT_TRUE(built());
    item.setUsesLargeIcons(true);
    EXPECT_EQ(item.menu(), nullptr);
    ASSERT_TRUE(built());
    item.setItemList({});
    EXPECT_EQ(item.menu(), nullptr);
}

TEST_F(ListMenuTest, ChoosingOpensOrRunsScripts)
{
    const QString script = path(QStringLiteral("hello.sh"));
    // The script creates "ran" next to itself, which shows that it really ran.
    touch(script, "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
    VEListMenuItem item(nullptr);
    item.setItemList({path(QStringLiteral("notes.txt")), script});
    item.updateListMenu();

    entryTitled(item.menu(), QStringLiteral("notes.txt"))->trigger();
    entryTitled(item.menu(), QStringLiteral("hello.sh"))->trigger();
    // With scripts not run, both choices are passed to the platform to open, in the order chosen.
    EXPECT_EQ(mFakes->processes->mOpened, (QStringList{path(QStringLiteral("notes.txt")), script}));

    // Running scripts: the script runs and is not opened.
    mFakes->processes->mOpened.clear();
    // This setting keeps the built menu, so the same entries can be triggered again.
    item.setRunsScripts(true);
    entryTitled(item.menu(), QStringLiteral("hello.sh"))->trigger();
    EXPECT_TRUE(mFakes->processes->mOpened.isEmpty());
    // Waits for the script's file instead of checking at once, since the script runs as a separate
    // process.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return QFile::exists(path(QStringLiteral("ran"))); }, 10));
    // A document is still opened.
    entryTitled(item.menu(), QStringLiteral("notes.txt"))->trigger();
    EXPECT_EQ(mFakes->processes->mOpened, QStringList{path(QStringLiteral("notes.txt"))});

    // An application's desktop entry is launched, not opened as a text.
    const QString entry = path(QStringLiteral("editor.desktop"));
    touch(entry, "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    item.setItemList({entry});
    item.updateListMenu();
    entryTitled(item.menu(), QStringLiteral("Editor"))->trigger();
    // The desktop entry is launched, and the open list still holds only notes.txt from before.
    EXPECT_EQ(mFakes->processes->mLaunched, QStringList{entry});
    EXPECT_EQ(mFakes->processes->mOpened.size(), 1);
}

} // namespace
