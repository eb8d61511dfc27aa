/*
 * Runs the Menu Items page: a table of the strip's items beside a settings box that shows the
 * selected item's own preferences view. build must run first. It makes the status menu, the table
 * and model, the buttons, the settings box and the add panel, and the other methods rely on these.
 * While the table has rows it keeps one selected, and each selection change swaps the settings
 * view, the box title and the Remove button's state. Adding, removing, moving and switching items
 * go through the strip host, after which the model is reset and a row is reselected.
 */
#include "preferences/VEMenuItemsPane.h"

#include "plugins/VEPluginMenuItem.h"
#include "preferences/VEMenuItemsModel.h"
#include "services/VEBundle.h"
#include "services/VEPluginBundles.h"
#include "services/VEPluginInstaller.h"
#include "services/VESound.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEStripHost.h"
#include "widgets/ImageAndTextCell.h"
#include "widgets/VEAlert.h"
#include "widgets/VEControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These tags are stored in the status menu's actions, and enableMenuItem compares the chosen
// action's tag with kStatusOnTag.
constexpr int kStatusOnTag = 1;
constexpr int kStatusOffTag = 0;

// The "Status" column: a pop-up cell showing "On" or "Off" that opens the
// status menu when clicked.
class VEStatusDelegate final : public QStyledItemDelegate {
public:
    // It is parented to the pane, so the pane deletes it.
    explicit VEStatusDelegate(VEMenuItemsPane* pane) : QStyledItemDelegate(pane), mPane(pane) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != VEMenuItemsModel::kStatusColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Draws a combo-box frame and label in the cell in place of plain text, with the model's
        // On/Off text and its blip as a 10-pixel icon.
        QStyleOptionComboBox box;
        box.rect = option.rect.adjusted(2, 1, -2, -1);
        box.state = option.state | QStyle::State_Enabled;
        box.currentText = index.data(Qt::DisplayRole).toString();
        box.currentIcon = QIcon(index.data(Qt::DecorationRole).value<QPixmap>());
        box.iconSize = QSize(10, 10);
        box.frame = true;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The label is drawn in 11-point type. save and restore give the next cell the painter's
        // font back.
        QFont font = painter->font();
        font.setPointSizeF(11);
        painter->save();
        painter->setFont(font);
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, widget);
        style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, widget);
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (index.column() == VEMenuItemsModel::kStatusColumn && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only a left release inside the cell opens the menu. The event is then consumed, so
            // the view does no editing of its own.
            if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
                mPane->selectRow(index.row());
                // The cell's bottom-left is in viewport coordinates, and popUpStatusMenu maps it
                // to the screen.
                mPane->popUpStatusMenu(index.row(), option.rect.bottomLeft());
                return true;
            }
        }
        // Other columns and events get the default handling.
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    VEMenuItemsPane* mPane;
};

} // namespace

// ---------------------------------------------------------------- building

VEMenuItemsPane::VEMenuItemsPane(VEStripHost* stripHost, QObject* parent) : QObject(parent), mStripHost(stripHost) {}

VEMenuItemsPane::~VEMenuItemsPane()
{
    // Panes shown in the settings box belong to their items; the no-settings
    // text and the pane's view are this pane's, wherever they are now.
    if (mSettingsScroll)
        mSettingsScroll->takeWidget();
    // The shown view is hidden and freed from any parent, so deleting mView below reaches no
    // item's pane.
    if (mCurrentPrefsView) {
        mCurrentPrefsView->hide();
        mCurrentPrefsView->setParent(nullptr);
    }
    if (mView)
        mView->setParent(nullptr);
    // mView owns the table, buttons and settings box, so they go with it. The no-settings text is
    // deleted on its own because it can be outside mView.
    delete mView;
    delete mNoSettingsText;
}

QWidget* VEMenuItemsPane::build(QMainWindow* window, VEMenuItemsDrop* drop)
{
    // A second call returns the view already built and ignores the new window and drop handler.
    if (mView)
        return mView;
    mWindow = window;
    // The window is stored before the rest is built, because the removal sheet, the plugin chooser
    // and the add panel open on it.
    _buildStatusMenu(window);
    mView = new QWidget;
    mView->setObjectName(QStringLiteral("MenuItemsPane"));
    auto* grid = new QGridLayout(mView);
    _buildTable(drop);
    grid->addWidget(mItemsTable, 0, 0, 1, 2);

    auto* add = new QPushButton(tr("Add..."));
    add->setObjectName(QStringLiteral("AddItemButton"));
    connect(add, &QPushButton::clicked, this, [this] { addMenuItem(); });
    mRemoveItemButton = new QPushButton(tr("Remove"));
    mRemoveItemButton->setObjectName(QStringLiteral("RemoveItemButton"));
    connect(mRemoveItemButton, &QPushButton::clicked, this, [this] { removeMenuItem(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(mRemoveItemButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 2);

    _buildSettingsBox();
    // The settings box fills column 2, beside both the table and its buttons.
    grid->addWidget(mSettingsBox, 0, 2, 2, 1);

    auto* hint = new QLabel(tr("Drag rows to reorder the strip. Drop files, folders or plugins here "
                                           "to make new items."));
    hint->setWordWrap(true);
    VEControls::makeSecondaryText(hint);
    auto* plugins = new QPushButton(tr("Get More Plugins..."));
    plugins->setObjectName(QStringLiteral("PluginsButton"));
    connect(plugins, &QPushButton::clicked, this, &VEMenuItemsPane::morePluginsRequested);
    grid->addWidget(hint, 2, 0, 1, 2);
    grid->addWidget(plugins, 2, 2, Qt::AlignRight);
    // Column 2 takes twice the extra width of column 0, which never narrows below 300 pixels.
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(0, 300);
    grid->setColumnStretch(2, 2);
    grid->setRowStretch(0, 1);
    // The add panel stays hidden until Add... opens it.
    _buildAddPanel(window);
    return mView;
}

void VEMenuItemsPane::_buildStatusMenu(QMainWindow* window)
{
    // The status menu: "On" (tag 1) and "Off" (tag 0).
    mStatusMenu = new QMenu;
    QAction* on = mStatusMenu->addAction(QIcon(VEBundle::imageNamed(QStringLiteral("GreenBlip"))), tr("On"));
    on->setData(kStatusOnTag);
    QAction* off = mStatusMenu->addAction(QIcon(VEBundle::imageNamed(QStringLiteral("RedBlip"))), tr("Off"));
    off->setData(kStatusOffTag);
    connect(mStatusMenu, &QMenu::triggered, this, [this](QAction* action) { enableMenuItem(action); });
    // Passing the menu's own flags keeps it a popup, because setParent with a parent alone resets
    // them. The window then owns and deletes the menu.
    mStatusMenu->setParent(window, mStatusMenu->windowFlags());
}

void VEMenuItemsPane::_buildTable(VEMenuItemsDrop* drop)
{
    // The model belongs to the pane. The table goes into mView's layout in build.
    mItemsModel = new VEMenuItemsModel(mStripHost, drop, this);
    mItemsTable = new VECustomTableView;
    mItemsTable->setObjectName(QStringLiteral("ItemsTable"));
    mItemsTable->setModel(mItemsModel);
    mItemsTable->setDataSource(this);
    auto* itemCell = new ImageAndTextCell(mItemsTable);
    itemCell->setImageSize(QSize(16, 16));
    // Every name at one x, whatever the width of its item's icon.
    itemCell->setIconsShareOneColumn(true);
    mItemsTable->setItemDelegateForColumn(VEMenuItemsModel::kItemColumn, itemCell);
    // Status cells are drawn as pop-ups and opened by a click, never edited, as NoEditTriggers
    // below also ensures.
    mItemsTable->setItemDelegateForColumn(VEMenuItemsModel::kStatusColumn, new VEStatusDelegate(this));
    mItemsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mItemsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mItemsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mItemsTable->setShowGrid(false);
    mItemsTable->setAlternatingRowColors(true);
    mItemsTable->verticalHeader()->hide();
    // 22-pixel rows fit the model's 16-point icon limit.
    mItemsTable->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = mItemsTable->horizontalHeader();
    header->setSectionResizeMode(VEMenuItemsModel::kItemColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(VEMenuItemsModel::kStatusColumn, QHeaderView::Fixed);
    // The status column is fixed at 72 pixels, and the item column stretches into the rest.
    header->resizeSection(VEMenuItemsModel::kStatusColumn, 72);
    mItemsTable->setIconSize(QSize(16, 16));
    // Rows and file names can be dragged onto the table.
    mItemsTable->setDragEnabled(true);
    mItemsTable->setAcceptDrops(true);
    mItemsTable->setDropIndicatorShown(true);
    // With overwrite mode off, drops fall between rows, which is where dropMimeData places them.
    mItemsTable->setDragDropOverwriteMode(false);
    mItemsTable->setDragDropMode(QAbstractItemView::DragDrop);
    // A row drag is a move unless a modifier changes it.
    mItemsTable->setDefaultDropAction(Qt::MoveAction);
    // Every selection change, by click, keyboard or code, reaches tableViewSelectionDidChange.
    connect(mItemsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
}

void VEMenuItemsPane::_buildSettingsBox()
{
    mSettingsBox = new QGroupBox(tr("Settings"));
    mSettingsBox->setObjectName(QStringLiteral("SettingsBox"));
    auto* boxLayout = new QVBoxLayout(mSettingsBox);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    // A pane taller than the screen allows scrolls inside the box.
    mSettingsScroll = new QScrollArea;
    mSettingsScroll->setObjectName(QStringLiteral("SettingsScroll"));
    mSettingsScroll->setFrameShape(QFrame::NoFrame);
    mSettingsScroll->setWidgetResizable(true);
    mSettingsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    boxLayout->addWidget(mSettingsScroll);
    // The text shown when an item has no settings, kept while out of the box.
    mNoSettingsText = new QLabel(tr("This item has no settings."));
    mNoSettingsText->setAlignment(Qt::AlignCenter);
    VEControls::makeSecondaryText(mNoSettingsText);
}

void VEMenuItemsPane::_buildAddPanel(QMainWindow* window)
{
    // The panel is a window-modal child of the window and is reused for every Add.
    mAddPanel = new QDialog(window);
    mAddPanel->setObjectName(QStringLiteral("AddPanel"));
    mAddPanel->setWindowTitle(tr("Add Menu Item"));
    mAddPanel->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(mAddPanel);
    layout->addWidget(new QLabel(tr("Choose the kind of item to add:")));
    mAddItemTypeMatrix = new QButtonGroup(mAddPanel);
    const QStringList rows = {tr("Drop-down menu of files and folders"),
                              tr("Shortcut button that opens or runs files"),
                              tr("Separator"), tr("Plugin...")};
    for (int i = 0; i < rows.size(); ++i) {
        auto* radio = new QRadioButton(rows[i]);
        // Button ids 0 to 3 follow the row order. Ids 0 to 2 index addPanelClassNames, and id 3 is
        // the plugin row handled in addPanelOK.
        mAddItemTypeMatrix->addButton(radio, i);
        layout->addWidget(radio);
    }
    // The first kind is preselected, so a button is checked when the panel opens.
    mAddItemTypeMatrix->button(0)->setChecked(true);
    auto* box = new QDialogButtonBox;
    QPushButton* ok = box->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    box->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] { addPanelOK(); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { addPanelCancel(); });
    layout->addWidget(box);
}

// ---------------------------------------------------------------- the table

VEMenuItem* VEMenuItemsPane::itemAtRow(int row) const
{
    const QList<VEMenuItem*> items = mStripHost ? mStripHost->menuItems() : QList<VEMenuItem*>{};
    // A row outside the host's current list, including -1 for no selection, gives null.
    return row >= 0 && row < items.size() ? items[row] : nullptr;
}

int VEMenuItemsPane::selectedRow() const
{
    // Before build there is no table, and the answer is -1.
    if (!mItemsTable || !mItemsTable->selectionModel())
        return -1;
    const QModelIndexList rows = mItemsTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void VEMenuItemsPane::selectRow(int row)
{
    // Out-of-range rows, and any call before build, leave the selection as it is.
    if (!mItemsTable || row < 0 || row >= mItemsModel->rowCount())
        return;
    mItemsTable->selectRow(row);
}

void VEMenuItemsPane::reloadData()
{
    if (!mItemsModel)
        return;
    // The former selection survives the reset by index. Row 5 in a list that shrinks to 3 rows
    // becomes row 2, and no selection becomes row 0.
    const int selected = selectedRow();
    mItemsModel->reload();
    // The table always has one selected row while it has rows.
    const int count = mItemsModel->rowCount();
    if (count > 0)
        selectRow(std::clamp(selected, 0, count - 1));
}

void VEMenuItemsPane::reloadAndSelectRow(int row)
{
    mItemsModel->reload();
    selectRow(row);
    // Called directly, so the settings box, title and Remove button follow the item now at that
    // row whether or not the view reports a selection change.
    tableViewSelectionDidChange();
}

void VEMenuItemsPane::tableViewSelectionDidChange()
{
    if (!mItemsTable)
        return;
    int row = selectedRow();
    if (row < 0) {
        // No empty selection: the current row, or the first, stays selected.
        const int count = mItemsModel->rowCount();
        if (count == 0)
            return;
        // A valid current index is kept, clamped into range; without one, the first row is
        // selected.
        const int current = mItemsTable->currentIndex().isValid() ? mItemsTable->currentIndex().row() : 0;
        selectRow(std::clamp(current, 0, count - 1));
        return; // the selection change runs this again
    }
    VEMenuItem* item = itemAtRow(row);
    if (!item)
        return;
    // An item without a preferences view shows the shared no-settings text.
    QWidget* view = item->preferencesView();
    _showSettingsView(view ? view : mNoSettingsText);
    _showSelectedItemName();
    // Item kinds that isRemovable rejects keep Remove disabled.
    mRemoveItemButton->setEnabled(isRemovable(item));
}

void VEMenuItemsPane::_showSettingsView(QWidget* view)
{
    // Showing the same view again does nothing, so it is neither taken out nor reconnected.
    if (mCurrentPrefsView == view)
        return;
    // The pane belongs to its item: taken out of the scroll area, never
    // deleted by it.
    if (QWidget* old = mSettingsScroll->takeWidget()) {
        old->hide();
        old->setParent(nullptr);
    }
    mCurrentPrefsView = view;
    // setWidget reparents the view into the scroll area until the next switch takes it out again.
    mSettingsScroll->setWidget(view);
    view->show();
    // A name typed in the pane shows in the row and the heading once the
    // field is left (after the item's own handler, connected earlier).
    for (QLineEdit* field : view->findChildren<QLineEdit*>())
        connect(field, &QLineEdit::editingFinished, this, &VEMenuItemsPane::_showSelectedItemName,
                Qt::UniqueConnection);
    // Emitted only after the new view is in place and its fields are connected.
    emit settingsViewChanged();
}

void VEMenuItemsPane::_showSelectedItemName()
{
    const int row = selectedRow();
    VEMenuItem* item = itemAtRow(row);
    if (!item || !mSettingsBox)
        return;
    // The group box reads "&" as a mnemonic marker: doubled, it shows as typed.
    QString name = item->preferencesName();
    // "Files & Folders" becomes "Files && Folders", which the box shows as "Files & Folders".
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // An empty name shows the plain Settings title.
    mSettingsBox->setTitle(name.isEmpty() ? tr("Settings") : name);
    // The row is refreshed too, so the table shows the new name.
    mItemsModel->rowChanged(row);
}

void VEMenuItemsPane::popUpStatusMenu(int row, const QPoint& at)
{
    if (!mStatusMenu || !mItemsTable)
        return;
    selectRow(row);
    // popup returns at once. The choice arrives later through the menu's triggered signal.
    mStatusMenu->popup(mItemsTable->viewport()->mapToGlobal(at));
}

void VEMenuItemsPane::enableMenuItem(QAction* menuItem)
{
    // The menu acts on the row selected when an entry is chosen, which popUpStatusMenu selected
    // beforehand.
    VEMenuItem* item = itemAtRow(selectedRow());
    if (!item || !menuItem)
        return;
    // Tag 1 turns the item on, and any other tag turns it off.
    item->setEnabled(menuItem->data().toInt() == kStatusOnTag);
    reloadData();
    // The strip is redrawn, and its frontApplicationDidChange handling is run again.
    if (mStripHost) {
        mStripHost->update();
        mStripHost->frontApplicationDidChange();
    }
}

// ---------------------------------------------------------------- removing

bool VEMenuItemsPane::isRemovable(const VEMenuItem* item)
{
    if (!item)
        return false;
    // The removable kinds are the three listed classes and plugins. Plugins match by class name
    // or, for subclasses, by qobject_cast.
    static const QStringList removable = {QStringLiteral("VEListMenuItem"), QStringLiteral("VEActionMenuItem"),
                                          QStringLiteral("VESeparatorMenuItem"), VEPluginMenuItem::kClassName};
    return removable.contains(item->className()) || qobject_cast<const VEPluginMenuItem*>(item);
}

void VEMenuItemsPane::removeMenuItem()
{
    VEMenuItem* item = itemAtRow(selectedRow());
    // Nothing happens without a selection or a window, or while an earlier removal sheet is still
    // set.
    if (!item || !mWindow || mRemovalSheet)
        return;
    auto* sheet = new QMessageBox(mWindow);
    sheet->setObjectName(QStringLiteral("RemovalSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setIcon(QMessageBox::Warning);
    sheet->setText(tr("Remove menu Item"));
    sheet->setInformativeText(
        tr("Are you sure you want to permanently remove the item '%1'?").arg(item->preferencesName()));
    QPushButton* remove = sheet->addButton(tr("Remove"), QMessageBox::AcceptRole);
    QPushButton* cancel = sheet->addButton(tr("Cancel"), QMessageBox::RejectRole);
    sheet->setDefaultButton(remove);
    sheet->setEscapeButton(cancel);
    // The sheet deletes itself when closed, so each removal builds a new one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    mRemovalSheet = sheet;
    // The Remove button maps to kDefault. Cancel, also reached by Escape, maps to kAlternate.
    connect(sheet, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* button) {
        alertDidEnd(button == remove ? VEAlert::kDefault : VEAlert::kAlternate);
    });
    // open returns at once, and the answer comes later through alertDidEnd.
    sheet->open();
}

void VEMenuItemsPane::alertDidEnd(int returnCode)
{
    if (returnCode != VEAlert::kDefault)
        return;
    // The row selected when the answer arrives is the one removed.
    _removeItem(itemAtRow(selectedRow()));
}

void VEMenuItemsPane::_removeItem(VEMenuItem* item)
{
    // Everything is checked again, since the item can have left the strip while the question was
    // open.
    if (!item || !isRemovable(item) || !mStripHost || !mStripHost->menuItems().contains(item))
        return;
    // A plugin's bundle goes from the plugin folder (and only from there).
    if (const auto* plugin = qobject_cast<const VEPluginMenuItem*>(item))
        if (QFileInfo::exists(plugin->pluginPath()))
            VEPluginBundles::removeBundle(plugin->pluginPath());
    // The host hands back ownership, and resetting the pointer deletes the item at once.
    std::unique_ptr<VEMenuItem> removed = mStripHost->removeMenuItem(item);
    // The item's pane may be in the box: it goes with the item.
    removed.reset();
    // reloadData keeps the selection index in range. The explicit call then shows the settings of
    // the item now at that row.
    reloadData();
    tableViewSelectionDidChange();
}

void VEMenuItemsPane::removeMenuItemAfterAsking(VEMenuItem* item)
{
    if (!item || !isRemovable(item) || !mStripHost)
        return;
    // An item that is not in the strip gives -1, and nothing is asked.
    const int row = static_cast<int>(mStripHost->menuItems().indexOf(item));
    if (row < 0)
        return;
    // The window open: its own sheet asks, about the item's row.
    if (mWindow && mWindow->isVisible() && mItemsTable) {
        selectRow(row);
        // This path is asynchronous: if the user confirms, the removal happens later in
        // alertDidEnd.
        removeMenuItem();
        return;
    }
    // runAlert waits for the answer. The QPointer turns null if the item is deleted meanwhile, and
    // then nothing is removed.
    QPointer<VEMenuItem> target(item);
    const VEAlert::Answer answer = VEAlert::runAlert(
        tr("Remove menu Item"),
        tr("Are you sure you want to permanently remove the item '%1'?").arg(item->preferencesName()),
        {tr("Remove"), tr("Cancel")});
    if (answer == VEAlert::kDefault && target)
        _removeItem(target);
}

void VEMenuItemsPane::tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows)
{
    Q_UNUSED(table);
    Q_UNUSED(rows);
    // The given rows are ignored. Delete acts on the selected row through the same sheet, or beeps
    // when Remove is disabled.
    if (mRemoveItemButton && mRemoveItemButton->isEnabled() && selectedRow() >= 0)
        removeMenuItem();
    else
        VESound::beep();
}

// ---------------------------------------------------------------- adding

const QStringList& VEMenuItemsPane::addPanelClassNames()
{
    // The order matches the add panel's first three radio buttons, ids 0 to 2.
    static const QStringList names = {QStringLiteral("VEListMenuItem"), QStringLiteral("VEActionMenuItem"),
                                      QStringLiteral("VESeparatorMenuItem")};
    return names;
}

void VEMenuItemsPane::addMenuItem()
{
    // Opens window-modal and returns at once. addPanelOK or addPanelCancel follows.
    if (mAddPanel)
        mAddPanel->open();
}

void VEMenuItemsPane::addPanelOK()
{
    if (!mAddPanel)
        return;
    const int row = mAddItemTypeMatrix->checkedId();
    // Ids 0 to 2 add an item of the class at that index and close the panel.
    if (row >= 0 && row <= 2) {
        _addItemOfClass(addPanelClassNames()[row]);
        mAddPanel->hide();
        return;
    }
    // The panel closes before the plugin chooser opens. With no button checked (id -1), it only
    // closes.
    mAddPanel->hide();
    if (row != 3)
        return;
    const QString path = _choosePlugin();
    if (!path.isEmpty())
        addPluginWithPath(path);
}

void VEMenuItemsPane::_addItemOfClass(const QString& className)
{
    // The registry builds the item from its class name. An unknown name, or a missing host, adds
    // nothing.
    std::unique_ptr<VEMenuItem> item = VEMenuItemRegistry::shared().createItem(className, nullptr);
    if (!item || !mStripHost)
        return;
    mStripHost->addMenuItem(item.release());
    reloadData();
    // New items go at the end, and selecting the last row shows the new item's settings.
    selectRow(mItemsModel->rowCount() - 1);
    tableViewSelectionDidChange();
}

QString VEMenuItemsPane::_choosePlugin()
{
    // A chooser set from outside takes the dialog's place.
    if (mPluginChooser)
        return mPluginChooser();
    QFileDialog dialog(mWindow, tr("Add Plugin"), VEPluginBundles::dataHome());
    // The dialog picks directories, so a .vlplug bundle is chosen as one entry. A cancelled dialog
    // gives an empty string.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, tr("Add"));
    dialog.setNameFilter(tr("Velmora plugins (*.vlplug)"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().front();
    return {};
}

void VEMenuItemsPane::addPanelCancel()
{
    if (mAddPanel)
        mAddPanel->hide();
}

void VEMenuItemsPane::addPluginWithPath(const QString& path)
{
    // An index of -1 means the end.
    insertPluginWithPath(path, -1);
}

void VEMenuItemsPane::insertPluginWithPath(const QString& path, qsizetype index)
{
    // The installer's outcome decides everything below. Only Installed goes on, with the installed
    // path.
    const VEPluginInstaller::Installation installed = VEPluginInstaller::installPluginWithPath(path);
    if (installed.outcome == VEPluginInstaller::Outcome::NotAPlugin) {
        VEAlert::runAlert(QString(), tr("Could not find a valid Velmora plugin."), {tr("OK")});
        return;
    }
    // The bundle's name as the user knows it.
    const QString name = QFileInfo(VEPluginBundles::cleanAbsolute(path)).completeBaseName();
    // Refused carries its reason in installed.problem, which the alert shows.
    if (installed.outcome == VEPluginInstaller::Outcome::Refused) {
        VEAlert::runAlert(tr("The plugin “%1” was not added").arg(name),
                          tr("Velmora does not add it because %1.").arg(installed.problem), {tr("OK")});
        return;
    }
    // Any other outcome returns without a word.
    if (installed.outcome != VEPluginInstaller::Outcome::Installed)
        return;
    // A plugin of the strip came from there: a loaded library cannot be
    // loaded again, so the program starts afresh.
    if (VEMenuItem* loaded = _pluginItemWithPath(installed.path)) {
        VEAlert::runAlert(tr("%1 Updated").arg(loaded->preferencesName()),
                          tr("Velmora will now relaunch."), {tr("OK")}, QMessageBox::Information);
        // No new item is made; the host relaunches instead.
        mStripHost->relaunchSelf();
        return;
    }
    // A null item means the plugin could not be made. Loading is tried again only to get the
    // problem text, and no alert appears if that load succeeds.
    std::unique_ptr<VEPluginMenuItem> item = VEPluginMenuItem::createWithPluginPath(installed.path);
    if (!item) {
        QString problem;
        if (!VEPluginMenuItem::loadPluginAtPath(installed.path, &problem))
            VEAlert::runAlert(tr("The plugin “%1” cannot be loaded").arg(name),
                              tr("Velmora cannot load it because %1.").arg(problem), {tr("OK")});
        return;
    }
    if (!mStripHost)
        return;
    // At the index, or at the end.
    const qsizetype count = mStripHost->menuItems().size();
    // An index of -1, or one past the end, means the end: with 5 items, -1 or 9 becomes 5.
    if (index < 0 || index > count)
        index = count;
    // Ownership passes to the host only on success; otherwise the unique_ptr deletes the item.
    if (!mStripHost->insertMenuItemAtIndex(item.get(), index))
        return;
    item.release();
    reloadData();
    // Selecting the new plugin's row shows its settings.
    selectRow(static_cast<int>(index));
}

VEMenuItem* VEMenuItemsPane::_pluginItemWithPath(const QString& path) const
{
    if (!mStripHost)
        return nullptr;
    // Paths are compared as exact strings with the installed path, and the first matching plugin
    // item is returned.
    for (VEMenuItem* item : mStripHost->menuItems())
        if (auto* plugin = qobject_cast<VEPluginMenuItem*>(item); plugin && plugin->pluginPath() == path)
            return plugin;
    return nullptr;
}
