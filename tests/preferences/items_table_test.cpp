// The "Menu Items" pane on the fake platform: rows of the live list with names,
// icons and status, the status menu, the settings box following the selection
// and the item's name, removal rules and the removal sheet, and the add panel.
#include "tests/preferences/preferences_test_support.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "tests/support/VEXSession.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

using namespace preferences_test;

TEST_F(PreferencesTest, RowsShowNamesIconsAndStatusAndTheStatusMenuSwitchesItems)
{
    mPrefs->showPrefs();
    QAbstractItemModel* model = items()->itemsTable()->model();
    const int prefsRow = rowOfClass(QStringLiteral("VEPreferencesMenuItem"));
    ASSERT_GE(prefsRow, 0);
    // Column 0 holds the display name, which for the Preferences item differs from its class.
    EXPECT_EQ(model->data(model->index(prefsRow, 0)).toString(), QStringLiteral("Preferences Button"));
    // An item with an empty name: "No Name" in grey with the generic icon.
    const int standIn = rowOfClass(QStringLiteral("VEVolumeMenuItem"));
    // The model is read straight after setTitle with no reset in between, so each row reflects its
    // item's current state.
    mController->menuItems()[standIn]->setTitle(QString());
    EXPECT_EQ(model->data(model->index(standIn, 0)).toString(), QStringLiteral("No Name"));
    EXPECT_EQ(model->data(model->index(standIn, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(model->data(model->index(standIn, 0), Qt::DecorationRole).value<QPixmap>().isNull());

    // The status menu: "On" tag 1, "Off" tag 0.
    QMenu* menu = items()->statusMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("On"));
    EXPECT_EQ(menu->actions()[0]->data().toInt(), 1);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Off"));
    // The status menu acts on the selected row, so a row is selected first. Triggering "Off"
    // disables the item, shows "Off" in column 1, keeps the selection and marks a clipping pass as
    // pending on the controller.
    items()->selectRow(standIn);
    menu->actions()[1]->trigger();
    EXPECT_FALSE(mController->menuItems()[standIn]->isEnabled());
    EXPECT_EQ(model->data(model->index(standIn, 1)).toString(), QStringLiteral("Off"));
    EXPECT_EQ(items()->selectedRow(), standIn);
    EXPECT_TRUE(mController->isClippingPassPending());
    menu->actions()[0]->trigger();
    EXPECT_TRUE(mController->menuItems()[standIn]->isEnabled());
}

TEST_F(PreferencesTest, SelectionShowsTheItemsPaneOrTheNoSettingsText)
{
    mPrefs->showPrefs();
    const int prefsRow = rowOfClass(QStringLiteral("VEPreferencesMenuItem"));
    items()->selectRow(prefsRow);
    // A selected item's own pane is shown inside settingsBox. Selecting an item without one puts
    // noSettingsText in its place and only detaches the earlier pane, which must still exist for
    // the parentWidget check.
    QWidget* pane = mController->menuItems()[prefsRow]->preferencesView();
    EXPECT_EQ(items()->currentPrefsView(), pane);
    EXPECT_TRUE(items()->settingsBox()->isAncestorOf(pane));
    const int standIn = rowOfClass(QStringLiteral("VEVolumeMenuItem"));
    items()->selectRow(standIn);
    EXPECT_EQ(items()->currentPrefsView(), items()->noSettingsText());
    EXPECT_EQ(pane->parentWidget(), nullptr);
    // The clock brings its own pane.
    const int clock = rowOfClass(QStringLiteral("VEClockMenuItem"));
    items()->selectRow(clock);
    EXPECT_EQ(items()->currentPrefsView(), mController->menuItems()[clock]->preferencesView());
}

// A new list menu, selected, and its pane's title field.
static QLineEdit* addListMenu(VEMenuItemsPane* itemsPane)
{
    // Button 0 of the type matrix picks a list menu. OK adds it and selects it, and the first line
    // edit found in the shown pane is taken as its title field. With no pane, the result is null.
    itemsPane->addMenuItem();
    itemsPane->addItemTypeMatrix()->button(0)->setChecked(true);
    itemsPane->addPanelOK();
    QWidget* pane = itemsPane->currentPrefsView();
    return pane ? pane->findChild<QLineEdit*>() : nullptr;
}

TEST_F(PreferencesTest, SettingsHeadingShowsAnAmpersandInTheTitle)
{
    mPrefs->showPrefs();
    ASSERT_NE(addListMenu(items()), nullptr);
    const int row = items()->selectedRow();
    VEMenuItem* item = mController->menuItems()[row];
    item->setTitle(QStringLiteral("Projekte & \u00fc"));
    // Selecting away and back makes the heading be rebuilt from the item's current name.
    items()->selectRow(0);
    items()->selectRow(row);
    ASSERT_EQ(item->preferencesName(), QStringLiteral("Projekte & \u00fc"));
    // The group box reads "&" as a mnemonic marker: doubled, it shows as typed.
    EXPECT_EQ(items()->settingsBox()->title(), QStringLiteral("Projekte && \u00fc"));
}

TEST_F(PreferencesTest, TitleEditedInThePaneShowsInTheTableAndTheHeadingAtOnce)
{
    mPrefs->showPrefs();
    QLineEdit* field = addListMenu(items());
    ASSERT_NE(field, nullptr);
    const int row = items()->selectedRow();
    QAbstractItemModel* model = items()->itemsTable()->model();
    // The table repaints a row when the model says that it changed.
    int rowUpdates = 0;
    QObject guard;
    QObject::connect(model, &QAbstractItemModel::dataChanged, &guard,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         rowUpdates += from.row() <= row && row <= to.row() && from.column() == 0;
                     });
    QObject::connect(model, &QAbstractItemModel::modelReset, &guard, [&] { ++rowUpdates; });
    for (const QString& title : {QStringLiteral("Work"), QStringLiteral("Projekte & Co")}) {
        SCOPED_TRACE(title.toStdString());
        rowUpdates = 0;
        field->setText(title);
        // setText alone does not emit editingFinished, so it is emitted here to commit the title
        // as if the user had left the field.
        emit field->editingFinished();
        EXPECT_EQ(mController->menuItems()[row]->preferencesName(), title);
        EXPECT_GT(rowUpdates, 0);
        EXPECT_EQ(model->data(model->index(row, 0)).toString(), title);
        EXPECT_EQ(items()->settingsBox()->title(), QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        EXPECT_EQ(items()->selectedRow(), row);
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
        items()->selectRow(rowOfClass(name));
        EXPECT_FALSE(items()->removeItemButton()->isEnabled()) << name.toStdString();
        // tableViewDeleteRows is the delete-key path. For these items it must leave no removal
        // sheet open.
        items()->tableViewDeleteRows(items()->itemsTable(), {items()->selectedRow()});
        EXPECT_FALSE(items()->removalSheet());
    }
    EXPECT_EQ(fakePlatform().sounds->mBeeps, beeps + 3);
    // A separator: the sheet asks, "Cancel" keeps it, "Remove" removes it.
    const qsizetype before = mController->menuItems().size();
    const int separator = rowOfClass(QStringLiteral("VESeparatorMenuItem"));
    items()->selectRow(separator);
    EXPECT_TRUE(items()->removeItemButton()->isEnabled());
    items()->tableViewDeleteRows(items()->itemsTable(), {separator});
    ASSERT_TRUE(items()->removalSheet());
    EXPECT_EQ(items()->removalSheet()->text(), QStringLiteral("Remove menu Item"));
    EXPECT_TRUE(items()->removalSheet()->informativeText().contains(QStringLiteral("permanently remove the item")));
    // Button index 1 keeps the item and index 0 removes it, as the size checks show.
    items()->removalSheet()->buttons()[1]->click();
    EXPECT_EQ(mController->menuItems().size(), before);
    // The sheet can still be set just after the click. Waiting for it to clear lets removeMenuItem
    // open a fresh one for the still-selected separator.
    VEXSession::waitUntil([this] { return !items()->removalSheet(); }, 2);
    items()->removeMenuItem();
    ASSERT_TRUE(items()->removalSheet());
    items()->removalSheet()->buttons()[0]->click();
    EXPECT_EQ(mController->menuItems().size(), before - 1);
    EXPECT_EQ(items()->itemsTable()->model()->rowCount(), before - 1);
    // After a removal some row stays selected, so the settings box keeps a subject.
    EXPECT_GE(items()->selectedRow(), 0);
}

TEST_F(PreferencesTest, AddPanelAppendsAndSelectsTheNewItem)
{
    mPrefs->showPrefs();
    const qsizetype before = mController->menuItems().size();
    struct Row {
        int row;
        const char* className;
    };
    // Matrix row 2 is a separator, 0 a list menu and 1 a shortcut. Each is appended at the end and
    // selected, and the panel hides after OK.
    for (const Row& r : {Row{2, "VESeparatorMenuItem"}, Row{0, "VEListMenuItem"}, Row{1, "VEActionMenuItem"}}) {
        items()->addMenuItem();
        EXPECT_TRUE(items()->addPanel()->isVisible());
        items()->addItemTypeMatrix()->button(r.row)->setChecked(true);
        items()->addPanelOK();
        EXPECT_FALSE(items()->addPanel()->isVisible());
        EXPECT_EQ(mController->menuItems().back()->className(), QString::fromLatin1(r.className));
        EXPECT_EQ(items()->selectedRow(), mController->menuItems().size() - 1);
    }
    EXPECT_EQ(mController->menuItems().size(), before + 3);
    items()->addMenuItem();
    items()->addPanelCancel();
    EXPECT_EQ(mController->menuItems().size(), before + 3);
    // Row 3: the plugin chooser; a cancelled choice adds nothing.
    items()->setPluginChooser([] { return QString(); });
    items()->addMenuItem();
    items()->addItemTypeMatrix()->button(3)->setChecked(true);
    items()->addPanelOK();
    EXPECT_EQ(mController->menuItems().size(), before + 3);
    EXPECT_TRUE(mAlerts.isEmpty());
}
