// The application switcher's settings pane and its hide options view.
#include "switching/VEApplicationSwitcherMenuItem.h"

#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "services/VESound.h"
#include "switching/VEApplicationListModel.h"
#include "switching/VEDesktopView.h"
#include "widgets/ImageAndTextCell.h"
#include "widgets/VEColorWell.h"
#include "widgets/VECustomTableView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString pathOfSaved(const std::optional<VEApplicationDictionary>& application, const QString& key)
{
    // Returns the value stored under key as a string, or an empty string when no application
    // dictionary is given or the key is absent.
    if (!application)
        return {};
    const auto it = application->find(key);
    return it == application->end() ? QString() : it->second.toString();
}

// Builds one application list table: whole rows are selected, several at once, nothing can be
// edited, both headers are hidden and column 0 is drawn by the shared cell delegate. Items can be
// dropped in but not dragged out, and a drop inserts rather than overwriting a row.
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

// All or nothing: an empty list is rejected, and one path that is neither an app bundle nor an
// application desktop entry rejects the whole drop. For example, a folder Foo.app plus a .txt file
// returns false at the second path.
bool VEApplicationSwitcherMenuItem::validateDrop(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    for (const QString& path : paths) {
        bool isFolder = false;
        const bool exists = VEFileManagerAdditions::fileExistsAtPathIsDirectory(path, &isFolder);
        // A bundle must exist, be a directory and end in .app; an .app path that is a plain file
        // still passes if it is an application desktop entry.
        const bool bundle = exists && isFolder && VEFileManagerAdditions::pathExtension(path) == QLatin1String("app");
        if (!bundle && !VEFileManagerAdditions::isApplicationDesktopEntryAtPath(path))
            return false;
    }
    return true;
}

// Returns the first of the application folders that is an existing directory, and the home folder
// if none of them is.
QString VEApplicationSwitcherMenuItem::applicationsFolder()
{
    for (const QString& folder : VEFileManagerAdditions::applicationFolders()) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

// Maps a table to the member list behind it. A null or unknown table gives nullptr, and every
// caller checks for that before editing.
QStringList* VEApplicationSwitcherMenuItem::listForTable(const VECustomTableView* table)
{
    if (table && table == mPrefsNoAutoHideTable)
        return &mNoAutoHideList;
    if (table && table == mPrefsNoAutoHideOthersTable)
        return &mNoAutoHideOthersList;
    return nullptr;
}

void VEApplicationSwitcherMenuItem::loadPrefsNibIfNeeded()
{
    // A non-null mPrefsView marks the pane as built. Both preferencesView and hideOptionsView come
    // through here, so either may be called first.
    if (mPrefsView)
        return;
    buildPreferencesView();
}

void VEApplicationSwitcherMenuItem::buildPreferencesView()
{
    // Created without a parent and handed to callers through preferencesView.
    auto* view = new QWidget;
    mPrefsView = view;
    auto* layout = new QVBoxLayout(view);

    auto* display = new QGroupBox(QStringLiteral("Show the front application as"), view);
    auto* displayLayout = new QVBoxLayout(display);
    // The button ids match the rows: 0 is icon and name, 1 is icon only, 2 is name only.
    // preferencesView and prefsChangeSettings rely on this mapping.
    mPrefsDisplayOptionsMatrix = new QButtonGroup(view);
    const char* displayTitles[] = {"Icon and name", "Icon only", "Name only"};
    for (int row = 0; row < 3; ++row) {
        auto* radio = new QRadioButton(QString::fromLatin1(displayTitles[row]), display);
        mPrefsDisplayOptionsMatrix->addButton(radio, row);
        displayLayout->addWidget(radio);
    }
    layout->addWidget(display);

    auto* menuBox = new QGroupBox(QStringLiteral("Menu"), view);
    auto* menuLayout = new QGridLayout(menuBox);
    mPrefsSortApplicationsCheckBox = new QCheckBox(QStringLiteral("Sort applications by name"), menuBox);
    mPrefsDimHiddenCheckBox = new QCheckBox(QStringLiteral("Dim hidden applications"), menuBox);
    mPrefsLargeIconsCheckBox = new QCheckBox(QStringLiteral("Use large icons"), menuBox);
    mPrefsShowAutoHideCheckBox = new QCheckBox(QStringLiteral("Show \"Auto-Hide Others\""), menuBox);
    mPrefsShowHideOptionsCheckBox = new QCheckBox(QStringLiteral("Show the hide and show commands"), menuBox);
    menuLayout->addWidget(mPrefsSortApplicationsCheckBox, 0, 0);
    menuLayout->addWidget(mPrefsDimHiddenCheckBox, 1, 0);
    menuLayout->addWidget(mPrefsLargeIconsCheckBox, 2, 0);
    menuLayout->addWidget(mPrefsShowAutoHideCheckBox, 0, 1);
    menuLayout->addWidget(mPrefsShowHideOptionsCheckBox, 1, 1);
    layout->addWidget(menuBox);

    // One delegate is shared by both tables.
    auto* cell = new ImageAndTextCell(view);
    // The drop lambda reads mPrefsNoAutoHideTable when a drop happens, not now. The table is still
    // unset at this point, but makeList assigns it below before any drop can arrive.
    mNoAutoHideModel = new VEApplicationListModel(
        [this] { return &mNoAutoHideList; },
        [this](const QStringList& paths, int row) { return acceptDrop(mPrefsNoAutoHideTable, paths, row); },
        [this](VECustomTableView* table, const QList<int>& rows) { tableViewDeleteRows(table, rows); }, view);
    mNoAutoHideOthersModel = new VEApplicationListModel(
        [this] { return &mNoAutoHideOthersList; },
        [this](const QStringList& paths, int row) { return acceptDrop(mPrefsNoAutoHideOthersTable, paths, row); },
        [this](VECustomTableView* table, const QList<int>& rows) { tableViewDeleteRows(table, rows); }, view);

    auto* lists = new QHBoxLayout;
    // makeList writes the new table and buttons through references into the member fields. The
    // connections further down need all of those fields to be set.
    auto makeList = [&](const QString& title, VEApplicationListModel* model, VECustomTableView*& table,
                        QPushButton*& add, QPushButton*& remove) {
        auto* box = new QGroupBox(title, view);
        auto* boxLayout = new QVBoxLayout(box);
        table = makeTable(box, cell, model);
        boxLayout->addWidget(table);
        auto* buttons = new QHBoxLayout;
        add = new QPushButton(QStringLiteral("+"), box);
        remove = new QPushButton(QStringLiteral("-"), box);
        add->setFixedWidth(32);
        remove->setFixedWidth(32);
        buttons->addWidget(add);
        buttons->addWidget(remove);
        buttons->addStretch();
        boxLayout->addLayout(buttons);
        lists->addWidget(box);
    };
    makeList(QStringLiteral("Never hide"), mNoAutoHideModel, mPrefsNoAutoHideTable, mPrefsFileAddButton,
             mPrefsFileRemoveButton);
    makeList(QStringLiteral("Don't hide others when these come to the front"), mNoAutoHideOthersModel,
             mPrefsNoAutoHideOthersTable, mPrefsFileOthersAddButton, mPrefsFileOthersRemoveButton);
    layout->addLayout(lists);

    // This box only gets a layout here; preferencesView puts the hide options widget into it.
    mPrefsHideOptionsBox = new QGroupBox(QStringLiteral("Desktop"), view);
    auto* boxLayout = new QVBoxLayout(mPrefsHideOptionsBox);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mPrefsHideOptionsBox);

    // The hide options view (moved between this pane and the hide toggle's).
    auto* hideOptions = new QWidget;
    mPrefsHideOptionsView = hideOptions;
    auto* hideLayout = new QGridLayout(hideOptions);
    mPrefsHideDesktopCheckBox = new QCheckBox(QStringLiteral("Hide the desktop while auto-hiding"), hideOptions);
    // Id 0 is the desktop picture and id 1 is a plain colour. hideOptionsView and
    // prefsChangeAutoHideSettings test for id 1.
    mPrefsHideDesktopOptionsMatrix = new QButtonGroup(hideOptions);
    auto* pictureRadio = new QRadioButton(QStringLiteral("Show the desktop picture"), hideOptions);
    auto* colorRadio = new QRadioButton(QStringLiteral("Show a plain colour:"), hideOptions);
    mPrefsHideDesktopOptionsMatrix->addButton(pictureRadio, 0);
    mPrefsHideDesktopOptionsMatrix->addButton(colorRadio, 1);
    mPrefsHideDesktopColorWell = new VEColorWell(hideOptions);
    // The well shows the blocker window's default colour until hideOptionsView applies a saved
    // colour.
    mPrefsHideDesktopColorWell->setColor(VEDesktopBlockerWindow::defaultColor());
    hideLayout->addWidget(mPrefsHideDesktopCheckBox, 0, 0, 1, 3);
    hideLayout->addWidget(pictureRadio, 1, 1, 1, 2);
    hideLayout->addWidget(colorRadio, 2, 1);
    hideLayout->addWidget(mPrefsHideDesktopColorWell, 2, 2, Qt::AlignLeft);
    // Column 0 stays empty with a 16 px minimum width, so the radios sit indented under the check
    // box.
    hideLayout->setColumnMinimumWidth(0, 16);

    // Actions.
    connect(mPrefsDisplayOptionsMatrix, &QButtonGroup::idClicked, this,
            [this] { prefsChangeSettings(mPrefsDisplayOptionsMatrix); });
    // Each check box passes itself as sender, but prefsChangeSettings rereads all five anyway.
    for (QCheckBox* box : {mPrefsSortApplicationsCheckBox, mPrefsDimHiddenCheckBox, mPrefsLargeIconsCheckBox,
                           mPrefsShowAutoHideCheckBox, mPrefsShowHideOptionsCheckBox})
        connect(box, &QCheckBox::clicked, this, [this, box] { prefsChangeSettings(box); });
    connect(mPrefsHideDesktopCheckBox, &QCheckBox::clicked, this,
            [this] { prefsChangeAutoHideSettings(mPrefsHideDesktopCheckBox); });
    connect(mPrefsHideDesktopOptionsMatrix, &QButtonGroup::idClicked, this,
            [this] { prefsChangeAutoHideSettings(mPrefsHideDesktopOptionsMatrix); });
    connect(mPrefsHideDesktopColorWell, &VEColorWell::colorChanged, this,
            [this] { prefsChangeAutoHideSettings(mPrefsHideDesktopColorWell); });
    // The sender tells the handler which of the two lists to act on.
    for (QPushButton* add : {mPrefsFileAddButton, mPrefsFileOthersAddButton})
        connect(add, &QPushButton::clicked, this, [this, add] { prefsAddFiles(add); });
    for (QPushButton* remove : {mPrefsFileRemoveButton, mPrefsFileOthersRemoveButton})
        connect(remove, &QPushButton::clicked, this, [this, remove] { prefsRemoveFiles(remove); });
    // The selection model exists here because makeTable already set the model.
    for (VECustomTableView* table : {mPrefsNoAutoHideTable, mPrefsNoAutoHideOthersTable})
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, table] { tableSelectionDidChange(table); });

    // Nothing is selected yet, so nothing can be removed.
    mPrefsFileRemoveButton->setEnabled(false);
    mPrefsFileOthersRemoveButton->setEnabled(false);
}

QWidget* VEApplicationSwitcherMenuItem::preferencesView()
{
    loadPrefsNibIfNeeded();
    QWidget* hideOptions = hideOptionsView();
    // Adding the widget to the Desktop box's layout takes it back from wherever the hide toggle's
    // pane put it.
    mPrefsHideOptionsBox->layout()->addWidget(hideOptions);
    hideOptions->show();

    // Icon and text gives 0 and icon only gives 1. Every other case gives 2, including neither
    // icon nor text, which shows as name only.
    const int row = (mShowIcon && mShowText) ? 0 : (mShowIcon ? 1 : 2);
    mPrefsDisplayOptionsMatrix->button(row)->setChecked(true);
    mPrefsSortApplicationsCheckBox->setChecked(mSortAlphabetically);
    mPrefsDimHiddenCheckBox->setChecked(mDimHiddenApps);
    mPrefsLargeIconsCheckBox->setChecked(mUseLargeIcons);
    mPrefsShowAutoHideCheckBox->setChecked(mShowAutoHideOption);
    mPrefsShowHideOptionsCheckBox->setChecked(mShowHideOptions);
    mNoAutoHideModel->reload();
    mNoAutoHideOthersModel->reload();
    return mPrefsView;
}

QWidget* VEApplicationSwitcherMenuItem::hideOptionsView()
{
    loadPrefsNibIfNeeded();
    // The cover choices are enabled only while the desktop is hidden. Without a saved colour the
    // picture radio is checked, and the well keeps whatever colour it last had.
    mPrefsHideDesktopCheckBox->setChecked(mHideDesktop);
    for (QAbstractButton* button : mPrefsHideDesktopOptionsMatrix->buttons())
        button->setEnabled(mHideDesktop);
    mPrefsHideDesktopColorWell->setEnabled(mHideDesktop);
    if (mHideDesktopColor) {
        mPrefsHideDesktopOptionsMatrix->button(1)->setChecked(true);
        mPrefsHideDesktopColorWell->setColor(*mHideDesktopColor);
    } else {
        mPrefsHideDesktopOptionsMatrix->button(0)->setChecked(true);
    }
    return mPrefsHideOptionsView;
}

void VEApplicationSwitcherMenuItem::prefsChangeSettings(QObject* sender)
{
    // Nothing is done if the pane was never built.
    if (!mPrefsView)
        return;
    mSortAlphabetically = mPrefsSortApplicationsCheckBox->isChecked();
    mDimHiddenApps = mPrefsDimHiddenCheckBox->isChecked();
    mUseLargeIcons = mPrefsLargeIconsCheckBox->isChecked();
    mShowAutoHideOption = mPrefsShowAutoHideCheckBox->isChecked();
    mShowHideOptions = mPrefsShowHideOptionsCheckBox->isChecked();
    // Only the display group changes the icon and text flags and redraws the strip. A check box
    // change updates its field and returns here.
    if (sender != mPrefsDisplayOptionsMatrix)
        return;
    mShowIcon = true;
    mShowText = true;
    // Row 1 turns the text off and row 2 turns the icon off. When no button is checked, checkedId
    // is -1 and both flags stay on.
    const int row = mPrefsDisplayOptionsMatrix->checkedId();
    if (row == 1)
        mShowText = false;
    else if (row == 2)
        mShowIcon = false;
    refreshStripDisplay(mSavedAppDict);
}

void VEApplicationSwitcherMenuItem::prefsChangeAutoHideSettings(QObject*)
{
    // The sender is ignored: every hide control is reread on any change.
    if (!mPrefsView)
        return;
    mHideDesktop = mPrefsHideDesktopCheckBox->isChecked();
    for (QAbstractButton* button : mPrefsHideDesktopOptionsMatrix->buttons())
        button->setEnabled(mHideDesktop);
    mPrefsHideDesktopColorWell->setEnabled(mHideDesktop);
    VEDesktopView* view = mDesktopBlockerWindow->desktopView();
    // With the colour radio checked, the well's colour is stored, becomes the blocker's background
    // and replaces the desktop image. Otherwise the stored colour is cleared and the default
    // background with the desktop image is used.
    if (mPrefsHideDesktopOptionsMatrix->checkedId() == 1) {
        mHideDesktopColor = mPrefsHideDesktopColorWell->color();
        mDesktopBlockerWindow->setBackgroundColor(*mHideDesktopColor);
        view->setDrawsDesktopImage(false);
    } else {
        mHideDesktopColor.reset();
        mDesktopBlockerWindow->setBackgroundColor(VEDesktopBlockerWindow::defaultColor());
        view->setDrawsDesktopImage(true);
    }
    view->update();
    // The preferences window is in front now: the visible application counts.
    const std::optional<VEApplicationDictionary> front = VEWorkspace::sharedWorkspace().currentVisibleApplication();
    // With no visible application, the path passed on is empty.
    applyDesktopCoverRule(isFinder(pathOfSaved(front, kVEApplicationPathKey)));
}

void VEApplicationSwitcherMenuItem::prefsAddFiles(QObject* sender)
{
    // A modal dialog that opens at applicationsFolder and allows several existing files to be
    // picked.
    QFileDialog dialog(mPrefsView, QStringLiteral("Add Applications"), applicationsFolder());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    dialog.setNameFilter(QStringLiteral("Applications (*.desktop *.app)"));
    // Symlinks are kept as chosen instead of being replaced by their targets.
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList chosen;
    // Each path is checked on its own, so one bad choice drops only that path, unlike validateDrop
    // on a whole drop.
    for (const QString& path : dialog.selectedFiles()) {
        if (validateDrop({path}))
            chosen.append(path);
    }
    addFilesForButton(sender, chosen);
}

void VEApplicationSwitcherMenuItem::addFilesForButton(QObject* sender, const QStringList& paths)
{
    // An unknown sender gives a null table, then a null list, and the method returns.
    VECustomTableView* table = sender == mPrefsFileAddButton         ? mPrefsNoAutoHideTable
                               : sender == mPrefsFileOthersAddButton ? mPrefsNoAutoHideOthersTable
                                                                     : nullptr;
    QStringList* list = listForTable(table);
    if (!list || paths.isEmpty())
        return;
    // Paths are appended at the end, and paths already in the list are not filtered out.
    list->append(paths);
    reloadTable(table);
}

void VEApplicationSwitcherMenuItem::prefsRemoveFiles(QObject* sender)
{
    VECustomTableView* table = nullptr;
    // The sender may also be the table itself, which is what tableViewDeleteRows passes.
    if (sender == mPrefsFileRemoveButton || sender == mPrefsNoAutoHideTable)
        table = mPrefsNoAutoHideTable;
    else if (sender == mPrefsFileOthersRemoveButton || sender == mPrefsNoAutoHideOthersTable)
        table = mPrefsNoAutoHideOthersTable;
    QStringList* list = listForTable(table);
    if (!list)
        return;
    const QList<int> rows = table->selectedRowNumbers();
    if (rows.isEmpty())
        return;
    // Rows are removed from last to first so that earlier indices stay valid. For rows {1,3} in a
    // five-entry list, entry 3 goes first and index 1 still points at the right entry. Rows past
    // the end are skipped.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < list->size())
            list->removeAt(*it);
    }
    reloadTable(table);
    // This reselects near the old position. With a first row of 4 and a list now holding 3
    // entries, row 2 is selected. An emptied list gives -1, and then nothing is selected.
    const int first = std::min<int>(rows.first(), int(list->size()) - 1);
    if (first >= 0)
        table->selectRow(first);
    tableSelectionDidChange(table);
}

void VEApplicationSwitcherMenuItem::tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows)
{
    // Only the emptiness of rows is used; prefsRemoveFiles reads the table's own selection.
    if (rows.isEmpty()) {
        VESound::beep();
        return;
    }
    prefsRemoveFiles(table);
}

bool VEApplicationSwitcherMenuItem::acceptDrop(VECustomTableView* table, const QStringList& paths, int row)
{
    QStringList* list = listForTable(table);
    if (!list || !validateDrop(paths))
        return false;
    // A negative row becomes 0 and a row past the end becomes the size, which appends.
    row = std::clamp<int>(row < 0 ? 0 : row, 0, int(list->size()));
    // Inserting in reverse at one index keeps the dropped order. Dropping {A,B} at row 1 of [X,Y]
    // gives [X,B,Y] and then [X,A,B,Y].
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        list->insert(row, *it);
    reloadTable(table);
    return true;
}

void VEApplicationSwitcherMenuItem::reloadTable(VECustomTableView* table)
{
    // A model is reloaded only if it exists. The remove button is then updated, since the
    // selection may have changed.
    if (table == mPrefsNoAutoHideTable && mNoAutoHideModel)
        mNoAutoHideModel->reload();
    else if (table == mPrefsNoAutoHideOthersTable && mNoAutoHideOthersModel)
        mNoAutoHideOthersModel->reload();
    tableSelectionDidChange(table);
}

void VEApplicationSwitcherMenuItem::tableSelectionDidChange(VECustomTableView* table)
{
    // The remove button is enabled only while rows are selected. An unknown or null table is never
    // dereferenced.
    QPushButton* remove = table == mPrefsNoAutoHideTable         ? mPrefsFileRemoveButton
                          : table == mPrefsNoAutoHideOthersTable ? mPrefsFileOthersRemoveButton
                                                                 : nullptr;
    if (remove)
        remove->setEnabled(!table->selectedRowNumbers().isEmpty());
}
