/*
 * Builds the list menu item's settings pane and pushes every edit straight into the item.
 * VEListMenuFilesModel keeps no copy of the entries; it reads the item's list on each query. Each
 * entry edit (add, remove, separator, drag-move, file drop) composes a whole new list and hands it
 * to the item's _setEntries, after which the table follows the item. Drags inside the table carry
 * row numbers under kDraggedRowsType, while dropped files arrive as a uri list. Construction
 * leaves the controls empty, so _refreshPreferencesView must run before the pane shows the item's
 * state.
 */
#include "menus/VEListMenuPrefsPane.h"

#include "menus/VEListMenuItem.h"
#include "menus/VEMenusSupport.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "widgets/ImageAndTextCell.h"
#include "widgets/VECustomTableView.h"
#include "widgets/VEFileWell.h"
#include "widgets/VEOpenPanel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

// A private type lets the model tell its own row drags from file drags, which come as
// "text/uri-list".
const QString VEListMenuPrefsPane::kDraggedRowsType = QStringLiteral("application/x-VelmoraListMenuDraggedRows");

namespace {
// A separator entry's line in the table.
const QString kSeparatorLine = QStringLiteral("---------------------------");
} // namespace

// The entry table's data source: one row per entry of the item's list, the
// "Files" column; rows move by dragging, files are dropped between rows.
class VEListMenuFilesModel : public QAbstractTableModel, public VETableViewDeleting {
public:
    // Both pointers are held raw, and the entries are never copied, so a change to the item's list
    // appears only after reload() resets the model.
    VEListMenuFilesModel(VEListMenuPrefsPane* pane, VEListMenuItem* item, QObject* parent)
        : QAbstractTableModel(parent), mPane(pane), mItem(item)
    {
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // The table is flat: a valid parent (a cell) has no children, so only the root reports
        // rows.
        return parent.isValid() ? 0 : static_cast<int>(mItem->itemList().size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The whole list is fetched for each call; the bounds check covers an index left over from
        // before the list shrank and the model was reset.
        const QStringList entries = mItem->itemList();
        if (!index.isValid() || index.row() >= entries.size())
            return {};
        const QString& entry = entries.at(index.row());
        // A separator row shows a dashed line and has neither an icon nor a tooltip.
        const bool separator = entry == VEListMenuItem::kSeparatorMarker;
        if (role == Qt::DisplayRole)
            return separator ? kSeparatorLine : VEFileManagerAdditions::displayNameAtPath(entry);
        if (role == Qt::DecorationRole && !separator)
            return QIcon(VEIconManager::sharedIconManager().iconForFileSmall(entry, true));
        if (role == Qt::ToolTipRole && !separator)
            return entry;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
            return QCoreApplication::translate("VEListMenuPrefsPane", "Files");
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Only the root accepts drops and rows do not, so a drop lands between rows rather than on
        // one.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }

    // Move serves drags inside the table (the table's default drop action) and copy serves files
    // dragged in from outside.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    QStringList mimeTypes() const override
    {
        return {VEListMenuPrefsPane::kDraggedRowsType, QStringLiteral("text/uri-list")};
    }

    // Starting a drag: the row numbers as a property list.
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        VEPlistArray rows;
        // One row can appear in several selected indexes, so each row number is kept once, in
        // selection order; _moveRowsToRow sorts them later.
        QList<int> seen;
        for (const QModelIndex& index : indexes)
            if (index.isValid() && !seen.contains(index.row())) {
                seen << index.row();
                rows.emplace_back(index.row());
            }
        auto* data = new QMimeData;
        // The rows travel as an XML property list of integers, which draggedRows reads back.
        data->setData(VEListMenuPrefsPane::kDraggedRowsType, VEPlistValue(std::move(rows)).toXml());
        return data;
    }

    // The rows a drag of this table carries; none for other drags.
    static std::optional<QList<int>> draggedRows(const QMimeData* data)
    {
        // There is no value only when the type is absent. A present but unreadable payload gives
        // an empty list, which still counts as a row drag and moves nothing. Elements that are not
        // integers are skipped.
        if (!data || !data->hasFormat(VEListMenuPrefsPane::kDraggedRowsType))
            return std::nullopt;
        const std::optional<VEPlistValue> value =
            VEPlistValue::fromData(data->data(VEListMenuPrefsPane::kDraggedRowsType));
        QList<int> rows;
        if (value && value->arrayValue())
            for (const VEPlistValue& row : *value->arrayValue())
                if (row.isInteger())
                    rows << static_cast<int>(row.toInteger());
        return rows;
    }

    // Drops fall between rows, above the row under the pointer.
    static int dropRow(int row, const QModelIndex& parent, int count)
    {
        // A drop onto a row inserts above that row. A row of -1 at the root means past the last
        // row; with 5 rows, -1 gives 5.
        if (parent.isValid())
            return parent.row();
        return row < 0 ? count : row;
    }

    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override
    {
        (void)action;
        (void)row;
        (void)column;
        (void)parent;
        // Row drags are accepted at any position.
        if (draggedRows(data))
            return true;
        // Dragged files are refused while the list is empty.
        return !VEFileWell::filePathsOfMimeData(data).isEmpty() && !mItem->itemList().isEmpty();
    }

    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override
    {
        // The check is repeated here because a drop can reach this method without a preceding
        // accepted check.
        if (!canDropMimeData(data, action, row, column, parent))
            return false;
        // The row count is the current one, so a drop past the end appends.
        const int target = dropRow(row, parent, rowCount({}));
        if (const std::optional<QList<int>> rows = draggedRows(data)) {
            // The moved rows are selected after _moveRowsToRow has handed the list to the item,
            // whose change reloads the table. Selecting earlier would be wiped by the model reset.
            const QList<int> moved = mPane->_moveRowsToRow(*rows, target);
            mPane->_selectRows(moved);
            return true;
        }
        // Dropped paths go in as they are, neither standardised nor alias-resolved.
        mPane->_insertPathsAtRow(VEFileWell::filePathsOfMimeData(data), target);
        return true;
    }

    void tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows) override
    {
        (void)table;
        // Asking to delete with no rows (nothing selected) beeps and changes nothing.
        if (rows.isEmpty()) {
            QApplication::beep();
            return;
        }
        mPane->prefsRemoveRows(rows);
    }

    // Every edit replaces the whole list, so a full reset is used rather than per-row signals. A
    // reset also clears the table's selection.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    VEListMenuPrefsPane* mPane;
    VEListMenuItem* mItem;
};

// ---- Building ----------------------------------------------------------------------

VEListMenuPrefsPane::VEListMenuPrefsPane(VEListMenuItem* item) : mItem(item)
{
    setObjectName(QStringLiteral("ListItemPrefs"));
    auto* layout = new QVBoxLayout(this);
    // The call order sets the pane's top-to-bottom order: title and icon, then the entry table,
    // then the options.
    _buildTitleAndIcon(layout);
    _buildFilesTable(layout);
    _buildOptions(layout);
}

void VEListMenuPrefsPane::_buildTitleAndIcon(QVBoxLayout* layout)
{
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(tr("Title:"), this), 0, 0, Qt::AlignRight);
    mPrefsTitleField = new QLineEdit(this);
    mPrefsTitleField->setPlaceholderText(tr("None"));
    // The title reaches the item on Return or when the field loses focus, not on each keystroke.
    connect(mPrefsTitleField, &QLineEdit::editingFinished, this, [this] { mItem->setTitle(mPrefsTitleField->text()); });
    top->addWidget(mPrefsTitleField, 0, 1, 1, 2);
    top->addWidget(new QLabel(tr("Icon:"), this), 1, 0, Qt::AlignRight | Qt::AlignTop);
    mPrefsIconWell = new VEFileWell(this);
    mPrefsIconWell->setAccessibleName(tr("Icon"));
    // The fixed 48 by 48 size is also what centres the "None" label below.
    mPrefsIconWell->setFixedSize(48, 48);
    mPrefsIconWell->setAlignment(Qt::AlignCenter);
    mPrefsIconWell->setFrameShape(QFrame::StyledPanel);
    // An empty file path from the well is ignored by _setImageFromFile.
    connect(mPrefsIconWell, &VEFileWell::activated, this, [this] { _setImageFromFile(mPrefsIconWell->filePath()); });
    top->addWidget(mPrefsIconWell, 1, 1);
    // The label that stands in the well while the item has no icon.
    mPrefsNoIconString = new QLabel(tr("None"), mPrefsIconWell);
    mPrefsNoIconString->setStyleSheet(QStringLiteral("color: grey;"));
    mPrefsNoIconString->adjustSize();
    // adjustSize runs first so that width and height are the text's own. A 30 by 14 label, for
    // example, lands at (9, 17).
    mPrefsNoIconString->move((48 - mPrefsNoIconString->width()) / 2, (48 - mPrefsNoIconString->height()) / 2);
    mPrefsIconRemoveButton = new QPushButton(tr("Remove Icon"), this);
    connect(mPrefsIconRemoveButton, &QPushButton::clicked, this, [this] { _clearImage(); });
    top->addWidget(mPrefsIconRemoveButton, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    // Only the third column stretches, which keeps the Remove Icon button beside the well.
    top->setColumnStretch(2, 1);
    layout->addLayout(top);
}

void VEListMenuPrefsPane::_buildFilesTable(QVBoxLayout* layout)
{
    mPrefsFilesTable = new VECustomTableView(this);
    // The model is parented to the table, so it goes when the table goes.
    mPrefsFilesModel = new VEListMenuFilesModel(this, mItem, mPrefsFilesTable);
    mPrefsFilesTable->setModel(mPrefsFilesModel);
    // The delegate draws each row's decoration icon next to its text.
    mPrefsFilesTable->setItemDelegateForColumn(0, new ImageAndTextCell(mPrefsFilesTable));
    mPrefsFilesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mPrefsFilesTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mPrefsFilesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mPrefsFilesTable->horizontalHeader()->setStretchLastSection(true);
    mPrefsFilesTable->verticalHeader()->hide();
    mPrefsFilesTable->verticalHeader()->setDefaultSectionSize(20);
    mPrefsFilesTable->setShowGrid(false);
    mPrefsFilesTable->setDragEnabled(true);
    mPrefsFilesTable->setAcceptDrops(true);
    mPrefsFilesTable->setDropIndicatorShown(true);
    // With overwrite mode off, a drop inserts between rows instead of replacing the row under it.
    mPrefsFilesTable->setDragDropOverwriteMode(false);
    mPrefsFilesTable->setDragDropMode(QAbstractItemView::DragDrop);
    // Move makes a drag inside the table reorder rows rather than duplicate them.
    mPrefsFilesTable->setDefaultDropAction(Qt::MoveAction);
    mPrefsFilesTable->setMinimumHeight(160);
    // The selection model exists only after setModel, so this connection must follow it.
    connect(mPrefsFilesTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The button is created further down, but this lambda runs only on later selection
        // changes, by which time the button exists.
        mPrefsRemoveFilesButton->setEnabled(!mPrefsFilesTable->selectedRowNumbers().isEmpty());
    });
    layout->addWidget(mPrefsFilesTable, 1);

    auto* buttons = new QHBoxLayout;
    auto* addFiles = new QPushButton(tr("Add Files..."), this);
    connect(addFiles, &QPushButton::clicked, this, [this] { prefsAddFiles(); });
    mPrefsRemoveFilesButton = new QPushButton(tr("Remove"), this);
    connect(mPrefsRemoveFilesButton, &QPushButton::clicked, this, [this] { prefsRemoveFiles(); });
    auto* addSeparator = new QPushButton(tr("Add Separator"), this);
    connect(addSeparator, &QPushButton::clicked, this, [this] { prefsAddSeparator(); });
    buttons->addWidget(addFiles);
    buttons->addWidget(mPrefsRemoveFilesButton);
    buttons->addWidget(addSeparator);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void VEListMenuPrefsPane::_buildOptions(QVBoxLayout* layout)
{
    auto* options = new QGridLayout;
    options->addWidget(new QLabel(tr("Icon size:"), this), 0, 0);
    mPrefsIconSizeRadio = new QButtonGroup(this);
    auto* small = new QRadioButton(tr("Small"), this);
    auto* large = new QRadioButton(tr("Large"), this);
    // Id 0 is small and id 1 is large; _refreshPreferencesView checks buttons by the same ids.
    mPrefsIconSizeRadio->addButton(small, 0);
    mPrefsIconSizeRadio->addButton(large, 1);
    // idClicked fires only on a user's click and not on setChecked, so filling the pane writes
    // nothing back to the item. The check boxes' clicked signals behave the same way.
    connect(mPrefsIconSizeRadio, &QButtonGroup::idClicked, this,
            [this](int row) { mItem->setUsesLargeIcons(row == 1); });
    options->addWidget(small, 0, 1);
    options->addWidget(large, 0, 2);
    mPrefsFolderContentsCheckBox = new QCheckBox(tr("Show folder contents in the menu"), this);
    connect(mPrefsFolderContentsCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        mItem->setShowsFolderContents(on);
        // A click drops the menu even when the setting already had the value.
        mItem->_dropMenu();
    });
    mPrefsShowExtensionsCheckBox = new QCheckBox(tr("Show file name extensions"), this);
    connect(mPrefsShowExtensionsCheckBox, &QCheckBox::clicked, this,
            [this](bool on) { mItem->setShowsPathExtension(on); });
    mPrefsRunScriptsCheckBox = new QCheckBox(tr("Run scripts instead of opening them"), this);
    connect(mPrefsRunScriptsCheckBox, &QCheckBox::clicked, this, [this](bool on) { mItem->setRunsScripts(on); });
    options->addWidget(mPrefsFolderContentsCheckBox, 1, 0, 1, 4);
    options->addWidget(mPrefsShowExtensionsCheckBox, 2, 0, 1, 4);
    options->addWidget(mPrefsRunScriptsCheckBox, 3, 0, 1, 4);
    // The empty fourth column absorbs extra width so the radio buttons stay at the left.
    options->setColumnStretch(3, 1);
    layout->addLayout(options);
}

// ---- Filling from the item -----------------------------------------------------------

void VEListMenuPrefsPane::_refreshPreferencesView()
{
    // With no title the field is empty and shows its "None" placeholder.
    mPrefsTitleField->setText(mItem->title().value_or(QString()));
    mPrefsIconWell->setPixmap(mItem->image());
    _updateNoIconLabel();
    // The button is looked up by the same ids set in _buildOptions; the null check covers a
    // missing id.
    if (QAbstractButton* button = mPrefsIconSizeRadio->button(mItem->usesLargeIcons() ? 1 : 0))
        button->setChecked(true);
    mPrefsFolderContentsCheckBox->setChecked(mItem->showsFolderContents());
    mPrefsShowExtensionsCheckBox->setChecked(mItem->showsPathExtension());
    mPrefsRunScriptsCheckBox->setChecked(mItem->runsScripts());
    // Remove stays disabled until the user selects rows, because the reload below clears the
    // selection.
    mPrefsRemoveFilesButton->setEnabled(false);
    _reloadFilesTable();
}

void VEListMenuPrefsPane::_updateNoIconLabel()
{
    // Both controls follow hasImage: Remove Icon is enabled only while there is an icon, and
    // "None" shows only while there is not.
    mPrefsIconRemoveButton->setEnabled(mItem->hasImage());
    mPrefsNoIconString->setVisible(!mItem->hasImage());
}

void VEListMenuPrefsPane::_reloadFilesTable()
{
    mPrefsFilesModel->reload();
}

void VEListMenuPrefsPane::_selectRows(const QList<int>& rows)
{
    QItemSelectionModel* selection = mPrefsFilesTable->selectionModel();
    selection->clearSelection();
    // A row outside the table gives an invalid index and is skipped. The first row replaces any
    // selection, later rows add to it, and each selects its whole row.
    for (int i = 0; i < rows.size(); ++i) {
        const QModelIndex index = mPrefsFilesModel->index(rows.at(i), 0);
        if (index.isValid())
            selection->select(index, (i == 0 ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                                         QItemSelectionModel::Rows);
    }
}

// ---- The icon -------------------------------------------------------------------------

void VEListMenuPrefsPane::_setImageFromFile(const QString& path)
{
    if (path.isEmpty())
        return;
    // The picture is scaled down to the small icon size when it is larger than 18 either way, or
    // it is the file's icon when the file holds no image.
    const QPixmap picture = VEMenusSupport::pictureFromFile(path);
    mItem->setImage(picture);
    mPrefsIconWell->setPixmap(picture);
    _updateNoIconLabel();
}

void VEListMenuPrefsPane::_clearImage()
{
    // The item is given an empty pixmap and the well is cleared, then both controls follow the
    // item's hasImage.
    mItem->setImage(QPixmap());
    mPrefsIconWell->setPixmap(QPixmap());
    _updateNoIconLabel();
}

// ---- The entries ------------------------------------------------------------------------

void VEListMenuPrefsPane::prefsAddFiles()
{
    VEOpenPanelRequest request;
    request.title = tr("Add Files");
    request.prompt = tr("Add");
    request.allowsMultipleSelection = true;
    request.canChooseFiles = true;
    // Folders can be chosen as well as files, several at once.
    request.canChooseDirectories = true;
    const QStringList chosen = VEOpenPanel::run(request, this);
    // A cancelled panel returns nothing, and the list is left untouched.
    if (chosen.isEmpty())
        return;
    // Chosen paths are appended unchanged, duplicates included. _setEntries drops the menu and
    // reloads the table.
    mItem->_setEntries(mItem->itemList() + chosen);
}

void VEListMenuPrefsPane::prefsRemoveFiles()
{
    prefsRemoveRows(mPrefsFilesTable->selectedRowNumbers());
}

void VEListMenuPrefsPane::prefsRemoveRows(const QList<int>& rows)
{
    QStringList entries = mItem->itemList();
    QList<int> sorted = rows;
    // Rows are sorted, de-duplicated and stripped of out-of-range numbers. With 5 entries,
    // {3,1,3,9} becomes {1,3}.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    sorted.erase(std::remove_if(sorted.begin(), sorted.end(),
                                [&entries](int row) { return row < 0 || row >= entries.size(); }),
                 sorted.end());
    if (sorted.isEmpty())
        return;
    // Removing from the back keeps the lower row numbers valid while earlier removals happen.
    for (qsizetype i = sorted.size() - 1; i >= 0; --i)
        entries.removeAt(sorted.at(i));
    mItem->_setEntries(entries);
    // The lowest removed row is selected, so the entry that followed it is highlighted. If that
    // row was the last one, the index is invalid and nothing is selected.
    _selectRows({sorted.constFirst()});
}

void VEListMenuPrefsPane::prefsAddSeparator()
{
    // A separator always goes at the end; drags move it from there.
    mItem->_setEntries(mItem->itemList() + QStringList{VEListMenuItem::kSeparatorMarker});
}

QList<int> VEListMenuPrefsPane::_moveRowsToRow(QList<int> rows, int dropRow)
{
    QStringList entries = mItem->itemList();
    // The rows are normalised the same way as in prefsRemoveRows, so any order and duplicates are
    // accepted.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&entries](int row) { return row < 0 || row >= entries.size(); }),
               rows.end());
    QStringList moved;
    // Entries are taken from the back so the row numbers still to take stay valid, and prepending
    // keeps the moved entries in their original order.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        moved.prepend(entries.takeAt(rows.at(i)));
    // dropRow counts rows before the removal, so moved rows above it shift the target up. With A B
    // C D E, moving rows {0,2} to row 4 leaves B D E, subtracts 2 for target 2, gives B D A C E
    // and answers {2,3}.
    const auto above = std::count_if(rows.begin(), rows.end(), [dropRow](int row) { return row < dropRow; });
    int target = std::max(0, dropRow - static_cast<int>(above));
    // The clamp turns a drop past the end into an append.
    target = std::min(target, static_cast<int>(entries.size()));
    QList<int> now;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        entries.insert(target + i, moved.at(i));
        now << static_cast<int>(target + i);
    }
    mItem->_setEntries(entries);
    return now;
}

void VEListMenuPrefsPane::_insertPathsAtRow(const QStringList& paths, int row)
{
    QStringList entries = mItem->itemList();
    // A negative row becomes 0 and a row past the end appends. Paths keep their dropped order
    // because the target advances after each insert.
    int target = std::clamp(row, 0, static_cast<int>(entries.size()));
    for (const QString& path : paths)
        entries.insert(target++, path);
    mItem->_setEntries(entries);
}
