/*
 * Tests of the switcher's preferences pane and the auto-hide toggle item: display and check-box
 * options, the two never-hide lists (adding, removing, key presses and drops), the desktop cover's
 * colour, and the toggle's hot key. Each test builds an item, calls preferencesView so the pane
 * exists, then drives the pane's widgets. It checks the item's state, its saved dictionary and the
 * observers held by the shared hot key manager. The fixture writes minimal desktop entries into a
 * temporary directory, which the lists then hold by path.
 */
#include "switching/VEApplicationSwitcherMenuItem.h"
#include "switching/VEApplicationSwitcherPrefsPane.h"
#include "switching/VEDesktopView.h"
#include "switching/VEHideToggleMenuItem.h"
#include "tests/switching/switching_test_support.h"

#include "platform/fake/VEFakeSoundPlayer.h"
#include "services/VEHotKeyManager.h"
#include "widgets/VEColorWell.h"
#include "widgets/VECustomTableView.h"
#include "widgets/VEOpenPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

using Switcher = VEApplicationSwitcherMenuItem;
using Pane = VEApplicationSwitcherPrefsPane;

class SwitcherPrefsTest : public SwitchingTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the fakes the tests use (processes, sounds) exist before
        // anything else here.
        SwitchingTest::SetUp();
        ASSERT_TRUE(mDir.isValid());
        // Run before every test so that no switcher the toggle class holds from an earlier test
        // carries over; the test of a toggle without a switcher relies on this.
        VEHideToggleMenuItem::_forgetAppSwitcherItem();
    }

    // A desktop entry for an application, made on disk.
    QString makeApplication(const QString& name)
    {
        // The returned path, not the entry's Name, is what the pane's lists store and compare
        // against.
        const QString path = mDir.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Only Type, Name and Exec are written; the add chooser test adds NoDisplay or Hidden to
        // entries like this to have them refused.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/true\n").arg(name).toUtf8());
        return path;
    }

    // Holds every entry a test makes; QTemporaryDir removes it and its files when the fixture is
    // destroyed.
    QTemporaryDir mDir;
};

QStringList namesIn(VECustomTableView* table)
{
    QStringList names;
    // Reads column 0 of each row; the table shows the file name (such as "X.desktop"), as the drop
    // test checks.
    for (int row = 0; row < table->model()->rowCount(); ++row)
        names << table->model()->index(row, 0).data().toString();
    return names;
}

} // namespace

TEST_F(SwitcherPrefsTest, DisplayRowsChangeTheStripAtOnce)
{
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    activate(logo);
    // A null dictionary gives the defaults: display option 0, sorting off, auto-hide option shown.
    Switcher item(nullptr);
    // preferencesView builds the pane; prefsPane is only read after it, and both return the same
    // widget.
    ASSERT_TRUE(item.preferencesView());
    Pane* pane = item.prefsPane();
    EXPECT_EQ(item.preferencesView(), pane);
    EXPECT_EQ(pane->prefsDisplayOptionsMatrix()->checkedId(), 0);
    EXPECT_EQ(item.title(), QStringLiteral("xlogo"));

    // Button ids stand for what the strip shows: 0 icon and title, 1 icon only, 2 title only.
    pane->prefsDisplayOptionsMatrix()->button(2)->click();
    EXPECT_FALSE(item.showsIcon());
    EXPECT_TRUE(item.showsText());
    EXPECT_FALSE(item.hasImage());
    EXPECT_EQ(item.title(), QStringLiteral("xlogo"));
    pane->prefsDisplayOptionsMatrix()->button(1)->click();
    EXPECT_TRUE(item.showsIcon());
    EXPECT_FALSE(item.showsText());
    // With the icon only, the item has no title at all, not just an empty one.
    EXPECT_FALSE(item.title());
    pane->prefsDisplayOptionsMatrix()->button(0)->click();
    EXPECT_TRUE(item.showsIcon());
    EXPECT_TRUE(item.showsText());

    // Check boxes take effect in the item (and in the next menu).
    pane->prefsSortApplicationsCheckBox()->click();
    // Both clicks flip defaults: sorting goes from off to on and the auto-hide option from shown
    // to hidden.
    pane->prefsShowAutoHideCheckBox()->click();
    EXPECT_TRUE(item.sortsAlphabetically());
    EXPECT_FALSE(item.showsAutoHideOption());
    const VEPlistDictionary saved = item.saveDictionary();
    EXPECT_TRUE(saved.at(QStringLiteral("SortAlphabetically")).toBool());
    // The default of true in toBool makes a missing key fail here, so the key must be saved as
    // false.
    EXPECT_FALSE(saved.at(QStringLiteral("ShowAutoHideOption")).toBool(true));
}

TEST_F(SwitcherPrefsTest, AddingRemovingAndDroppingApplications)
{
    Switcher item(nullptr);
    item.preferencesView();
    Pane* pane = item.prefsPane();
    VECustomTableView* table = pane->prefsNoAutoHideTable();
    // The remove button stays disabled while its table has no selection.
    EXPECT_FALSE(pane->prefsFileRemoveButton()->isEnabled());

    const QString a = makeApplication(QStringLiteral("Alpha"));
    // The same application twice gives two rows.
    pane->addFilesForButton(pane->prefsFileAddButton(), {a});
    pane->addFilesForButton(pane->prefsFileAddButton(), {a});
    // Duplicates are not collapsed: the list and the table both hold two rows.
    EXPECT_EQ(item.noAutoHideList(), (QStringList{a, a}));
    EXPECT_EQ(table->model()->rowCount(), 2);

    QStringList five;
    for (const char* name : {"One", "Two", "Three", "Four", "Five"})
        five << makeApplication(QString::fromLatin1(name));
    pane->addFilesForButton(pane->prefsFileOthersAddButton(), five);
    VECustomTableView* others = pane->prefsNoAutoHideOthersTable();
    // The new item starts with the file manager on this list.
    ASSERT_EQ(item.noAutoHideOthersList().size(), 6);
    // Called directly, bypassing the disabled button, to show an empty selection removes nothing.
    pane->prefsRemoveFiles(pane->prefsFileOthersRemoveButton()); // nothing selected: nothing happens
    EXPECT_EQ(item.noAutoHideOthersList().size(), 6);
    // Rows 2 and 4 of six (One and Three): four remain, row 2 selected.
    others->selectionModel()->select(others->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    others->selectionModel()->select(others->model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(pane->prefsFileOthersRemoveButton()->isEnabled());
    // Row 2 holds Two and row 4 holds Four, so One, Three and Five remain after the file manager;
    // the selection moves to row 2, now Three.
    pane->prefsRemoveFiles(pane->prefsFileOthersRemoveButton());
    EXPECT_EQ(item.noAutoHideOthersList(), (QStringList{kFileManager, five[0], five[2], five[4]}));
    EXPECT_EQ(others->selectedRowNumbers(), QList<int>{2});

    // The delete key removes the selection; without one it beeps.
    others->setFocus();
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // The key acts on the selected row 2 (Three), leaving the file manager, One and Five.
    QApplication::sendEvent(others, &backspace);
    EXPECT_EQ(item.noAutoHideOthersList(), (QStringList{kFileManager, five[0], five[4]}));
    others->clearSelection();
    const int beeps = mFakes->sounds->mBeeps;
    // With no selection the same key removes nothing and plays one beep through the fake sound
    // player.
    QApplication::sendEvent(others, &backspace);
    EXPECT_EQ(mFakes->sounds->mBeeps, beeps + 1);

    // Three applications dropped at row 1 of the never-hide table become rows 1 to 3.
    const QStringList dropped{makeApplication(QStringLiteral("X")), makeApplication(QStringLiteral("Y")),
                              makeApplication(QStringLiteral("Z"))};
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : dropped)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // Row 1, column 0 means "insert before the second copy of Alpha"; the three paths keep their
    // drag order.
    EXPECT_TRUE(table->model()->canDropMimeData(&data, Qt::CopyAction, 1, 0, {}));
    EXPECT_TRUE(table->model()->dropMimeData(&data, Qt::CopyAction, 1, 0, {}));
    EXPECT_EQ(item.noAutoHideList(), (QStringList{a, dropped[0], dropped[1], dropped[2], a}));
    EXPECT_EQ(namesIn(table).mid(1, 3), (QStringList{QStringLiteral("X.desktop"), QStringLiteral("Y.desktop"),
                                                    QStringLiteral("Z.desktop")}));

    // Anything that is not an application refuses the whole drag.
    const QString text = mDir.filePath(QStringLiteral("notes.txt"));
    // Creating an empty file is enough: its extension alone makes it no application.
    QFile(text).open(QIODevice::WriteOnly);
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(dropped[0]), QUrl::fromLocalFile(text)});
    // One bad URL refuses the whole drop, so the valid first URL is not added either.
    EXPECT_FALSE(table->model()->canDropMimeData(&mixed, Qt::CopyAction, 0, 0, {}));
    EXPECT_FALSE(table->model()->dropMimeData(&mixed, Qt::CopyAction, 0, 0, {}));
    QMimeData empty;
    EXPECT_FALSE(table->model()->canDropMimeData(&empty, Qt::CopyAction, 0, 0, {}));
    // Still the five rows from before: no refused drop changed the list.
    EXPECT_EQ(item.noAutoHideList().size(), 5);
}

TEST_F(SwitcherPrefsTest, ColourOptionChangesTheCoverAtOnce)
{
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    activate(logo);
    VEPlistDictionary d;
    d[QStringLiteral("ClassName")] = QStringLiteral("VEApplicationSwitcherMenuItem");
    // With AutoHide set, the cover exists and is shown as soon as the item is built.
    d[QStringLiteral("AutoHide")] = true;
    Switcher item(&d);
    VEDesktopBlockerWindow* cover = item.desktopBlockerWindow();
    EXPECT_TRUE(cover->isVisible());
    item.preferencesView();
    Pane* pane = item.prefsPane();
    EXPECT_TRUE(pane->prefsHideDesktopCheckBox()->isChecked());
    // Option 0 draws the desktop image, option 1 a plain colour taken from the well.
    EXPECT_EQ(pane->prefsHideDesktopOptionsMatrix()->checkedId(), 0);

    // The well is set before option 1 is chosen; choosing it takes the well's current colour.
    pane->prefsHideDesktopColorWell()->setColor(QColor(200, 30, 40));
    pane->prefsHideDesktopOptionsMatrix()->button(1)->click();
    ASSERT_TRUE(item.hideDesktopColor());
    EXPECT_EQ(*item.hideDesktopColor(), QColor(200, 30, 40));
    EXPECT_EQ(cover->backgroundColor(), QColor(200, 30, 40));
    EXPECT_FALSE(cover->desktopView()->drawsDesktopImage());
    // Once option 1 is chosen, a colour picked by the user reaches the cover at once.
    pane->prefsHideDesktopColorWell()->takeColorFromUser(QColor(1, 2, 3));
    EXPECT_EQ(cover->backgroundColor(), QColor(1, 2, 3));

    pane->prefsHideDesktopOptionsMatrix()->button(0)->click();
    // Going back to the image clears the stored colour and restores the cover's default colour.
    EXPECT_FALSE(item.hideDesktopColor());
    EXPECT_EQ(cover->backgroundColor(), VEDesktopBlockerWindow::defaultColor());
    EXPECT_TRUE(cover->desktopView()->drawsDesktopImage());

    // Switching the cover off fades it out and disables its options.
    pane->prefsHideDesktopCheckBox()->click();
    EXPECT_FALSE(item.hidesDesktop());
    EXPECT_FALSE(pane->prefsHideDesktopColorWell()->isEnabled());
    // A fade direction of -1 is the fade-out the cover runs when hiding is switched off.
    EXPECT_EQ(cover->desktopView()->fadeDirection(), -1);
}

TEST_F(SwitcherPrefsTest, HideToggleFollowsTheSwitcherAndItsHotKey)
{
    QWidget strip;
    auto* switcher = new Switcher(nullptr);
    switcher->setParent(&strip);
    VEPlistDictionary d;
    d[QStringLiteral("ClassName")] = QStringLiteral("VEHideToggleMenuItem");
    d[QStringLiteral("Enabled")] = true;
    auto* toggle = new VEHideToggleMenuItem(&d);
    toggle->setParent(&strip);
    // A toggle built without a HotKeyCode gets 98 and saves it, so it is registered at
    // construction.
    EXPECT_EQ(toggle->hotKey(), 98);
    EXPECT_EQ(toggle->saveDictionary().at(QStringLiteral("HotKeyCode")).toInteger(), 98);
    EXPECT_EQ(toggle->frame().width(), 20);
    EXPECT_EQ(toggle->preferencesName(), QStringLiteral("Auto-Hide Button"));
    VEHotKeyManager& keys = VEHotKeyManager::sharedHotKeyManager();
    // Exactly one observer: the toggle itself, registered for code 98.
    EXPECT_EQ(keys.observersForKeyCode(98).size(), 1u);

    // Simulates a press of the registered key; the switcher's auto-hide state and the toggle's
    // button both follow it.
    keys._hotKeyHit(98);
    EXPECT_TRUE(switcher->autoHidesOthers());
    EXPECT_TRUE(toggle->button()->isChecked());
    // The switcher's own menu entry turns the button off as well.
    switcher->toggleAutoHideOthers();
    EXPECT_FALSE(toggle->button()->isChecked());
    toggle->button()->click();
    EXPECT_TRUE(switcher->autoHidesOthers());
    EXPECT_TRUE(toggle->button()->isChecked());
    // A disabled item ignores the hot key.
    toggle->setEnabled(false);
    keys._hotKeyHit(98);
    // The hit was ignored, so auto-hide stays on from the earlier click.
    EXPECT_TRUE(switcher->autoHidesOthers());
    toggle->setEnabled(true);

    // The pane: the hide options view moves between the two panes.
    QWidget* switcherPane = switcher->preferencesView();
    // One hide options view is moved into whichever pane asked for preferencesView last; it is
    // never copied.
    QWidget* hideOptions = switcher->prefsPane()->prefsHideOptionsView();
    EXPECT_TRUE(switcherPane->isAncestorOf(hideOptions));
    QWidget* togglePane = toggle->preferencesView();
    EXPECT_TRUE(togglePane->isAncestorOf(hideOptions));
    EXPECT_FALSE(switcherPane->isAncestorOf(hideOptions));
    switcher->preferencesView();
    EXPECT_TRUE(switcherPane->isAncestorOf(hideOptions));

    // The file manager setting belongs to the switcher.
    EXPECT_FALSE(toggle->fileManagerHideOthersCheckBox()->isChecked());
    toggle->fileManagerHideOthersCheckBox()->click();
    // The toggle's check box writes the switcher's setting, not one of its own.
    EXPECT_TRUE(switcher->finderShouldHideOthers());

    // No hot key: nothing registered, -1 stored, and a new item registers nothing.
    QComboBox* popUp = toggle->hotKeyPopUp();
    // The pop-up's item data are key codes; -1 stands for no hot key.
    EXPECT_EQ(popUp->currentData().toInt(), 98);
    popUp->setCurrentIndex(popUp->findData(-1));
    // The selection only takes effect through prefsChangeHotKey, which drops the old registration.
    toggle->prefsChangeHotKey();
    EXPECT_TRUE(keys.observersForKeyCode(98).empty());
    const VEPlistDictionary saved = toggle->saveDictionary();
    EXPECT_EQ(saved.at(QStringLiteral("HotKeyCode")).toInteger(), -1);
    VEHideToggleMenuItem again(&saved);
    // A dictionary holding -1 registers no key, so 98 stays free.
    EXPECT_EQ(again.hotKey(), -1);
    EXPECT_TRUE(keys.observersForKeyCode(98).empty());
    popUp->setCurrentIndex(popUp->findData(100));
    toggle->prefsChangeHotKey();
    EXPECT_EQ(keys.observersForKeyCode(100).size(), 1u);
    delete toggle;
    // Deleting the toggle removes its registration for 100.
    EXPECT_TRUE(keys.observersForKeyCode(100).empty());
}

// The cover options the toggle's pane shows are the switcher's: removing the
// toggle while it shows them leaves the switcher's pane whole.
TEST_F(SwitcherPrefsTest, RemovingTheToggleWhileItShowsTheCoverOptionsKeepsThemForTheSwitcher)
{
    QWidget strip;
    auto* switcher = new Switcher(nullptr);
    switcher->setParent(&strip);
    auto* toggle = new VEHideToggleMenuItem(nullptr);
    toggle->setParent(&strip);
    QWidget* switcherPane = switcher->preferencesView();
    QWidget* hideOptions = switcher->prefsPane()->prefsHideOptionsView();
    // The view now lives in the toggle's pane, the case the deletion below must survive.
    ASSERT_TRUE(toggle->preferencesView()->isAncestorOf(hideOptions));

    delete toggle;
    // The view outlived its pane's owner and is still the switcher's.
    ASSERT_EQ(switcher->prefsPane()->prefsHideOptionsView(), hideOptions);
    switcher->preferencesView();
    EXPECT_TRUE(switcherPane->isAncestorOf(hideOptions));
    switcher->prefsPane()->prefsHideDesktopCheckBox()->click();
    // The moved-back options still drive the switcher.
    EXPECT_TRUE(switcher->hidesDesktop());
}

TEST_F(SwitcherPrefsTest, HideToggleWithoutASwitcherDoesNothing)
{
    VEHideToggleMenuItem toggle(nullptr);
    toggle.doAction();
    toggle.button()->click();
    // With no switcher, clicking leaves the button unchecked and the action changes nothing.
    EXPECT_FALSE(toggle.button()->isChecked());
    EXPECT_TRUE(toggle.preferencesView());
}

TEST_F(SwitcherPrefsTest, ADropBelowTheLastRowAddsAtTheEndAndOneOnARowAboveIt)
{
    Switcher item(nullptr);
    item.preferencesView();
    Pane* pane = item.prefsPane();
    VECustomTableView* table = pane->prefsNoAutoHideTable();
    table->resize(300, 200);
    table->show();
    const QStringList three{makeApplication(QStringLiteral("One")), makeApplication(QStringLiteral("Two")),
                            makeApplication(QStringLiteral("Three"))};
    pane->addFilesForButton(pane->prefsFileAddButton(), three);
    // Dragged to a point of the table, as the view hands the drop to its model.
    auto dropAt = [&](const QString& path, QPoint point) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget* viewport = table->viewport();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    };
    const QRect last = table->visualRect(table->model()->index(2, 0));
    // Leaves room below the last row so the point at 686 falls on empty space, not on a row.
    ASSERT_LT(last.bottom() + 30, table->viewport()->height());
    const QString below = makeApplication(QStringLiteral("Below"));
    // Below all rows: appended at the end.
    dropAt(below, QPoint(20, last.bottom() + 20));
    EXPECT_EQ(item.noAutoHideList(), (QStringList{three[0], three[1], three[2], below}));
    const QRect first = table->visualRect(table->model()->index(0, 0));
    const QString onFirst = makeApplication(QStringLiteral("OnFirst"));
    // Near the top of row 0: inserted above it, so the new entry becomes the first.
    dropAt(onFirst, QPoint(20, first.top() + 2));
    EXPECT_EQ(item.noAutoHideList().first(), onFirst);
    EXPECT_EQ(item.noAutoHideList().size(), 5);
}

TEST_F(SwitcherPrefsTest, TheAddChooserOffersNoEntryMarkedNoDisplayOrHidden)
{
    Switcher item(nullptr);
    item.preferencesView();
    Pane* pane = item.prefsPane();
    const QString shown = makeApplication(QStringLiteral("Shown"));
    // Like makeApplication but with extra keys appended to the entry.
    auto writeEntry = [&](const QString& name, const char* extra) {
        const QString path = mDir.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name.toUtf8() + "\nExec=/bin/true\n" + extra);
        return path;
    };
    const QString noDisplay = writeEntry(QStringLiteral("Helper"), "NoDisplay=true\n");
    const QString hidden = writeEntry(QStringLiteral("Deleted"), "Hidden=true\n");
    std::optional<VEOpenPanelRequest> asked;
    // Replaces the dialog: records the request and answers with all three paths, including the two
    // the filter refuses.
    VEOpenPanel::setRunner([&](const VEOpenPanelRequest& request) {
        asked = request;
        return QStringList{shown, noDisplay, hidden};
    });
    // A dialog that shows up instead is closed, so that the test ends.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(50);
    pane->prefsAddFiles(pane->prefsFileAddButton());
    // Clearing the runner puts the real dialog back for later tests.
    VEOpenPanel::setRunner({});
    ASSERT_TRUE(asked);
    ASSERT_TRUE(asked->accepts);
    EXPECT_TRUE(asked->accepts(shown));
    EXPECT_FALSE(asked->accepts(noDisplay));
    EXPECT_FALSE(asked->accepts(hidden));
    EXPECT_TRUE(asked->allowsMultipleSelection);
    // Although the runner returned three paths, only the accepted one was added, so the pane
    // applies the filter to the answer too.
    EXPECT_EQ(item.noAutoHideList(), QStringList{shown});
}

TEST_F(SwitcherPrefsTest, AStoredHotKeyCodeThatNamesNoKeyIsSavedBackUnchanged)
{
    VEHotKeyManager& keys = VEHotKeyManager::sharedHotKeyManager();
    struct Case {
        const char* name;
        VEPlistValue stored;
    };
    // Values outside the 32-bit range, one stored as a real; none of them names a key.
    const Case cases[] = {
        {"2^40", VEPlistValue(qint64(1) << 40)},
        {"-2^40", VEPlistValue(-(qint64(1) << 40))},
        {"1e12 as a real", VEPlistValue(1e12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VEPlistDictionary t;
        t[QStringLiteral("ClassName")] = QStringLiteral("VEHideToggleMenuItem");
        t[QStringLiteral("HotKeyCode")] = c.stored;
        VEHideToggleMenuItem toggle(&t);
        // The value is saved back exactly as stored, type included, not clamped or converted.
        EXPECT_EQ(toggle.saveDictionary().at(QStringLiteral("HotKeyCode")), c.stored);
        // No key has that code: nothing is registered, not even a clamped one.
        EXPECT_TRUE(keys.observersForKeyCode(INT32_MAX).empty());
        EXPECT_TRUE(keys.observersForKeyCode(INT32_MIN).empty());
        EXPECT_TRUE(keys.observersForKeyCode(VEHideToggleMenuItem::kDefaultHotKey).empty());
    }
}
