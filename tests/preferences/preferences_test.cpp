// The preferences window on the fake platform: the items table on the live
// list (rows, status, removal, the add panel, reordering), the drop decisions,
// plugin installation, the "General" pane, the plugin and preferences-button
// items, the relaunch script and the welcome panel.
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "menus/VEActionMenuItem.h"
#include "menus/VEListMenuItem.h"
#include "preferences/VEAlert.h"
#include "preferences/VELoginItems.h"
#include "preferences/VEPluginBundles.h"
#include "preferences/VEPreferencesController.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "shell/VEPluginInterface.h"
#include "shell/VEPluginMenuItem.h"
#include "shell/VEPreferencesMenuItem.h"
#include "shell/VERelaunch.h"
#include "shell/VEWelcomePanel.h"
#include "shell/VEStatusItem.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEMenuView.h"
#include "tests/strip/strip_test_support.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QMainWindow>
#include <QScreen>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString kPlugIns = QStringLiteral(VELMORA_BINARY_DIR "/PlugIns");
const QString kBundle = QStringLiteral("/opt/Velmora.app");
const QString kTestPlugIns = QStringLiteral(VELMORA_BINARY_DIR "/TestPlugIns");
const QStringList kStandIns = {QStringLiteral("VEApplicationSwitcherMenuItem"), QStringLiteral("VEHideToggleMenuItem"),
                               QStringLiteral("VESearchBarMenuItem"), QStringLiteral("VEVolumeMenuItem")};

class FakeBar final : public VEStatusItem {
public:
    void setView(QWidget* view) override { mView = view; }
    QWidget* view() const override { return mView; }
    bool isOnScreen() const override { return true; }

private:
    QWidget* mView = nullptr;
};

// Copies a tree (a built bundle) so that tests may move and delete it.
void copyBundle(const QString& from, const QString& to)
{
    ASSERT_TRUE(VEPluginBundles::copyTree(from, to)) << from.toStdString();
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asking earlier copies to quit looks at processes on this display:
        // none of the developer's running copies may be asked.
        mData.setVariable("DISPLAY", "velmora-unit-test");
        installFakePlatform();
        VETestEnvironment::resetPreferences();
        registerBuiltInItemClasses();
        for (const QString& name : kStandIns)
            VEMenuItemRegistry::shared().registerClass(name, [name](const VEPlistDictionary*) {
                return std::unique_ptr<VEMenuItem>(std::make_unique<VETestItem>(20, name));
            });
        VEUserDefaults::standardUserDefaults().setIntegerForKey(3, QStringLiteral("FirstRun"));
        mAlerts.clear();
        VEAlert::setResponder([this](const VEAlert& alert) {
            mAlerts.append(alert.title + QStringLiteral(" | ") + alert.message);
            return mAnswer;
        });
        mController = std::make_unique<VEAppController>();
        mController->setStatusItemFactory([] { return std::make_unique<FakeBar>(); });
        mController->setRelauncher([this] {
            ++mRelaunches;
            return true;
        });
        mController->startVelmora();
        mPrefs = std::make_unique<VEPreferencesController>(mController.get());
        mController->setPreferencesController(mPrefs.get());
        mPrefs->setURLOpener([this](const QString& url) { mURLs.append(url); });
        mPrefs->setBundlePath(kBundle);
    }
    void TearDown() override
    {
        VEAlert::setResponder({});
        mPrefs.reset();
        mController.reset();
        for (const QString& name : kStandIns)
            VEMenuItemRegistry::shared().unregisterClass(name);
    }

    QStringList classNames() const
    {
        QStringList names;
        for (const VEMenuItem* item : mController->menuItems())
            names.append(item->className());
        return names;
    }
    int rowOfClass(const QString& name) const { return static_cast<int>(classNames().indexOf(name)); }
    QString pluginCopy(const QString& name, const QString& folder)
    {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".vlplug");
        copyBundle(kPlugIns + QLatin1Char('/') + name + QStringLiteral(".vlplug"), path);
        return path;
    }

    // A private data home; tests that need more of the home use() it.
    VEPrivateHome mData{VEPrivateHome::Variable::DataHome};
    std::unique_ptr<VEAppController> mController;
    std::unique_ptr<VEPreferencesController> mPrefs;
    QStringList mAlerts;
    QStringList mURLs;
    VEAlert::Answer mAnswer = VEAlert::kDefault;
    int mRelaunches = 0;
};

} // namespace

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
    EXPECT_EQ(mPrefs->itemsTable()->model()->rowCount(), mController->menuItems().size());
}

TEST_F(PreferencesTest, RowsShowNamesIconsAndStatusAndTheStatusMenuSwitchesItems)
{
    mPrefs->showPrefs();
    QAbstractItemModel* model = mPrefs->itemsTable()->model();
    const int prefsRow = rowOfClass(QStringLiteral("VEPreferencesMenuItem"));
    ASSERT_GE(prefsRow, 0);
    EXPECT_EQ(model->data(model->index(prefsRow, 0)).toString(), QStringLiteral("Preferences Button"));
    // An item with an empty name: "No Name" in grey with the generic icon.
    const int standIn = rowOfClass(QStringLiteral("VEVolumeMenuItem"));
    mController->menuItems()[standIn]->setTitle(QString());
    EXPECT_EQ(model->data(model->index(standIn, 0)).toString(), QStringLiteral("No Name"));
    EXPECT_EQ(model->data(model->index(standIn, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(model->data(model->index(standIn, 0), Qt::DecorationRole).value<QPixmap>().isNull());

    // The status menu: "On" tag 1, "Off" tag 0.
    QMenu* menu = mPrefs->statusMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("On"));
    EXPECT_EQ(menu->actions()[0]->data().toInt(), 1);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Off"));
    mPrefs->selectRow(standIn);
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
    mPrefs->selectRow(prefsRow);
    QWidget* pane = mController->menuItems()[prefsRow]->preferencesView();
    EXPECT_EQ(mPrefs->currentPrefsView(), pane);
    EXPECT_TRUE(mPrefs->settingsBox()->isAncestorOf(pane));
    const int standIn = rowOfClass(QStringLiteral("VEVolumeMenuItem"));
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
        mPrefs->reloadData();
        mPrefs->selectRow(rowOfClass(QStringLiteral("VEWidePaneItem")));
        QCoreApplication::processEvents();
        QWidget* pane = item->preferencesView();
        ASSERT_EQ(mPrefs->currentPrefsView(), pane);
        // The window grew, but stays on the screen's free area.
        EXPECT_GT(window->width(), design.width());
        EXPECT_GT(window->height(), design.height());
        EXPECT_LE(window->width(), area.width());
        EXPECT_LE(window->height(), area.height());
        EXPECT_TRUE(area.contains(window->geometry().topLeft()));
        // The pane keeps its size; what does not fit scrolls.
        EXPECT_GE(pane->width(), c.needs.width());
        EXPECT_GE(pane->height(), c.needs.height());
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
        window->close();
        QCoreApplication::processEvents();
        mPrefs->showPrefs();
        QCoreApplication::processEvents();
        ASSERT_EQ(mPrefs->currentPrefsView(), item->preferencesView());
        EXPECT_GE(window->width(), grown);
        EXPECT_GE(scroll->viewport()->width(), item->preferencesView()->minimumWidth());
    }
    mPrefs->selectRow(0);
    mController->removeMenuItem(item);
}

// A new list menu, selected, and its pane's title field.
static QLineEdit* addListMenu(VEPreferencesController* prefs)
{
    prefs->addMenuItem();
    prefs->addItemTypeMatrix()->button(0)->setChecked(true);
    prefs->addPanelOK();
    QWidget* pane = prefs->currentPrefsView();
    return pane ? pane->findChild<QLineEdit*>() : nullptr;
}

TEST_F(PreferencesTest, SettingsHeadingShowsAnAmpersandInTheTitle)
{
    mPrefs->showPrefs();
    ASSERT_NE(addListMenu(mPrefs.get()), nullptr);
    const int row = mPrefs->selectedRow();
    VEMenuItem* item = mController->menuItems()[row];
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
                         rowUpdates += from.row() <= row && row <= to.row() && from.column() == 0;
                     });
    QObject::connect(model, &QAbstractItemModel::modelReset, &guard, [&] { ++rowUpdates; });
    for (const QString& title : {QStringLiteral("Work"), QStringLiteral("Projekte & Co")}) {
        SCOPED_TRACE(title.toStdString());
        rowUpdates = 0;
        field->setText(title);
        emit field->editingFinished();
        EXPECT_EQ(mController->menuItems()[row]->preferencesName(), title);
        EXPECT_GT(rowUpdates, 0);
        EXPECT_EQ(model->data(model->index(row, 0)).toString(), title);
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
    mPrefs->removalSheet()->buttons()[1]->click();
    EXPECT_EQ(mController->menuItems().size(), before);
    VEXSession::waitUntil([this] { return !mPrefs->removalSheet(); }, 2);
    mPrefs->removeMenuItem();
    ASSERT_TRUE(mPrefs->removalSheet());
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
    for (const Case& c : {Case{2, 5, 4}, Case{2, 1, 1}, Case{2, 2, 2}, Case{2, 3, 2}, Case{0, 9, 8}})
        EXPECT_EQ(VEPreferencesController::destinationOfMove(c.source, c.proposed), c.destination)
            << c.source << " -> " << c.proposed;

    mPrefs->showPrefs();
    const QList<VEMenuItem*> items = mController->menuItems();
    ASSERT_GE(items.size(), 6);
    std::unique_ptr<QMimeData> drag(VEPreferencesController::writeRows({2}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(VEPreferencesController::validateDrop(drag.get()), VEPreferencesController::DropValidation::Move);
    ASSERT_TRUE(mPrefs->acceptDrop(drag.get(), 5));
    EXPECT_EQ(mController->menuItems()[4], items[2]);
    EXPECT_EQ(mController->menuView()->menuItems()[4], items[2]);
    EXPECT_EQ(mPrefs->selectedRow(), 4);
    // Dropped just below itself: no change.
    std::unique_ptr<QMimeData> again(VEPreferencesController::writeRows({4}));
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
    for (const Case& c : cases)
        EXPECT_EQ(VEPreferencesController::fileDropKind(c.paths), c.kind) << c.paths.join(QLatin1Char(',')).toStdString();

    QMimeData text;
    text.setText(QStringLiteral("hello"));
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
        mPrefs->setDropRow(1);
        const bool added = mPrefs->acceptFileDrop(c.paths);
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
    EXPECT_TRUE(mPrefs->acceptDrop(&data, 3));
    EXPECT_EQ(mPrefs->dropRow(), 3);
    EXPECT_EQ(mController->menuItems().size(), before);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return mController->menuItems().size() == before + 1; }, 2));
    EXPECT_EQ(mController->menuItems()[3]->className(), QStringLiteral("VEActionMenuItem"));
}

TEST_F(PreferencesTest, PluginInstallation)
{
    mPrefs->showPrefs();
    // Not a plugin bundle.
    mPrefs->addPluginWithPath(mData.path() + QStringLiteral("/missing.vlplug"));
    mPrefs->addPluginWithPath(kPlugIns);
    ASSERT_EQ(mAlerts.size(), 2);
    EXPECT_EQ(mAlerts.front(), QStringLiteral(" | Could not find a valid Velmora plugin."));
    mAlerts.clear();

    // From elsewhere: moved into the plugin folder and inserted at the row.
    const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Downloads"));
    const QString installed = VEPluginBundles::pluginFolder() + QStringLiteral("/SystemLoad.vlplug");
    mPrefs->insertPluginWithPath(source, 2);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo::exists(installed + QStringLiteral("/SystemLoad.so")));
    ASSERT_EQ(mController->menuItems()[2]->className(), QStringLiteral("VEPluginMenuItem"));
    auto* item = qobject_cast<VEPluginMenuItem*>(mController->menuItems()[2]);
    EXPECT_EQ(item->pluginPath(), installed);
    EXPECT_EQ(item->preferencesName(), QStringLiteral("System Load"));
    EXPECT_EQ(mPrefs->selectedRow(), 2);
    EXPECT_EQ(mRelaunches, 0);

    // The same bundle name again while its item is in the strip: the new copy
    // replaces the old one on disk and the program relaunches, no second item.
    const qsizetype count = mController->menuItems().size();
    const QString newer = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Newer"));
    QFile marker(newer + QStringLiteral("/Newer.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    mPrefs->addPluginWithPath(newer);
    EXPECT_EQ(mRelaunches, 1);
    ASSERT_EQ(mAlerts.size(), 1);
    EXPECT_EQ(mAlerts.front(), QStringLiteral("System Load Updated | Velmora will now relaunch."));
    EXPECT_TRUE(QFileInfo::exists(installed + QStringLiteral("/Newer.txt")));
    EXPECT_EQ(mController->menuItems().size(), count);

    // A plugin that already lies in the plugin folder is neither moved nor deleted.
    const QString meter = pluginCopy(QStringLiteral("LoadMeter"), VEPluginBundles::pluginFolder());
    mPrefs->addPluginWithPath(meter);
    EXPECT_TRUE(QFileInfo::exists(meter + QStringLiteral("/LoadMeter.so")));
    EXPECT_EQ(mController->menuItems().back()->className(), QStringLiteral("VEPluginMenuItem"));

    // Removing a plugin item deletes its bundle from the plugin folder.
    mPrefs->selectRow(static_cast<int>(mController->menuItems().size() - 1));
    mPrefs->removeMenuItem();
    ASSERT_TRUE(mPrefs->removalSheet());
    mPrefs->removalSheet()->buttons()[0]->click();
    EXPECT_FALSE(QFileInfo::exists(meter));
}

TEST_F(PreferencesTest, BundleDeletionStaysInsideThePluginFolder)
{
    const QString folder = VEPluginBundles::pluginFolder();
    QDir().mkpath(folder);
    const QString outside = mData.path() + QStringLiteral("/Outside.vlplug");
    QDir().mkpath(outside);
    QFile keep(outside + QStringLiteral("/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    // Outside the folder, or through ".." out of it: refused.
    EXPECT_FALSE(VEPluginBundles::removeBundle(outside));
    EXPECT_FALSE(VEPluginBundles::removeBundle(folder + QStringLiteral("/../../Outside.vlplug")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    // A link in the folder to a bundle outside: the link goes, the target stays.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/Link.vlplug")));
    EXPECT_TRUE(VEPluginBundles::removeBundle(folder + QStringLiteral("/Link.vlplug")));
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/Link.vlplug")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    // A bundle holding a link to an outside folder: the link goes, not what it names.
    const QString inside = folder + QStringLiteral("/Inside.vlplug");
    QDir().mkpath(inside);
    ASSERT_TRUE(QFile::link(outside, inside + QStringLiteral("/escape")));
    EXPECT_TRUE(VEPluginBundles::removeBundle(inside));
    EXPECT_FALSE(QFileInfo::exists(inside));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));

    // Installing over an existing bundle keeps the old one when the new one
    // cannot be brought in.
    const QString old = folder + QStringLiteral("/Old.vlplug");
    QDir().mkpath(old);
    EXPECT_FALSE(VEPluginBundles::installBundle(mData.path() + QStringLiteral("/none.vlplug"), old));
    EXPECT_TRUE(QFileInfo(old).isDir());
    EXPECT_FALSE(VEPluginBundles::installBundle(outside, mData.path() + QStringLiteral("/Elsewhere.vlplug")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    EXPECT_TRUE(VEPluginBundles::installBundle(outside, old));
    EXPECT_TRUE(QFileInfo::exists(old + QStringLiteral("/keep")));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Old.vlplug")});
}

TEST_F(PreferencesTest, PluginItems)
{
    // Image, title and menu.
    auto load = VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/SystemLoad.vlplug"));
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->isViewOnly());
    EXPECT_TRUE(load->title().has_value());
    EXPECT_TRUE(load->hasImage());
    EXPECT_GT(load->length(), 16);
    const VEPlistDictionary saved = load->saveDictionary();
    QStringList keys;
    for (const auto& [key, value] : saved)
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("ClassName"), QStringLiteral("DropShadow"), QStringLiteral("Enabled"),
                                 QStringLiteral("PluginPath")}));
    ASSERT_TRUE(load->plugin()->menu());
    EXPECT_EQ(load->plugin()->menu()->actions().size(), 3);
    // The root object serves one item at a time.
    EXPECT_FALSE(VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/SystemLoad.vlplug")));
    load.reset();
    EXPECT_TRUE(VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/SystemLoad.vlplug")));

    // A view: the item is as long as the view, and follows it.
    auto meter = VEPluginMenuItem::createWithPluginPath(kPlugIns + QStringLiteral("/LoadMeter.vlplug"));
    ASSERT_TRUE(meter);
    EXPECT_TRUE(meter->isViewOnly());
    EXPECT_EQ(meter->length(), 40);
    QWidget* view = meter->plugin()->view();
    EXPECT_EQ(view->parentWidget(), meter.get());
    meter->show(); // as in the strip
    view->resize(60, 22);
    EXPECT_EQ(meter->length(), 60);
    EXPECT_EQ(meter->preferencesView(), nullptr);
    // The view is the plugin's: it survives the item.
    meter.reset();
    EXPECT_EQ(view->parentWidget(), nullptr);
    view->resize(40, 22);

    // Bad bundles make no item.
    for (const QString& path : {kTestPlugIns + QStringLiteral("/NotAPlugin.vlplug"),
                                kTestPlugIns + QStringLiteral("/MissingSymbol.vlplug"),
                                mData.path() + QStringLiteral("/Missing.vlplug"), QString()})
        EXPECT_FALSE(VEPluginMenuItem::createWithPluginPath(path)) << path.toStdString();
    const VEPlistDictionary noPath{{QStringLiteral("Enabled"), true}};
    EXPECT_FALSE(VEPluginMenuItem::create(&noPath));
    EXPECT_FALSE(VEMenuItemRegistry::shared().createItem(QStringLiteral("VEPluginMenuItem"), nullptr));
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
    mController->awakeFromNib();
    button.button()->click();
    ASSERT_TRUE(mPrefs->window());
    EXPECT_TRUE(mPrefs->window()->isVisible());
}

TEST_F(PreferencesTest, GeneralPaneSwitchesTheDisplayModeAndAutoCollapse)
{
    mPrefs->showPrefs();
    ASSERT_TRUE(mController->showsAsControlStrip());
    mController->menuView()->setAutoCollapses(true);
    mPrefs->refreshGeneralPane();
    EXPECT_TRUE(mPrefs->autoCollapseCheckBox()->isChecked());
    EXPECT_TRUE(mPrefs->autoCollapseCheckBox()->isEnabled());

    mPrefs->displayOptionsMatrix()->button(0)->click();
    EXPECT_FALSE(mController->showsAsControlStrip());
    EXPECT_TRUE(mController->statusItem());
    EXPECT_FALSE(mPrefs->autoCollapseCheckBox()->isChecked());
    EXPECT_FALSE(mPrefs->autoCollapseCheckBox()->isEnabled());
    EXPECT_TRUE(mController->isClippingPassPending());

    mPrefs->displayOptionsMatrix()->button(1)->click();
    EXPECT_TRUE(mController->showsAsControlStrip());
    EXPECT_TRUE(mPrefs->autoCollapseCheckBox()->isEnabled());
    EXPECT_EQ(mPrefs->autoCollapseCheckBox()->isChecked(), mController->menuView()->autoCollapses());

    mPrefs->autoCollapseCheckBox()->click();
    EXPECT_EQ(mController->menuView()->autoCollapses(), mPrefs->autoCollapseCheckBox()->isChecked());
    if (!mController->menuView()->autoCollapses()) {
        EXPECT_FALSE(mController->menuView()->isCollapsed());
    }
}

TEST_F(PreferencesTest, FileViewerPopUp)
{
    mPrefs->showPrefs();
    QComboBox* popUp = mPrefs->fileViewerPopUp();
    ASSERT_EQ(popUp->count(), 2);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("Finder"));
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("Select Application..."));
    EXPECT_EQ(popUp->currentIndex(), 0);

    QString chosen = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
    mPrefs->setApplicationChooser([&chosen] { return chosen; });
    auto choose = [&](int index) {
        popUp->setCurrentIndex(index);
        mPrefs->changeFileViewer();
    };
    // Inserted under "Finder", then replaced rather than added again.
    choose(1);
    ASSERT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("org.example.Files"));
    EXPECT_EQ(popUp->currentIndex(), 1);
    EXPECT_EQ(mController->fileViewer(), chosen);
    chosen = QStringLiteral("/opt/Viewer.app");
    choose(2);
    ASSERT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("Viewer"));
    EXPECT_EQ(*VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("FileViewer")), chosen);
    // "Finder" stores no viewer; the chosen one can be chosen again.
    choose(0);
    EXPECT_EQ(mController->fileViewer(), QString());
    choose(1);
    EXPECT_EQ(mController->fileViewer(), chosen);
    // A cancelled chooser resets to "Finder".
    chosen.clear();
    choose(2);
    EXPECT_EQ(popUp->currentIndex(), 0);
    EXPECT_EQ(mController->fileViewer(), QString());
    EXPECT_EQ(*VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("FileViewer")), QString());

    // A stored viewer is shown and selected when the window is built.
    VEPreferencesController other(mController.get());
    mController->setFileViewer(QStringLiteral("/opt/Viewer.app"));
    other.showPrefs();
    EXPECT_EQ(other.fileViewerPopUp()->currentText(), QStringLiteral("Viewer"));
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

TEST_F(PreferencesTest, OpenFileAsksToAddOnlyPluginBundles)
{
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/Load.VLPLUG")));
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/doc.txt")));
    EXPECT_TRUE(mAlerts.isEmpty());
    mAnswer = VEAlert::kAlternate;
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/a/Load.vlplug")));
    ASSERT_EQ(mAlerts.size(), 1);
    EXPECT_EQ(mAlerts.front(), QStringLiteral("Add Velmora Plugin | Would you like to add the plugin 'Load' to your "
                                              "menu items?"));
    mAnswer = VEAlert::kDefault;
    const QString source = pluginCopy(QStringLiteral("SystemLoad"), mData.path() + QStringLiteral("/Downloads"));
    const qsizetype before = mController->menuItems().size();
    EXPECT_TRUE(mController->applicationOpenFile(source));
    EXPECT_EQ(mController->menuItems().size(), before + 1);
    // Reopening shows the window.
    mController->applicationShouldHandleReopen(true);
    EXPECT_TRUE(mPrefs->window()->isVisible());
}

TEST_F(PreferencesTest, LoginCheckBoxWritesTheAutostartEntryAndKeepsOthers)
{
    mData.use(VEPrivateHome::Variable::ConfigHome);
    const QString folder = VELoginItems::autostartFolder();
    QDir().mkpath(folder);
    QFile other(folder + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    const QByteArray otherText = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
    other.write(otherText);
    other.close();

    mPrefs->showPrefs();
    EXPECT_FALSE(mPrefs->autoLaunchCheckBox()->isChecked());
    mPrefs->autoLaunchCheckBox()->click();
    EXPECT_TRUE(mPrefs->autoLaunches());
    EXPECT_EQ(VELoginItems::autoLaunchedApplications().size(), 2);
    mPrefs->autoLaunchCheckBox()->click();
    EXPECT_FALSE(mPrefs->autoLaunches());
    const auto items = VELoginItems::autoLaunchedApplications();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().path, QStringLiteral("/usr/bin/other"));
    QFile check(folder + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), otherText);
    // The window shows a change made elsewhere when it opens again.
    mPrefs->setAutoLaunches(true);
    mPrefs->showPrefs();
    EXPECT_TRUE(mPrefs->autoLaunchCheckBox()->isChecked());
    // Without an earlier installation, uninstalling only says so.
    mAlerts.clear();
    mPrefs->uninstallOldVelmora();
    EXPECT_EQ(mAlerts, QStringList{QStringLiteral("Velmora Not Found | No previous installations of Velmora could be "
                                                  "found.")});
    EXPECT_TRUE(mPrefs->autoLaunches());
}

TEST_F(PreferencesTest, FirstRunShowsTheWelcomePanelThenThePreferencesAndSetsTheLoginItem)
{
    mData.use(VEPrivateHome::Variable::ConfigHome);
    mPrefs.reset();
    mController = std::make_unique<VEAppController>();
    mController->setStatusItemFactory([] { return std::make_unique<FakeBar>(); });
    VEUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("FirstRun"));
    mPrefs = std::make_unique<VEPreferencesController>(mController.get());
    mController->setPreferencesController(mPrefs.get());
    mPrefs->setBundlePath(kBundle);
    bool welcomeShown = false;
    bool prefsHiddenMeanwhile = false;
    // The panel is modal: the steps wait for it.
    QTimer::singleShot(50, [&] {
        welcomeShown = mController->welcomePanel() && mController->welcomePanel()->isVisible();
        prefsHiddenMeanwhile = !mPrefs->window() || !mPrefs->window()->isVisible();
        if (mController->welcomePanel())
            mController->welcomePanel()->nextButton()->click();
    });
    mController->startVelmora();
    EXPECT_TRUE(welcomeShown);
    EXPECT_TRUE(prefsHiddenMeanwhile);
    EXPECT_FALSE(mController->welcomePanel()->isVisible());
    ASSERT_TRUE(mPrefs->window());
    EXPECT_TRUE(mPrefs->window()->isVisible());
    EXPECT_EQ(VEUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("FirstRun")), 3);
    EXPECT_TRUE(mPrefs->autoLaunches());
}

TEST_F(PreferencesTest, UninstallingTheEarlierInstallationRemovesOnlyIt)
{
    mData.use(VEPrivateHome::Variable::Home | VEPrivateHome::Variable::ConfigHome);
    const QString pane = VEPluginBundles::earlierInstallationPath();
    ASSERT_TRUE(pane.startsWith(mData.path()));
    QDir().mkpath(pane + QStringLiteral("/Contents"));
    const QString outside = mData.path() + QStringLiteral("/Documents");
    QDir().mkpath(outside);
    QFile keep(outside + QStringLiteral("/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(outside, pane + QStringLiteral("/Contents/link")));
    // An old login item of the earlier installation goes too.
    VELoginItems::setAutoLaunches(QStringLiteral("/old/place/Velmora.app"), true);
    ASSERT_EQ(VELoginItems::autoLaunchedApplications().size(), 1);

    EXPECT_TRUE(mPrefs->oldVelmoraExists());
    mPrefs->uninstallOldVelmora();
    EXPECT_EQ(mAlerts, QStringList{QStringLiteral("Velmora Uninstall | Velmora has been successfully uninstalled.")});
    EXPECT_FALSE(QFileInfo::exists(pane));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    EXPECT_TRUE(VELoginItems::autoLaunchedApplications().isEmpty());
    EXPECT_FALSE(mPrefs->oldVelmoraExists());
}

TEST_F(PreferencesTest, EarlierCopiesOnThisDisplayAreAskedToQuit)
{
    // Two processes named "Velmora" (copies of sleep): one on this display,
    // one on another display of the same user.
    const QString program = mData.path() + QStringLiteral("/Velmora");
    // Copied by another process: while this process has the copy open for
    // writing, a child that another of its threads forks meanwhile inherits
    // the descriptor, and starting the copy fails ("Text file busy").
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("/bin/sleep"), program}), 0);
    mData.setVariable("DISPLAY", ":4711");
    auto start = [&](const char* display) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        process->setProcessEnvironment(environment);
        process->start(program, {QStringLiteral("30")});
        EXPECT_TRUE(process->waitForStarted());
        return std::unique_ptr<QProcess>(process);
    };
    auto here = start(":4711");
    auto elsewhere = start(":4712");
    mPrefs->quitOldVelmora();
    EXPECT_TRUE(here->waitForFinished(5000));
    EXPECT_EQ(here->exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    EXPECT_FALSE(elsewhere->waitForFinished(300));
    elsewhere->kill();
    elsewhere->waitForFinished();
}

TEST(Relaunch, ScriptQuotesThePathAndIsWrittenSafely)
{
    EXPECT_EQ(VERelaunch::shellQuoted(QStringLiteral("/a b/it's")), QStringLiteral("'/a b/it'\\''s'"));
    const QString content = VERelaunch::scriptContent(QStringLiteral("/opt/Velmora.app/Velmora"), 4242);
    EXPECT_TRUE(content.contains(QStringLiteral("kill -0 4242")));
    EXPECT_TRUE(content.contains(QStringLiteral("exec '/opt/Velmora.app/Velmora'")));
    EXPECT_TRUE(content.trimmed().endsWith(QLatin1Char('&')));

    // An executable whose path holds spaces, quotes, '$', backticks and a
    // backslash still runs, and nothing of its path is run as a command.
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/a b'c\"d$HOME`touch pwned`\\e");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Velmora");
    const QString marker = dir.path() + QStringLiteral("/started");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    file.close();
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // An older script, and a link at the name, are replaced, never followed.
    const QString target = dir.path() + QStringLiteral("/target");
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("untouched");
    victim.close();
    ASSERT_TRUE(QFile::link(target, dir.path() + QStringLiteral("/MyRelaunchScript")));
    const auto script = VERelaunch::writeScript(dir.path(), VERelaunch::scriptContent(program, 999999));
    ASSERT_TRUE(script);
    EXPECT_FALSE(QFileInfo(*script).isSymLink());
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("untouched"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*script).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    EXPECT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {*script}), 0);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return QFileInfo::exists(marker); }, 5));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/pwned")));

    // A folder that cannot be written: no script.
    EXPECT_FALSE(VERelaunch::writeScript(dir.path() + QStringLiteral("/missing"), content));
    EXPECT_FALSE(VERelaunch::writeScript(QString(), content));
}

TEST(WelcomePanel, BackGoesToThePageBeforeAndNextCloses)
{
    VEWelcomePanel panel;
    ASSERT_EQ(panel.tabView()->count(), VEWelcomePanel::kPageCount);
    int nextClicks = 0;
    QObject::connect(&panel, &VEWelcomePanel::nextClicked, [&] {
        ++nextClicks;
        panel.stopModal();
    });
    QObject::connect(&panel, &VEWelcomePanel::backClicked, [&] { panel.showPreviousPage(); });
    // While it runs: forward to the third page, back twice, then next.
    QTimer::singleShot(0, &panel, [&] {
        EXPECT_EQ(panel.tabView()->currentIndex(), 0);
        EXPECT_FALSE(panel.backButton()->isEnabled());
        panel.tabView()->setCurrentIndex(2);
        EXPECT_TRUE(panel.backButton()->isEnabled());
        panel.backButton()->click();
        EXPECT_EQ(panel.tabView()->currentIndex(), 1);
        EXPECT_TRUE(panel.backButton()->isEnabled());
        panel.backButton()->click();
        EXPECT_EQ(panel.tabView()->currentIndex(), 0);
        EXPECT_FALSE(panel.backButton()->isEnabled());
        EXPECT_EQ(panel.nextButton()->text(), QStringLiteral("Next"));
        panel.tabView()->setCurrentIndex(1);
        panel.nextButton()->click();
    });
    panel.runModal();
    EXPECT_EQ(nextClicks, 1);
    EXPECT_FALSE(panel.isVisible());
    // Shown again, it starts on the first page.
    QTimer::singleShot(0, &panel, [&] {
        EXPECT_EQ(panel.tabView()->currentIndex(), 0);
        panel.nextButton()->click();
    });
    panel.runModal();
}
