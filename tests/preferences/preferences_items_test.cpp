// The preferences window on the fake platform, its items table on the live
// list: rows, status, panes, titles, removal, the add panel, reordering and
// the drop decisions.
#include "tests/preferences/preferences_test_support.h"

using namespace prefstest;

// Each showPrefs call lands on the "Menu Items" pane, whatever pane was chosen before. The current
// pane and the toolbar's selected identifier are checked together, so the two must stay in step.
TEST_F(PreferencesTest, WindowOpensOnTheMenuItemsPaneAndSwitchesPanes)
{
    mPrefs->showPrefs();
    ASSERT_TRUE(mPrefs->window());
    EXPECT_EQ(mPrefs->window()->windowTitle(), QStringLiteral("Velmora Preferences"));
    EXPECT_EQ(mPrefs->currentPane(), mPrefs->menuItemsView());
    EXPECT_EQ(mPrefs->selectedToolbarItemIdentifier(), QStringLiteral("Menu Items"));
    // The "General" toolbar item goes through toolbarItemSelected, the same handler a toolbar
    // click reaches. The pane switch and the identifier change both come from that one call.
    mPrefs->toolbarItemSelected(mPrefs->toolbarItem(QStringLiteral("General")));
    EXPECT_EQ(mPrefs->currentPane(), mPrefs->generalView());
    EXPECT_EQ(mPrefs->selectedToolbarItemIdentifier(), QStringLiteral("General"));
    // Every opening starts on "Menu Items" again.
    mPrefs->showPrefs();
    EXPECT_EQ(mPrefs->currentPane(), mPrefs->menuItemsView());
    // Rows are the live list.
    EXPECT_EQ(mPrefs->itemsTable()->model()->rowCount(), mController->menuItems().size());
}

TEST_F(PreferencesTest, RowsShowNamesIconsAndStatusAndTheStatusMenuSwitchesItems)
{
    mPrefs->showPrefs();
    QAbstractItemModel* model = mPrefs->itemsTable()->model();
    // rowOfClass gives a negative row when no row holds the class. The ASSERT stops the test
    // before that row is used as a model index.
    const int prefsRow = rowOfClass(QStringLiteral("VEPreferencesMenuItem"));
    ASSERT_GE(prefsRow, 0);
    EXPECT_EQ(model->data(model->index(prefsRow, 0)).toString(), QStringLiteral("Preferences Button"));
    // An item with an empty name: "No Name" in grey with the generic icon.
    const int standIn = rowOfClass(QStringLiteral("VEVolumeMenuItem"));
    // Only the live item's title is cleared, with no reload call. The model must still answer "No
    // Name" at once, so it reads the controller's item list when asked, not a copy made at
    // showPrefs.
    mController->menuItems()[standIn]->setTitle(QString());
    EXPECT_EQ(model->data(model->index(standIn, 0)).toString(), QStringLiteral("No Name"));
    // The grey foreground marks the missing name. The non-null pixmap shows that a generic icon is
    // still supplied for a nameless item.
    EXPECT_EQ(model->data(model->index(standIn, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(model->data(model->index(standIn, 0), Qt::DecorationRole).value<QPixmap>().isNull());

    // The status menu: "On" tag 1, "Off" tag 0.
    QMenu* menu = mPrefs->statusMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("On"));
    EXPECT_EQ(menu->actions()[0]->data().toInt(), 1);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Off"));
    // The status menu acts on the selected row, so the VEVolumeMenuItem row is selected before an
    // action is triggered.
    mPrefs->selectRow(standIn);
    // "Off" (data 0) must disable the item, show "Off" in column 1, keep the selection on the same
    // row and leave a clipping pass pending. "On" (data 1) then enables the item again.
    menu->actions()[1]->trigger();
    EXPECT_FALSE(mController->menuItems()[standIn]->isEnabled());
    EXPECT_EQ(model->data(model->index(standIn, 1)).toString(), QStringLiteral("Off"));
    EXPECT_EQ(mPrefs->selectedRow(), standIn);
    EXPECT_TRUE(mController->isClippingPassPending());
    menu->actions()[0]->trigger();
    EXPECT_TRUE(mController->menuItems()[standIn]->isEnabled());
}

TEST_F(PreferencesTest, SelectionShowsTheItemsPaneOrTheNoSettingsText)
{
    mPrefs->showPrefs();
    const int prefsRow = rowOfClass(QStringLiteral("VEPreferencesMenuItem"));
    // Selecting the VEPreferencesMenuItem row shows that item's own pane, placed inside the
    // settings box.
    mPrefs->selectRow(prefsRow);
    QWidget* pane = mController->menuItems()[prefsRow]->preferencesView();
    EXPECT_EQ(mPrefs->currentPrefsView(), pane);
    EXPECT_TRUE(mPrefs->settingsBox()->isAncestorOf(pane));
    const int standIn = rowOfClass(QStringLiteral("VEVolumeMenuItem"));
    // Moving to an item without a pane shows the no-settings text and takes the previous pane out
    // of the box. Its parentWidget becomes null, so it is detached rather than just hidden.
    mPrefs->selectRow(standIn);
    EXPECT_EQ(mPrefs->currentPrefsView(), mPrefs->noSettingsText());
    EXPECT_EQ(pane->parentWidget(), nullptr);
    // The clock brings its own pane.
    const int clock = rowOfClass(QStringLiteral("VEClockMenuItem"));
    mPrefs->selectRow(clock);
    EXPECT_EQ(mPrefs->currentPrefsView(), mController->menuItems()[clock]->preferencesView());
}

// An item whose settings pane needs more room than the window's design size.
class VEWidePaneItem final : public VETestItem {
public:
    // The item reports the class name "VEWidePaneItem", which rowOfClass uses below to find its
    // row.
    explicit VEWidePaneItem(QSize needs) : VETestItem(20, QStringLiteral("VEWidePaneItem")), mNeeds(needs) {}
    QWidget* preferencesView() override
    {
        // The pane is built on the first request and kept in mPane, so every call returns the same
        // widget. Tests can then compare it by pointer with currentPrefsView.
        if (!mPane) {
            mPane = std::make_unique<QWidget>();
            mPane->setMinimumSize(mNeeds);
        }
        return mPane.get();
    }

private:
    // The minimum size the pane asks for; the window must make room for it.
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
    // design is read right after showPrefs, before any wide pane is selected, so it is the
    // window's starting size.
    const QSize design = window->size();
    struct Case {
        const char* what;
        QSize needs;
    };
    // One case fits on the screen once the window grows. The other can never fit, so the window
    // must stop at the free area.
    const Case cases[] = {
        {"a little wider and taller than the box", design + QSize(40, 60)},
        {"larger than the whole screen", area.size() + QSize(200, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // addMenuItem hands the item to the controller, and reloadData makes the table show the
        // new row before it is selected.
        auto* item = new VEWidePaneItem(c.needs);
        mController->addMenuItem(item);
        mPrefs->reloadData();
        mPrefs->selectRow(rowOfClass(QStringLiteral("VEWidePaneItem")));
        // processEvents lets the pending layout and resize run before the window is measured.
        QCoreApplication::processEvents();
        QWidget* pane = item->preferencesView();
        ASSERT_EQ(mPrefs->currentPrefsView(), pane);
        // The window grew, but stays on the screen's free area.
        EXPECT_GT(window->width(), design.width());
        EXPECT_GT(window->height(), design.height());
        EXPECT_LE(window->width(), area.width());
        EXPECT_LE(window->height(), area.height());
        // Width and height are each bounded by the free area. Only the window's top-left corner is
        // checked to lie inside it.
        EXPECT_TRUE(area.contains(window->geometry().topLeft()));
        // The pane keeps its size; what does not fit scrolls.
        EXPECT_GE(pane->width(), c.needs.width());
        EXPECT_GE(pane->height(), c.needs.height());
        // Row 0 is selected before removal, so the item being removed no longer has its pane shown
        // in the box.
        mPrefs->selectRow(0);
        mController->removeMenuItem(item); // and deleted with it
    }
}

TEST_F(PreferencesTest, ReopeningOnAWidePaneGivesTheWindowTheWidthThePaneNeeds)
{
    mPrefs->showPrefs();
    QMainWindow* window = mPrefs->window();
    auto* scroll = mPrefs->settingsBox()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const int design = window->width();
    // A pane a little wider than the box offers at the design size.
    auto* item = new VEWidePaneItem(QSize(scroll->maximumViewportSize().width() + 48, 100));
    mController->addMenuItem(item);
    mPrefs->reloadData();
    mPrefs->selectRow(rowOfClass(QStringLiteral("VEWidePaneItem")));
    QCoreApplication::processEvents();
    const int grown = window->width();
    ASSERT_GT(grown, design);
    ASSERT_LT(grown, QGuiApplication::primaryScreen()->availableGeometry().width());
    // Closed and opened again on the same item: whatever size the window
    // remembers, the pane gets its width again.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        // processEvents finishes the close before showPrefs opens the window again.
        window->close();
        QCoreApplication::processEvents();
        mPrefs->showPrefs();
        QCoreApplication::processEvents();
        ASSERT_EQ(mPrefs->currentPrefsView(), item->preferencesView());
        EXPECT_GE(window->width(), grown);
        // A viewport at least as wide as the pane's minimum width means the pane is shown whole
        // across, with no horizontal scrolling.
        EXPECT_GE(scroll->viewport()->width(), item->preferencesView()->minimumWidth());
    }
    // As above, the item's pane leaves the box before the item is removed.
    mPrefs->selectRow(0);
    mController->removeMenuItem(item);
}

// A new list menu, selected, and its pane's title field.
static QLineEdit* addListMenu(VEPreferencesController* prefs)
{
    // Matrix button 0 is the list-menu type; the add-panel test below checks this. addPanelOK adds
    // the item and selects it, so currentPrefsView is the new item's pane.
    prefs->addMenuItem();
    prefs->addItemTypeMatrix()->button(0)->setChecked(true);
    prefs->addPanelOK();
    QWidget* pane = prefs->currentPrefsView();
    // The field is the pane's QLineEdit as found by findChild. nullptr comes back when no pane is
    // current or the pane has no line edit.
    return pane ? pane->findChild<QLineEdit*>() : nullptr;
}

TEST_F(PreferencesTest, SettingsHeadingShowsAnAmpersandInTheTitle)
{
    mPrefs->showPrefs();
    ASSERT_NE(addListMenu(mPrefs.get()), nullptr);
    const int row = mPrefs->selectedRow();
    VEMenuItem* item = mController->menuItems()[row];
    // The title mixes an ampersand with a non-ASCII letter. Selecting row 0 and then this row
    // again makes the heading be built anew from the new title.
    item->setTitle(QStringLiteral("Projekte & \u00fc"));
    mPrefs->selectRow(0);
    mPrefs->selectRow(row);
    ASSERT_EQ(item->preferencesName(), QStringLiteral("Projekte & \u00fc"));
    // The group box reads "&" as a mnemonic marker: doubled, it shows as typed.
    EXPECT_EQ(mPrefs->settingsBox()->title(), QStringLiteral("Projekte && \u00fc"));
}

TEST_F(PreferencesTest, TitleEditedInThePaneShowsInTheTableAndTheHeadingAtOnce)
{
    mPrefs->showPrefs();
    QLineEdit* field = addListMenu(mPrefs.get());
    ASSERT_NE(field, nullptr);
    const int row = mPrefs->selectedRow();
    QAbstractItemModel* model = mPrefs->itemsTable()->model();
    // The table repaints a row when the model says that it changed.
    int rowUpdates = 0;
    QObject guard;
    QObject::connect(model, &QAbstractItemModel::dataChanged, &guard,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // A change counts only if its row range covers the row and it starts in
                         // column 0. A change at (row, 0) to (row, 1) adds 1; one starting in
                         // column 1 adds nothing.
                         rowUpdates += from.row() <= row && row <= to.row() && from.column() == 0;
                     });
    // A model reset repaints every row, so it counts as well.
    QObject::connect(model, &QAbstractItemModel::modelReset, &guard, [&] { ++rowUpdates; });
    for (const QString& title : {QStringLiteral("Work"), QStringLiteral("Projekte & Co")}) {
        SCOPED_TRACE(title.toStdString());
        rowUpdates = 0;
        field->setText(title);
        // setText alone does not emit editingFinished, so it is emitted by hand. The pane commits
        // the title on that signal.
        emit field->editingFinished();
        EXPECT_EQ(mController->menuItems()[row]->preferencesName(), title);
        EXPECT_GT(rowUpdates, 0);
        EXPECT_EQ(model->data(model->index(row, 0)).toString(), title);
        // Every "&" is doubled for the group box, so "Projekte & Co" becomes "Projekte && Co".
        EXPECT_EQ(mPrefs->settingsBox()->title(), QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        EXPECT_EQ(mPrefs->selectedRow(), row);
    }
}

TEST_F(PreferencesTest, RemovalRules)
{
    mPrefs->showPrefs();
    // Not removable: the Remove button is off, the delete key beeps and asks
    // nothing.
    const int beeps = fakePlatform().sounds->mBeeps;
    for (const QString& name : {QStringLiteral("VEClockMenuItem"), QStringLiteral("VEPreferencesMenuItem"),
                                QStringLiteral("VEApplicationSwitcherMenuItem")}) {
        mPrefs->selectRow(rowOfClass(name));
        EXPECT_FALSE(mPrefs->removeItemButton()->isEnabled()) << name.toStdString();
        // tableViewDeleteRows is the delete-key path. For a row that cannot be removed it must
        // beep and open no removal sheet.
        mPrefs->tableViewDeleteRows(mPrefs->itemsTable(), {mPrefs->selectedRow()});
        EXPECT_FALSE(mPrefs->removalSheet());
    }
    EXPECT_EQ(fakePlatform().sounds->mBeeps, beeps + 3);
    // A separator: the sheet asks, "Cancel" keeps it, "Remove" removes it.
    const qsizetype before = mController->menuItems().size();
    const int separator = rowOfClass(QStringLiteral("VESeparatorMenuItem"));
    mPrefs->selectRow(separator);
    EXPECT_TRUE(mPrefs->removeItemButton()->isEnabled());
    mPrefs->tableViewDeleteRows(mPrefs->itemsTable(), {separator});
    ASSERT_TRUE(mPrefs->removalSheet());
    EXPECT_EQ(mPrefs->removalSheet()->text(), QStringLiteral("Remove menu Item"));
    EXPECT_TRUE(mPrefs->removalSheet()->informativeText().contains(QStringLiteral("permanently remove the item")));
    // buttons()[1] is "Cancel": the list keeps its size.
    mPrefs->removalSheet()->buttons()[1]->click();
    EXPECT_EQ(mController->menuItems().size(), before);
    // The sheet goes away only after Cancel has been handled, so the test waits up to 2 seconds
    // before asking again. removeMenuItem, the Remove button's path, then acts on the separator,
    // which is still selected.
    VEXSession::waitUntil([this] { return !mPrefs->removalSheet(); }, 2);
    mPrefs->removeMenuItem();
    ASSERT_TRUE(mPrefs->removalSheet());
    // buttons()[0] is "Remove": the item leaves both the controller's list and the table. Some row
    // stays selected afterwards.
    mPrefs->removalSheet()->buttons()[0]->click();
    EXPECT_EQ(mController->menuItems().size(), before - 1);
    EXPECT_EQ(mPrefs->itemsTable()->model()->rowCount(), before - 1);
    EXPECT_GE(mPrefs->selectedRow(), 0);
}

TEST_F(PreferencesTest, AddPanelAppendsAndSelectsTheNewItem)
{
    mPrefs->showPrefs();
    const qsizetype before = mController->menuItems().size();
    struct Row {
        int row;
        const char* className;
    };
    // Each pair maps a matrix button to the class it adds: 2 is a separator, 0 a list menu, 1 an
    // action. Every new item is appended at the end and becomes the selected row.
    for (const Row& r : {Row{2, "VESeparatorMenuItem"}, Row{0, "VEListMenuItem"}, Row{1, "VEActionMenuItem"}}) {
        mPrefs->addMenuItem();
        EXPECT_TRUE(mPrefs->addPanel()->isVisible());
        mPrefs->addItemTypeMatrix()->button(r.row)->setChecked(true);
        mPrefs->addPanelOK();
        EXPECT_FALSE(mPrefs->addPanel()->isVisible());
        EXPECT_EQ(mController->menuItems().back()->className(), QString::fromLatin1(r.className));
        EXPECT_EQ(mPrefs->selectedRow(), mController->menuItems().size() - 1);
    }
    EXPECT_EQ(mController->menuItems().size(), before + 3);
    mPrefs->addMenuItem();
    // Cancelling the panel adds nothing, so the count stays at before + 3.
    mPrefs->addPanelCancel();
    EXPECT_EQ(mController->menuItems().size(), before + 3);
    // Row 3: the plugin chooser; a cancelled choice adds nothing.
    mPrefs->setPluginChooser([] { return QString(); });
    mPrefs->addMenuItem();
    mPrefs->addItemTypeMatrix()->button(3)->setChecked(true);
    mPrefs->addPanelOK();
    EXPECT_EQ(mController->menuItems().size(), before + 3);
    EXPECT_TRUE(mAlerts.isEmpty());
}

TEST_F(PreferencesTest, RowMovesLandAboveTheProposedRow)
{
    struct Case {
        qsizetype source, proposed, destination;
    };
    // When the source lies above the proposed row, the item lands one row higher, because taking
    // it out shifts the later rows up: 2→5 gives 4, 0→9 gives 8, 2→3 gives 2. When the source lies
    // at or below the proposed row, it lands on that row: 2→1 gives 1, 2→2 gives 2.
    for (const Case& c : {Case{2, 5, 4}, Case{2, 1, 1}, Case{2, 2, 2}, Case{2, 3, 2}, Case{0, 9, 8}})
        EXPECT_EQ(VEPreferencesController::destinationOfMove(c.source, c.proposed), c.destination)
            << c.source << " -> " << c.proposed;

    mPrefs->showPrefs();
    const QList<VEMenuItem*> items = mController->menuItems();
    ASSERT_GE(items.size(), 6);
    // writeRows packs a single row into QMimeData that the caller owns, held here in a unique_ptr.
    // validateDrop then reports it as an internal Move.
    std::unique_ptr<QMimeData> drag(VEPreferencesController::writeRows({2}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(VEPreferencesController::validateDrop(drag.get()), VEPreferencesController::DropValidation::Move);
    // Row 2 dropped at proposed row 5 lands at 4, as destinationOfMove gives. The strip view's
    // list follows, and so does the selection.
    ASSERT_TRUE(mPrefs->acceptDrop(drag.get(), 5));
    EXPECT_EQ(mController->menuItems()[4], items[2]);
    EXPECT_EQ(mController->menuView()->menuItems()[4], items[2]);
    EXPECT_EQ(mPrefs->selectedRow(), 4);
    // Dropped just below itself: no change.
    std::unique_ptr<QMimeData> again(VEPreferencesController::writeRows({4}));
    // Row 4 dropped at row 5 maps to destination 4. The drop is accepted but the order is
    // unchanged.
    ASSERT_TRUE(mPrefs->acceptDrop(again.get(), 5));
    EXPECT_EQ(mController->menuItems()[4], items[2]);
    // Only one row at a time can be dragged.
    EXPECT_EQ(VEPreferencesController::writeRows({1, 2}), nullptr);
    EXPECT_EQ(VEPreferencesController::writeRows({}), nullptr);
}

TEST_F(PreferencesTest, FileDropDecisions)
{
    using Kind = VEPreferencesController::FileDropKind;
    struct Case {
        QStringList paths;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("/a/Load.vlplug")}, Kind::Plugin},
        {{QStringLiteral("/a/Load.vlplug/")}, Kind::Plugin},
        {{QStringLiteral("/a/Load.vlplug"), QStringLiteral("/a/doc.txt")}, Kind::Refuse},
        {{QStringLiteral("/a/One.vlplug"), QStringLiteral("/a/Two.vlplug")}, Kind::Refuse},
        {{QStringLiteral("/a/doc.txt"), QStringLiteral("/a/folder")}, Kind::Files},
        {{QStringLiteral("/a/Load.VLPLUG")}, Kind::Files},
        {{}, Kind::Refuse},
    };
    // One .vlplug path, even with a trailing slash, is a plugin drop. A plugin mixed with
    // anything, another plugin included, is refused. Other files and folders are file drops. The
    // suffix is matched case-sensitively, so ".VLPLUG" counts as a plain file. An empty list is
    // refused.
    for (const Case& c : cases)
        EXPECT_EQ(VEPreferencesController::fileDropKind(c.paths), c.kind) << c.paths.join(QLatin1Char(',')).toStdString();

    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Plain text without URLs is refused; local file URLs are a Copy. For the plugin-plus-file
    // mix, acceptDrop also returns false.
    EXPECT_EQ(VEPreferencesController::validateDrop(&text), VEPreferencesController::DropValidation::Refuse);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/doc.txt"))});
    EXPECT_EQ(VEPreferencesController::validateDrop(&files), VEPreferencesController::DropValidation::Copy);
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/P.vlplug")), QUrl::fromLocalFile(QStringLiteral("/a/d.txt"))});
    EXPECT_EQ(VEPreferencesController::validateDrop(&mixed), VEPreferencesController::DropValidation::Refuse);
    EXPECT_FALSE(mPrefs->acceptDrop(&mixed, 0));

    // A plugin dropped alone asks first; "Cancel" refuses the drop.
    mPrefs->showPrefs();
    QMimeData plugin;
    plugin.setUrls({QUrl::fromLocalFile(QStringLiteral("/nowhere/Load.vlplug"))});
    // kAlternate is the "Cancel" answer. The alert is recorded as "title | message", with the
    // plugin named after its file name without the suffix.
    mAnswer = VEAlert::kAlternate;
    EXPECT_FALSE(mPrefs->acceptDrop(&plugin, 1));
    ASSERT_EQ(mAlerts.size(), 1);
    EXPECT_EQ(mAlerts.front(), QStringLiteral("Add Velmora Plugin | Would you like to add the plugin 'Load' to your "
                                              "menu items?"));
}

TEST_F(PreferencesTest, DroppedFilesMakeListMenusAndShortcuts)
{
    mPrefs->showPrefs();
    const QString root = mData.path() + QStringLiteral("/drops");
    QDir().mkpath(root + QStringLiteral("/Projects"));
    // touch creates a file under the drops folder and returns its path. A failed open is reported
    // but does not stop the test.
    auto touch = [&](const QString& name, const QByteArray& content = {}) {
        QFile file(root + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const QString folder = root + QStringLiteral("/Projects");
    const QString doc1 = touch(QStringLiteral("Notes.txt"));
    const QString doc2 = touch(QStringLiteral("Plan.txt"));
    const QString doc3 = touch(QStringLiteral("List.txt"));
    // The .sh files get a shebang line, while the .txt files stay empty.
    const QString script1 = touch(QStringLiteral("backup.sh"), "#!/bin/sh\n");
    const QString script2 = touch(QStringLiteral("clean.sh"), "#!/bin/sh\n");

    struct Case {
        const char* name;
        QStringList paths;
        VEAlert::Answer answer;
        const char* className; // none: nothing is added
        QString title;
        bool folderContents = false;
        bool runsScripts = false;
        const char* actionType = "";
    };
    // One folder gives a list menu showing the folder's contents, and one file gives an action
    // named after its base name. Several files ask first: kDefault makes a shortcut, kOther a
    // "MyFiles" menu, and kAlternate adds nothing. In the shortcut case with scripts, the first
    // action is still VEOpenAction.
    const std::vector<Case> cases = {
        {"folder", {folder}, VEAlert::kDefault, "VEListMenuItem", QStringLiteral("Projects"), true, false},
        {"document", {doc1}, VEAlert::kDefault, "VEActionMenuItem", QStringLiteral("Notes"), false, false, "VEOpenAction"},
        {"script", {script1}, VEAlert::kDefault, "VEActionMenuItem", QStringLiteral("backup"), false, false,
         "VERunScriptAction"},
        {"three documents as a menu", {doc1, doc2, doc3}, VEAlert::kOther, "VEListMenuItem", QStringLiteral("MyFiles")},
        {"three documents, cancelled", {doc1, doc2, doc3}, VEAlert::kAlternate, nullptr, QString()},
        {"scripts and a document as a shortcut", {script1, script2, doc1}, VEAlert::kDefault, "VEActionMenuItem",
         QStringLiteral("backup"), false, false, "VEOpenAction"},
        {"scripts and a document as a menu", {script1, script2, doc1}, VEAlert::kOther, "VEListMenuItem",
         QStringLiteral("MyFiles"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mAlerts.clear();
        mAnswer = c.answer;
        const qsizetype before = mController->menuItems().size();
        // setDropRow(1) chooses where the new item is inserted; row 1 is checked below.
        mPrefs->setDropRow(1);
        const bool added = mPrefs->acceptFileDrop(c.paths);
        // Only drops of more than one file ask a question, and the message counts the files: 3
        // here.
        EXPECT_EQ(mAlerts.size(), c.paths.size() > 1 ? 1 : 0);
        if (c.paths.size() > 1) {
            EXPECT_EQ(mAlerts.front(), QStringLiteral("Add menu item | Would you like to create a multi-item shortcut "
                                                      "or a drop-down menu for the 3 files?"));
        }
        if (!c.className) {
            EXPECT_FALSE(added);
            EXPECT_EQ(mController->menuItems().size(), before);
            continue;
        }
        ASSERT_TRUE(added);
        ASSERT_EQ(mController->menuItems().size(), before + 1);
        VEMenuItem* item = mController->menuItems()[1];
        ASSERT_EQ(item->className(), QString::fromLatin1(c.className));
        EXPECT_EQ(mPrefs->selectedRow(), 1);
        // List menus are checked for their file list and flags; action items for the type and
        // files of their first action.
        if (auto* list = qobject_cast<VEListMenuItem*>(item)) {
            EXPECT_EQ(list->title().value_or(QString()), c.title);
            EXPECT_EQ(list->itemList(), c.paths);
            EXPECT_EQ(list->showsFolderContents(), c.folderContents);
            EXPECT_EQ(list->runsScripts(), c.runsScripts);
        } else {
            auto* action = qobject_cast<VEActionMenuItem*>(item);
            ASSERT_TRUE(action);
            EXPECT_EQ(action->name().value_or(QString()), c.title);
            EXPECT_EQ(action->actionTypeAtIndex(0), QString::fromLatin1(c.actionType));
            EXPECT_EQ(action->actionFilesAtIndex(0), c.paths);
        }
    }

    // A drop of files on the table runs 0.1 second later, after the drag.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(doc2)});
    const qsizetype before = mController->menuItems().size();
    // acceptDrop accepts at once and records the drop row, but adds nothing yet. waitUntil allows
    // 2 seconds for the deferred add to put an action item at row 3.
    EXPECT_TRUE(mPrefs->acceptDrop(&data, 3));
    EXPECT_EQ(mPrefs->dropRow(), 3);
    EXPECT_EQ(mController->menuItems().size(), before);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return mController->menuItems().size() == before + 1; }, 2));
    EXPECT_EQ(mController->menuItems()[3]->className(), QStringLiteral("VEActionMenuItem"));
}
