/*
 * A settings widget that edits a switcher menu item through its getters and setters and keeps no
 * copy of the settings. The constructor builds everything once: the display radio group, the menu
 * check boxes, two application lists with their models, and a separately owned hide options
 * widget. Controls show the item's values only after refresh(), which also puts the hide options
 * widget back into the Desktop box. User clicks reach the prefsChange methods, which write every
 * control back to the item. List edits, whether from a button, a drop or a delete, take a copy of
 * the item's list, change it, write it back through setListForTable, then reload the model and
 * update the remove button.
 */
#include "switching/VEApplicationSwitcherPrefsPane.h"

#include "services/VEFileManagerAdditions.h"
#include "services/VESound.h"
#include "switching/VEApplicationListModel.h"
#include "switching/VEApplicationSwitcherMenuItem.h"
#include "switching/VEDesktopView.h"
#include "widgets/VEControls.h"
#include "widgets/ImageAndTextCell.h"
#include "widgets/VEColorWell.h"
#include "widgets/VECustomTableView.h"
#include "widgets/VEOpenPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Same table set-up as the menu item's own pane: whole rows selected, several at once, no editing,
// drops in only, and column 0 drawn by the shared delegate.
VECustomTableView* makeTable(QWidget* parent, ImageAndTextCell* cell, VEApplicationListModel* model)
{
    auto* table = new VECustomTableView(parent);
    table->setModel(model);
    table->setItemDelegateForColumn(0, cell);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAcceptDrops(true);
    table->setDragDropMode(QAbstractItemView::DropOnly);
    table->setDropIndicatorShown(true);
    table->setDragDropOverwriteMode(false);
    table->setMinimumHeight(90);
    return table;
}

} // namespace

VEApplicationSwitcherPrefsPane::VEApplicationSwitcherPrefsPane(VEApplicationSwitcherMenuItem* item)
    : mItem(item)
{
    // The build happens at once rather than lazily, so every widget pointer is set once
    // construction ends.
    buildPreferencesView();
}

VEApplicationSwitcherPrefsPane::~VEApplicationSwitcherPrefsPane()
{
    // The cover options belong to this pane, wherever the hide toggle's pane has put them.
    delete mPrefsHideOptionsView.data();
}

bool VEApplicationSwitcherPrefsPane::validateDrop(const QStringList& paths)
{
    // Also called from the capture-less accepts lambda in prefsAddFiles, so it uses no member
    // state.
    if (paths.isEmpty())
        return false;
    for (const QString& path : paths) {
        bool isFolder = false;
        const bool exists = VEFileManagerAdditions::fileExistsAtPathIsDirectory(path, &isFolder);
        const bool bundle = exists && isFolder && VEFileManagerAdditions::pathExtension(path) == QLatin1String("app");
        if (!bundle && !VEFileManagerAdditions::isApplicationDesktopEntryAtPath(path))
            return false;
    }
    return true;
}

QString VEApplicationSwitcherPrefsPane::applicationsFolder()
{
    const QString folder = VEOpenPanel::applicationsFolder();
    // An empty folder from the open panel falls back to the home folder.
    return folder.isEmpty() ? QDir::homePath() : folder;
}

// ---- Building ----------------------------------------------------------------------

void VEApplicationSwitcherPrefsPane::buildPreferencesView()
{
    auto* layout = new QVBoxLayout(this);

    auto* display = new QGroupBox(tr("Show the front application as"), this);
    auto* displayLayout = new QVBoxLayout(display);
    // The button ids match the rows: 0 is icon and name, 1 is icon only, 2 is name only.
    mPrefsDisplayOptionsMatrix = new QButtonGroup(this);
    const QString displayTitles[] = {tr("Icon and name"), tr("Icon only"), tr("Name only")};
    for (int row = 0; row < 3; ++row) {
        auto* radio = new QRadioButton(displayTitles[row], display);
        mPrefsDisplayOptionsMatrix->addButton(radio, row);
        displayLayout->addWidget(radio);
    }
    layout->addWidget(display);

    auto* menuBox = new QGroupBox(tr("Menu"), this);
    auto* menuLayout = new QGridLayout(menuBox);
    mPrefsSortApplicationsCheckBox = new QCheckBox(tr("Sort applications by name"), menuBox);
    mPrefsDimHiddenCheckBox = new QCheckBox(tr("Dim hidden applications"), menuBox);
    mPrefsLargeIconsCheckBox = new QCheckBox(tr("Use large icons"), menuBox);
    mPrefsShowAutoHideCheckBox = new QCheckBox(tr("Show \"Auto-Hide Others\""), menuBox);
    mPrefsShowHideOptionsCheckBox = new QCheckBox(tr("Show the hide and show commands"), menuBox);
    menuLayout->addWidget(mPrefsSortApplicationsCheckBox, 0, 0);
    menuLayout->addWidget(mPrefsDimHiddenCheckBox, 1, 0);
    menuLayout->addWidget(mPrefsLargeIconsCheckBox, 2, 0);
    menuLayout->addWidget(mPrefsShowAutoHideCheckBox, 0, 1);
    menuLayout->addWidget(mPrefsShowHideOptionsCheckBox, 1, 1);
    layout->addWidget(menuBox);

    buildApplicationLists(layout);

    mPrefsHideOptionsBox = new QGroupBox(tr("Desktop"), this);
    auto* boxLayout = new QVBoxLayout(mPrefsHideOptionsBox);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mPrefsHideOptionsBox);

    // The hide options widget is built here but only placed in the Desktop box by refresh.
    // connectControls comes last because it needs every widget.
    buildHideOptionsView();
    connectControls();
    // Nothing is selected yet, so nothing can be removed.
    mPrefsFileRemoveButton->setEnabled(false);
    mPrefsFileOthersRemoveButton->setEnabled(false);
}

void VEApplicationSwitcherPrefsPane::buildApplicationLists(QVBoxLayout* layout)
{
    auto* cell = new ImageAndTextCell(this);
    VEApplicationSwitcherMenuItem* item = mItem;
    // The list getters capture the item pointer, not the pane. The drop lambdas read the table
    // members when a drop happens, after makeList has set them.
    mNoAutoHideModel = new VEApplicationListModel(
        [item] { return &item->noAutoHideList(); },
        [this](const QStringList& paths, int row) { return acceptDrop(mPrefsNoAutoHideTable, paths, row); },
        [this](VECustomTableView* table, const QList<int>& rows) { tableViewDeleteRows(table, rows); }, this);
    mNoAutoHideOthersModel = new VEApplicationListModel(
        [item] { return &item->noAutoHideOthersList(); },
        [this](const QStringList& paths, int row) { return acceptDrop(mPrefsNoAutoHideOthersTable, paths, row); },
        [this](VECustomTableView* table, const QList<int>& rows) { tableViewDeleteRows(table, rows); }, this);

    auto* lists = new QHBoxLayout;
    // makeList fills the table and button members through references. The accessible names carry
    // meaning that the bare + and - labels lack.
    auto makeList = [&](const QString& title, VEApplicationListModel* model, VECustomTableView*& table,
                        QPushButton*& add, QPushButton*& remove) {
        auto* box = new QGroupBox(title, this);
        auto* boxLayout = new QVBoxLayout(box);
        table = makeTable(box, cell, model);
        boxLayout->addWidget(table);
        auto* buttons = new QHBoxLayout;
        add = new QPushButton(QStringLiteral("+"), box);
        remove = new QPushButton(QStringLiteral("-"), box);
        add->setAccessibleName(tr("Add Applications"));
        remove->setAccessibleName(tr("Remove Applications"));
        VEControls::makeAddButton(add);
        VEControls::makeRemoveButton(remove);
        add->setFixedWidth(32);
        remove->setFixedWidth(32);
        buttons->addWidget(add);
        buttons->addWidget(remove);
        buttons->addStretch();
        boxLayout->addLayout(buttons);
        lists->addWidget(box);
    };
    makeList(tr("Never hide"), mNoAutoHideModel, mPrefsNoAutoHideTable, mPrefsFileAddButton,
             mPrefsFileRemoveButton);
    makeList(tr("Don't hide others when these come to the front"), mNoAutoHideOthersModel,
             mPrefsNoAutoHideOthersTable, mPrefsFileOthersAddButton, mPrefsFileOthersRemoveButton);
    layout->addLayout(lists);
}

void VEApplicationSwitcherPrefsPane::buildHideOptionsView()
{
    // A view of its own: it moves between this pane and the hide toggle's.
    auto* hideOptions = new QWidget;
    mPrefsHideOptionsView = hideOptions;
    auto* hideLayout = new QGridLayout(hideOptions);
    mPrefsHideDesktopCheckBox = new QCheckBox(tr("Hide the desktop while auto-hiding"), hideOptions);
    mPrefsHideDesktopOptionsMatrix = new QButtonGroup(hideOptions);
    auto* pictureRadio = new QRadioButton(tr("Show the desktop picture"), hideOptions);
    auto* colorRadio = new QRadioButton(tr("Show a plain colour:"), hideOptions);
    // Id 0 is the desktop picture and id 1 is a plain colour; hideOptionsView and
    // prefsChangeAutoHideSettings rely on this.
    mPrefsHideDesktopOptionsMatrix->addButton(pictureRadio, 0);
    mPrefsHideDesktopOptionsMatrix->addButton(colorRadio, 1);
    mPrefsHideDesktopColorWell = new VEColorWell(hideOptions);
    mPrefsHideDesktopColorWell->setAccessibleName(tr("Plain colour"));
    // The default colour is shown until hideOptionsView applies a saved one.
    mPrefsHideDesktopColorWell->setColor(VEDesktopBlockerWindow::defaultColor());
    hideLayout->addWidget(mPrefsHideDesktopCheckBox, 0, 0, 1, 3);
    hideLayout->addWidget(pictureRadio, 1, 1, 1, 2);
    hideLayout->addWidget(colorRadio, 2, 1);
    hideLayout->addWidget(mPrefsHideDesktopColorWell, 2, 2, Qt::AlignLeft);
    // The empty 16 px column 0 indents the radios under the check box.
    hideLayout->setColumnMinimumWidth(0, 16);
}

void VEApplicationSwitcherPrefsPane::connectControls()
{
    // Only user clicks emit clicked and idClicked, so setChecked calls in refresh do not write
    // back to the item.
    connect(mPrefsDisplayOptionsMatrix, &QButtonGroup::idClicked, this,
            [this] { prefsChangeSettings(mPrefsDisplayOptionsMatrix); });
    for (QCheckBox* box : {mPrefsSortApplicationsCheckBox, mPrefsDimHiddenCheckBox, mPrefsLargeIconsCheckBox,
                           mPrefsShowAutoHideCheckBox, mPrefsShowHideOptionsCheckBox})
        connect(box, &QCheckBox::clicked, this, [this, box] { prefsChangeSettings(box); });
    connect(mPrefsHideDesktopCheckBox, &QCheckBox::clicked, this,
            [this] { prefsChangeAutoHideSettings(mPrefsHideDesktopCheckBox); });
    connect(mPrefsHideDesktopOptionsMatrix, &QButtonGroup::idClicked, this,
            [this] { prefsChangeAutoHideSettings(mPrefsHideDesktopOptionsMatrix); });
    connect(mPrefsHideDesktopColorWell, &VEColorWell::colorChanged, this,
            [this] { prefsChangeAutoHideSettings(mPrefsHideDesktopColorWell); });
    for (QPushButton* add : {mPrefsFileAddButton, mPrefsFileOthersAddButton})
        connect(add, &QPushButton::clicked, this, [this, add] { prefsAddFiles(add); });
    for (QPushButton* remove : {mPrefsFileRemoveButton, mPrefsFileOthersRemoveButton})
        connect(remove, &QPushButton::clicked, this, [this, remove] { prefsRemoveFiles(remove); });
    for (VECustomTableView* table : {mPrefsNoAutoHideTable, mPrefsNoAutoHideOthersTable})
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, table] { tableSelectionDidChange(table); });
}

// ---- Filling from the item -----------------------------------------------------------

void VEApplicationSwitcherPrefsPane::refresh()
{
    // Adding the widget to the layout reparents it into this pane's Desktop box, back from the
    // hide toggle's pane.
    QWidget* hideOptions = hideOptionsView();
    mPrefsHideOptionsBox->layout()->addWidget(hideOptions);
    hideOptions->show();

    const bool icon = mItem->showsIcon();
    // Icon and text gives 0 and icon only gives 1. Every other case gives 2, including neither
    // icon nor text.
    const int row = (icon && mItem->showsText()) ? 0 : (icon ? 1 : 2);
    mPrefsDisplayOptionsMatrix->button(row)->setChecked(true);
    mPrefsSortApplicationsCheckBox->setChecked(mItem->sortsAlphabetically());
    mPrefsDimHiddenCheckBox->setChecked(mItem->dimsHiddenApps());
    mPrefsLargeIconsCheckBox->setChecked(mItem->usesLargeIcons());
    mPrefsShowAutoHideCheckBox->setChecked(mItem->showsAutoHideOption());
    mPrefsShowHideOptionsCheckBox->setChecked(mItem->showsHideOptions());
    mNoAutoHideModel->reload();
    mNoAutoHideOthersModel->reload();
}

QWidget* VEApplicationSwitcherPrefsPane::hideOptionsView()
{
    // Without a saved colour the picture radio is checked, and the well keeps its last colour.
    const bool hide = mItem->hidesDesktop();
    mPrefsHideDesktopCheckBox->setChecked(hide);
    enableCoverChoices(hide);
    if (const std::optional<QColor> color = mItem->hideDesktopColor()) {
        mPrefsHideDesktopOptionsMatrix->button(1)->setChecked(true);
        mPrefsHideDesktopColorWell->setColor(*color);
    } else {
        mPrefsHideDesktopOptionsMatrix->button(0)->setChecked(true);
    }
    return mPrefsHideOptionsView;
}

void VEApplicationSwitcherPrefsPane::enableCoverChoices(bool enabled)
{
    // The picture and colour choices only matter while the desktop is hidden.
    for (QAbstractButton* button : mPrefsHideDesktopOptionsMatrix->buttons())
        button->setEnabled(enabled);
    mPrefsHideDesktopColorWell->setEnabled(enabled);
}

// ---- Changes -----------------------------------------------------------------------

void VEApplicationSwitcherPrefsPane::prefsChangeSettings(QObject* sender)
{
    mItem->setSortsAlphabetically(mPrefsSortApplicationsCheckBox->isChecked());
    mItem->setDimsHiddenApps(mPrefsDimHiddenCheckBox->isChecked());
    mItem->setUsesLargeIcons(mPrefsLargeIconsCheckBox->isChecked());
    mItem->setShowsAutoHideOption(mPrefsShowAutoHideCheckBox->isChecked());
    mItem->setShowsHideOptions(mPrefsShowHideOptionsCheckBox->isChecked());
    // Only the display group changes the icon and text flags.
    if (sender != mPrefsDisplayOptionsMatrix)
        return;
    const int row = mPrefsDisplayOptionsMatrix->checkedId();
    // Row 0 gives (true, true), row 1 gives (true, false) and row 2 gives (false, true). An
    // unchecked group gives -1, which keeps both on.
    mItem->setShowsIconAndText(row != 2, row != 1);
}

void VEApplicationSwitcherPrefsPane::prefsChangeAutoHideSettings(QObject*)
{
    // The sender is ignored: the check box, the radio and the well are all reread.
    const bool hide = mPrefsHideDesktopCheckBox->isChecked();
    enableCoverChoices(hide);
    std::optional<QColor> color;
    // Without the colour radio the colour stays empty, which selects the desktop picture.
    if (mPrefsHideDesktopOptionsMatrix->checkedId() == 1)
        color = mPrefsHideDesktopColorWell->color();
    mItem->setDesktopCover(hide, color);
}

void VEApplicationSwitcherPrefsPane::prefsAddFiles(QObject* sender)
{
    VEOpenPanelRequest request;
    request.title = tr("Add Applications");
    request.prompt = tr("Add");
    request.directory = applicationsFolder();
    request.allowsMultipleSelection = true;
    // Applications the user is meant to see: no entry marked NoDisplay or
    // Hidden is offered.
    request.accepts = [](const QString& path) { return validateDrop({path}); };
    // An empty result, such as a cancelled panel, is ignored by addFilesForButton.
    addFilesForButton(sender, VEOpenPanel::run(request, this));
}

// ---- The application lists ------------------------------------------------------------

bool VEApplicationSwitcherPrefsPane::isListTable(const VECustomTableView* table) const
{
    // Callers check this before listForTable and setListForTable, which treat every other table,
    // null included, as the never-hide list.
    return table && (table == mPrefsNoAutoHideTable || table == mPrefsNoAutoHideOthersTable);
}

QStringList VEApplicationSwitcherPrefsPane::listForTable(const VECustomTableView* table) const
{
    // Returns a copy; edits reach the item only through setListForTable.
    return table == mPrefsNoAutoHideOthersTable ? mItem->noAutoHideOthersList() : mItem->noAutoHideList();
}

void VEApplicationSwitcherPrefsPane::setListForTable(const VECustomTableView* table, const QStringList& list)
{
    if (table == mPrefsNoAutoHideOthersTable)
        mItem->setNoAutoHideOthersList(list);
    else
        mItem->setNoAutoHideList(list);
}

void VEApplicationSwitcherPrefsPane::addFilesForButton(QObject* sender, const QStringList& paths)
{
    VECustomTableView* table = sender == mPrefsFileAddButton         ? mPrefsNoAutoHideTable
                               : sender == mPrefsFileOthersAddButton ? mPrefsNoAutoHideOthersTable
                                                                     : nullptr;
    if (!isListTable(table) || paths.isEmpty())
        return;
    // The chosen paths are appended at the end, and duplicates are not filtered out.
    setListForTable(table, listForTable(table) + paths);
    reloadTable(table);
}

void VEApplicationSwitcherPrefsPane::prefsRemoveFiles(QObject* sender)
{
    VECustomTableView* table = nullptr;
    // The sender may be the table itself when a delete comes through tableViewDeleteRows.
    if (sender == mPrefsFileRemoveButton || sender == mPrefsNoAutoHideTable)
        table = mPrefsNoAutoHideTable;
    else if (sender == mPrefsFileOthersRemoveButton || sender == mPrefsNoAutoHideOthersTable)
        table = mPrefsNoAutoHideOthersTable;
    if (!isListTable(table))
        return;
    const QList<int> rows = table->selectedRowNumbers();
    if (rows.isEmpty())
        return;
    QStringList list = listForTable(table);
    // Rows are removed from last to first so that earlier indices stay valid, and rows past the
    // end are skipped. The item gets the edited copy once, afterwards.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < list.size())
            list.removeAt(*it);
    }
    setListForTable(table, list);
    reloadTable(table);
    // For a first row of 4 in a list now holding 3 entries, row 2 is selected; an emptied list
    // gives -1, and nothing is selected.
    const int first = std::min<int>(rows.first(), int(list.size()) - 1);
    if (first >= 0)
        table->selectRow(first);
    tableSelectionDidChange(table);
}

void VEApplicationSwitcherPrefsPane::tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows)
{
    // Only the emptiness of rows is used; prefsRemoveFiles works from the table's own selection.
    if (rows.isEmpty()) {
        VESound::beep();
        return;
    }
    prefsRemoveFiles(table);
}

bool VEApplicationSwitcherPrefsPane::acceptDrop(VECustomTableView* table, const QStringList& paths, int row)
{
    if (!isListTable(table) || !validateDrop(paths))
        return false;
    QStringList list = listForTable(table);
    // A negative row becomes 0 and a row past the end becomes the size, which appends. Inserting
    // in reverse at one index keeps the order: {A,B} at row 1 of [X,Y] gives [X,A,B,Y].
    row = std::clamp<int>(row < 0 ? 0 : row, 0, int(list.size()));
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        list.insert(row, *it);
    setListForTable(table, list);
    reloadTable(table);
    return true;
}

void VEApplicationSwitcherPrefsPane::reloadTable(VECustomTableView* table)
{
    // A model is reloaded only if it exists, and then the remove button follows the new selection.
    if (table == mPrefsNoAutoHideTable && mNoAutoHideModel)
        mNoAutoHideModel->reload();
    else if (table == mPrefsNoAutoHideOthersTable && mNoAutoHideOthersModel)
        mNoAutoHideOthersModel->reload();
    tableSelectionDidChange(table);
}

void VEApplicationSwitcherPrefsPane::tableSelectionDidChange(VECustomTableView* table)
{
    // The remove button is enabled only while rows are selected. An unknown or null table is never
    // dereferenced.
    QPushButton* remove = table == mPrefsNoAutoHideTable         ? mPrefsFileRemoveButton
                          : table == mPrefsNoAutoHideOthersTable ? mPrefsFileOthersRemoveButton
                                                                 : nullptr;
    if (remove)
        remove->setEnabled(!table->selectedRowNumbers().isEmpty());
}
