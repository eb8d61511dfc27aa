/*
 * The settings pane of the search bar item: two folder tables (applications and documents), each
 * with Add and Remove buttons and a Subfolders check column, check boxes for recent items and
 * smart results, and a hot key pop-up. Every folder edit takes a copy of the list from the item's
 * search index, changes it, writes it back with setFolderList, rebuilds the table from the index
 * and starts a scan, so the index is where the lists live. Folders dropped on a table are checked
 * by validateDroppedFolders, then inserted by acceptDroppedFolders at the row under the pointer.
 * While reloadFolderTable rebuilds rows it raises mReloadingFolders, so the model's change signals
 * are not taken as user toggles.
 */
#include "launcher/VESearchBarPrefsPane.h"

#include "launcher/VESearchBarMenuItem.h"
#include "platform/VESoundPlayer.h"
#include "platform/VEToolkit.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "widgets/VEControls.h"
#include "widgets/ImageAndTextCell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// A folder table: accepts dropped folders; Delete goes to the pane as the
// table's data source.
class VEFolderTable : public VECustomTableView {
public:
    // Whole rows are selected and nothing is editable in place; the viewport must accept drops as
    // well, since an item view receives drag events through its viewport.
    VEFolderTable(VESearchBarPrefsPane* pane, bool applications) : mPane(pane), mApplications(applications)
    {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
        setIconSize(QSize(16, 16));
        verticalHeader()->hide();
        setShowGrid(false);
    }
    bool applications() const { return mApplications; }

protected:
    // A URL that is not a local file becomes an empty string rather than being skipped, so
    // validateDroppedFolders rejects the whole drag; for example a folder plus a web link gives
    // ["/x", ""] and nothing is accepted.
    static QStringList pathsOf(const QMimeData* data)
    {
        QStringList paths;
        if (!data || !data->hasUrls())
            return paths;
        for (const QUrl& url : data->urls())
            paths.append(url.isLocalFile() ? url.toLocalFile() : QString());
        return paths;
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (VESearchBarPrefsPane::validateDroppedFolders(pathsOf(event->mimeData())))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // The check is repeated on each move, because the drag is refused unless each move event is
    // accepted again.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (VESearchBarPrefsPane::validateDroppedFolders(pathsOf(event->mimeData())))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        const QStringList paths = pathsOf(event->mimeData());
        // Between rows, above the row under the pointer (at the end below the last).
        int row = rowAt(event->position().toPoint().y());
        // rowAt gives -1 below the last row or over an empty table, so the drop then appends.
        if (row < 0)
            row = model()->rowCount();
        // acceptDroppedFolders returns false only for an empty list, so the validation decides in
        // practice.
        if (VESearchBarPrefsPane::validateDroppedFolders(paths) && mPane->acceptDroppedFolders(mApplications, paths, row))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    VESearchBarPrefsPane* mPane;
    bool mApplications;
};

// The hot key entries: no hot key, then F1 to F15 by their virtual key codes.
const std::pair<int, const char*> kHotKeys[] = {
    {-1, "None"}, {122, "F1"}, {120, "F2"}, {99, "F3"},   {118, "F4"},  {96, "F5"},   {97, "F6"},   {98, "F7"},
    {100, "F8"},  {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"},
};

} // namespace

// The view is built at once, so the controls and table pointers exist before any slot can run.
VESearchBarPrefsPane::VESearchBarPrefsPane(VESearchBarMenuItem* item) : mItem(item)
{
    setWindowTitle(item->preferencesName());
    buildPreferencesView();
}

// Both tables are loaded at the end, after addFolderSection has stored their pointers, which
// reloadFolderTable needs.
void VESearchBarPrefsPane::buildPreferencesView()
{
    auto* layout = new QVBoxLayout(this);
    addFolderSection(layout, tr("Search these folders for applications:"), true);
    addFolderSection(layout, tr("Search these folders for documents:"), false);

    auto* recents = new QCheckBox(tr("Include recently used applications and documents"));
    recents->setChecked(mItem->usesRecentItems());
    // Both check boxes call prefsChangeSettings, which writes the state of both boxes to the item
    // each time.
    connect(recents, &QCheckBox::toggled, this, [this] { prefsChangeSettings(); });
    layout->addWidget(recents);
    mUseRecentsCheckBox = recents;

    auto* smart = new QCheckBox(tr("Smart results: rank matches, find words in any order and near misses, "
                                               "calculate"));
    smart->setChecked(mItem->usesSmartResults());
    connect(smart, &QCheckBox::toggled, this, [this] { prefsChangeSettings(); });
    layout->addWidget(smart);
    mSmartResultsCheckBox = smart;

    addHotKeyRow(layout);
    reloadFolderTable(true);
    reloadFolderTable(false);
}

// Column 0 shows the folder's icon and name, column 1 its Subfolders box; the pane is the table's
// data source, so Delete reaches tableViewDeleteRows.
void VESearchBarPrefsPane::addFolderSection(QVBoxLayout* layout, const QString& title, bool applications)
{
    layout->addWidget(new QLabel(title));
    auto* table = new VEFolderTable(this, applications);
    auto* model = new QStandardItemModel(0, 2, table);
    model->setHorizontalHeaderLabels({tr("Files"), tr("Subfolders")});
    table->setModel(model);
    table->setItemDelegateForColumn(0, new ImageAndTextCell(table));
    // The boxes centred under their header.
    table->setItemDelegateForColumn(1, new VECenteredCheckBoxCell(table));
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->setDataSource(this);
    table->setMinimumHeight(110);
    layout->addWidget(table);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add…"));
    auto* remove = new QPushButton(tr("Remove"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Remove stays disabled until the selection handler below finds a selected row.
    remove->setEnabled(false);
    // The dialog offers directories only; each chosen folder is appended with subfolders on.
    connect(add, &QPushButton::clicked, this, [this, applications] {
        QFileDialog dialog(this, tr("Add Folders"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, tr("Add"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        prefsAddFolders(applications, dialog.selectedFiles());
    });
    connect(remove, &QPushButton::clicked, this, [this, applications] { prefsRemoveFolders(applications); });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [table, remove] {
        remove->setEnabled(!table->selectionModel()->selectedRows().isEmpty());
    });
    // itemChanged also fires while reloadFolderTable fills the cells; the flag lets only a user's
    // click in column 1 flip that folder's subfolder setting.
    connect(model, &QStandardItemModel::itemChanged, this, [this, applications](QStandardItem* cell) {
        if (cell->column() == 1 && !mReloadingFolders)
            prefsSubfolderAction(applications, cell->row());
    });
    if (applications) {
        mAppFoldersTable = table;
        mAppFolderRemoveButton = remove;
    } else {
        mFileFoldersTable = table;
        mFileFolderRemoveButton = remove;
    }
}

void VESearchBarPrefsPane::addHotKeyRow(QVBoxLayout* layout)
{
    auto* hotKeyRow = new QHBoxLayout;
    hotKeyRow->addWidget(new QLabel(tr("Hot key:")));
    auto* popUp = new QComboBox;
    // On the oldest toolkit generation each key name except None gets a "cmd-" prefix.
    const bool commandPrefix = VEToolkit::isInstalled() && VEToolkit::shared().generation() == VEToolkitGeneration::Oldest;
    for (const auto& [code, title] : kHotKeys) {
        QString text = code < 0 ? tr("None") : QString::fromLatin1(title);
        if (commandPrefix && code > 0)
            text.prepend(QStringLiteral("cmd-"));
        popUp->addItem(text, code);
    }
    // The pop-up's item data are the key codes; a code not in the list shows None (index 0)
    // without changing the item's hot key.
    const int selected = popUp->findData(mItem->hotKey());
    popUp->setCurrentIndex(selected >= 0 ? selected : 0);
    // activated fires only on a user's choice, so the setCurrentIndex above does not call
    // setHotKey.
    connect(popUp, &QComboBox::activated, this, [this](int) { prefsChangeHotKey(); });
    hotKeyRow->addWidget(popUp);
    hotKeyRow->addStretch();
    layout->addLayout(hotKeyRow);
    mHotKeyPopUp = popUp;
}

// Rebuilds every row from the index: setRowCount trims or grows the model, then each cell is
// replaced. Returns quietly when the table or its model is gone.
void VESearchBarPrefsPane::reloadFolderTable(bool applications)
{
    VECustomTableView* table = applications ? mAppFoldersTable.data() : mFileFoldersTable.data();
    auto* model = table ? qobject_cast<QStandardItemModel*>(table->model()) : nullptr;
    if (!model)
        return;
    const VESearchFolderList folders = folderList(applications);
    mReloadingFolders = true;
    model->setRowCount(static_cast<int>(folders.size()));
    for (int row = 0; row < static_cast<int>(folders.size()); ++row) {
        const VESearchFolder& folder = folders[static_cast<size_t>(row)];
        auto* name = new QStandardItem(VEFileManagerAdditions::displayNameAtPath(folder.path));
        name->setIcon(VEIconManager::sharedIconManager().iconForFileSmall(folder.path, true));
        // The name column shows the display name; the tool tip carries the full path.
        name->setToolTip(folder.path);
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        model->setItem(row, 0, name);
        auto* check = new QStandardItem;
        check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(folder.subfolders ? Qt::Checked : Qt::Unchecked);
        model->setItem(row, 1, check);
    }
    mReloadingFolders = false;
}

// An empty row list beeps; otherwise the rows removed are the table's current selection, through
// prefsRemoveFolders.
void VESearchBarPrefsPane::tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows)
{
    if (rows.isEmpty()) {
        if (VESoundPlayer::isInstalled())
            VESoundPlayer::shared().beep();
        return;
    }
    if (table == mAppFoldersTable.data())
        prefsRemoveFolders(true);
    else if (table == mFileFoldersTable.data())
        prefsRemoveFolders(false);
}

// Returns the list by value, so a change made to it takes effect only through setFolderList.
VESearchFolderList VESearchBarPrefsPane::folderList(bool applications) const
{
    const VESearchIndex& index = mItem->searchIndex();
    return applications ? index.applicationSearchPaths() : index.fileSearchPaths();
}

void VESearchBarPrefsPane::setFolderList(bool applications, VESearchFolderList folders)
{
    VESearchIndex& index = mItem->searchIndex();
    if (applications)
        index.setApplicationSearchPaths(std::move(folders));
    else
        index.setFileSearchPaths(std::move(folders));
}

void VESearchBarPrefsPane::prefsChangeSettings()
{
    if (mUseRecentsCheckBox)
        mItem->setUsesRecentItems(mUseRecentsCheckBox->isChecked());
    if (mSmartResultsCheckBox)
        mItem->setUsesSmartResults(mSmartResultsCheckBox->isChecked());
}

void VESearchBarPrefsPane::prefsChangeHotKey()
{
    if (mHotKeyPopUp)
        mItem->setHotKey(mHotKeyPopUp->currentData().toInt());
}

// New folders go at the end with subfolders on, followed by a table reload and a scan.
void VESearchBarPrefsPane::prefsAddFolders(bool applications, const QStringList& folders)
{
    if (folders.isEmpty())
        return;
    VESearchFolderList list = folderList(applications);
    for (const QString& folder : folders)
        list.push_back({folder, true});
    setFolderList(applications, std::move(list));
    reloadFolderTable(applications);
    mItem->searchIndex().startScan();
}

void VESearchBarPrefsPane::prefsRemoveFolders(bool applications)
{
    VECustomTableView* table = applications ? mAppFoldersTable.data() : mFileFoldersTable.data();
    if (!table)
        return;
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    // Rows are erased from the highest down so each erase leaves the lower indices in place; for
    // example rows {1, 3} of 5 folders erase 3 and then 1, leaving 3.
    std::sort(rows.begin(), rows.end());
    VESearchFolderList list = folderList(applications);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < static_cast<int>(list.size()))
            list.erase(list.begin() + *it);
    // Afterwards the row at the first removed index is selected if it still exists: with rows {1,
    // 3} of 5, row 1 of the 3 left is selected; with rows {3, 4} of 5, nothing is.
    const int first = rows.first();
    const bool remaining = first < static_cast<int>(list.size());
    setFolderList(applications, std::move(list));
    reloadFolderTable(applications);
    table->clearSelection();
    if (remaining)
        table->selectRow(first);
    // All folder timestamps are cleared before the scan.
    mItem->searchIndex().removeAllFolderTimestamps();
    mItem->searchIndex().startScan();
}

// Flips the folder's subfolder flag and sets its timestamp to 0 before rebuilding; the scan starts
// even when the row is out of range.
void VESearchBarPrefsPane::prefsSubfolderAction(bool applications, int row)
{
    VESearchFolderList list = folderList(applications);
    if (row >= 0 && row < static_cast<int>(list.size())) {
        VESearchFolder& folder = list[static_cast<size_t>(row)];
        folder.subfolders = !folder.subfolders;
        const QString path = folder.path;
        setFolderList(applications, std::move(list));
        mItem->searchIndex().setFolderTimestamp(path, 0);
        reloadFolderTable(applications);
    }
    mItem->searchIndex().startScan();
}

// True only for a non-empty list in which each path is non-empty and names an existing directory.
bool VESearchBarPrefsPane::validateDroppedFolders(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    for (const QString& path : paths) {
        bool folder = false;
        if (path.isEmpty() || !VEFileManagerAdditions::fileExistsAtPathIsDirectory(path, &folder) || !folder)
            return false;
    }
    return true;
}

bool VESearchBarPrefsPane::acceptDroppedFolders(bool applications, const QStringList& paths, int row)
{
    if (paths.isEmpty())
        return false;
    VESearchFolderList list = folderList(applications);
    // The row is clamped to the list: -1 gives 0 and 7 in a list of 3 gives 3, an append. The
    // dropped folders go in at that place in drop order, each with subfolders on.
    const size_t at = std::min(static_cast<size_t>(std::max(row, 0)), list.size());
    VESearchFolderList dropped;
    for (const QString& path : paths)
        dropped.push_back({path, true});
    list.insert(list.begin() + static_cast<ptrdiff_t>(at), dropped.begin(), dropped.end());
    setFolderList(applications, std::move(list));
    reloadFolderTable(applications);
    mItem->searchIndex().startScan();
    return true;
}
