#include "preferences/VEPreferencesController.h"

#include "menus/VEActionMenuItem.h"
#include "menus/VEListMenuItem.h"
#include "menus/VEScripts.h"
#include "platform/VEProcessService.h"
#include "plugins/VEPluginMenuItem.h"
#include "services/VEBundle.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VEIconManager.h"
#include "services/VEOldVelmora.h"
#include "services/VEPluginBundles.h"
#include "services/VEPluginInstaller.h"
#include "services/VEPropertyList.h"
#include "services/VESound.h"
#include "services/VEUpdateServer.h"
#include "services/VEUserDefaults.h"
#include "services/VEWorkspaceAdditions.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEMenuView.h"
#include "strip/VEStripHost.h"
#include "widgets/ImageAndTextCell.h"
#include "widgets/VEAlert.h"

#include <QAbstractTableModel>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const kTagProperty = "VETag";
constexpr int kStatusOnTag = 1;
constexpr int kStatusOffTag = 0;
constexpr int kTagRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kItemColumn = 0;
constexpr int kStatusColumn = 1;

// How long the window takes to change from one pane's size to the other's.
constexpr int kPaneResizeMilliseconds = 150;
// The design sizes of the two panes, in points.
const QSize kGeneralPaneSize(520, 330);
const QSize kMenuItemsPaneSize(740, 440);

QString fileNameWithoutExtension(const QString& path)
{
    const QStringView name = VEFileManagerAdditions::lastPathComponentView(path);
    const QStringView extension = VEFileManagerAdditions::pathExtensionView(path);
    return (extension.isEmpty() ? name : name.first(name.size() - extension.size() - 1)).toString();
}

QStringList localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

std::optional<qsizetype> draggedRow(const QMimeData* data)
{
    if (!data || !data->hasFormat(VEPreferencesController::kDraggedRowsType))
        return std::nullopt;
    const auto value = VEPlistValue::fromData(data->data(VEPreferencesController::kDraggedRowsType));
    if (!value || !value->arrayValue() || value->arrayValue()->empty())
        return std::nullopt;
    const VEPlistValue& last = value->arrayValue()->back();
    if (last.type() != VEPlistValue::Type::Integer)
        return std::nullopt;
    return static_cast<qsizetype>(last.toInteger(-1));
}

} // namespace

// ---------------------------------------------------------------- the table's model

// The items table's rows: the strip host's live item list.
class VEMenuItemsModel final : public QAbstractTableModel {
public:
    explicit VEMenuItemsModel(VEPreferencesController* controller)
        : QAbstractTableModel(controller), mController(controller)
    {
    }

    void reload()
    {
        beginResetModel();
        endResetModel();
    }

    // The row's name or icon changed.
    void rowChanged(int row)
    {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    QList<VEMenuItem*> items() const
    {
        return mController->stripHost() ? mController->stripHost()->menuItems() : QList<VEMenuItem*>{};
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(items().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == kItemColumn ? QStringLiteral("Item") : QStringLiteral("Status");
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QList<VEMenuItem*> list = items();
        if (!index.isValid() || index.row() >= list.size())
            return {};
        VEMenuItem* item = list[index.row()];
        if (index.column() == kItemColumn) {
            const QString name = item->preferencesName();
            switch (role) {
            case Qt::DisplayRole:
                return name.isEmpty() ? QStringLiteral("No Name") : name;
            case Qt::DecorationRole: {
                QPixmap icon = item->preferencesIcon();
                if (icon.isNull())
                    icon = VEBundle::imageNamed(QStringLiteral("GenericMenu"));
                // Rows are 22 points high: larger icons are shown at 16 points.
                if (icon.deviceIndependentSize().height() > 16)
                    icon = icon.scaled(QSize(16, 16) * icon.devicePixelRatio(), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation);
                return icon;
            }
            case Qt::ForegroundRole:
                return QColor(name.isEmpty() ? Qt::gray : Qt::black);
            default:
                return {};
            }
        }
        switch (role) {
        case Qt::DisplayRole:
            return item->isEnabled() ? QStringLiteral("On") : QStringLiteral("Off");
        case Qt::EditRole:
            return item->isEnabled() ? 0 : 1;
        case Qt::DecorationRole:
            return VEBundle::imageNamed(item->isEnabled() ? QStringLiteral("GreenBlip") : QStringLiteral("RedBlip"));
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        // Not editable; drops go between rows, never onto one.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    QStringList mimeTypes() const override
    {
        return {VEPreferencesController::kDraggedRowsType, QStringLiteral("text/uri-list")};
    }

    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        QList<int> rows;
        for (const QModelIndex& index : indexes)
            if (!rows.contains(index.row()))
                rows.append(index.row());
        return VEPreferencesController::writeRows(rows);
    }

    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const override
    {
        return VEPreferencesController::validateDrop(data) != VEPreferencesController::DropValidation::Refuse;
    }

    bool dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) override
    {
        // Every drop falls between rows, above the proposed row.
        int proposed = row;
        if (proposed < 0)
            proposed = parent.isValid() ? parent.row() : rowCount();
        return mController->acceptDrop(data, proposed);
    }

private:
    VEPreferencesController* mController;
};

namespace {

// The "Status" column: a pop-up cell showing "On" or "Off" that opens the
// status menu when clicked.
class VEStatusDelegate final : public QStyledItemDelegate {
public:
    explicit VEStatusDelegate(VEPreferencesController* controller)
        : QStyledItemDelegate(controller), mController(controller)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != kStatusColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionComboBox box;
        box.rect = option.rect.adjusted(2, 1, -2, -1);
        box.state = option.state | QStyle::State_Enabled;
        box.currentText = index.data(Qt::DisplayRole).toString();
        box.currentIcon = QIcon(index.data(Qt::DecorationRole).value<QPixmap>());
        box.iconSize = QSize(10, 10);
        box.frame = true;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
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
        if (index.column() == kStatusColumn && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
                mController->selectRow(index.row());
                mController->popUpStatusMenu(index.row(), option.rect.bottomLeft());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    VEPreferencesController* mController;
};

} // namespace

// ---------------------------------------------------------------- construction

VEPreferencesController::VEPreferencesController(VEStripHost* stripHost, QObject* parent)
    : QObject(parent), mStripHost(stripHost)
{
}

VEPreferencesController::~VEPreferencesController()
{
    // Panes shown in the settings box belong to their items; the no-settings
    // text and the two panes are this controller's, wherever they are now.
    if (mSettingsScroll)
        mSettingsScroll->takeWidget();
    if (mCurrentPrefsView) {
        mCurrentPrefsView->hide();
        mCurrentPrefsView->setParent(nullptr);
    }
    for (QWidget* pane : {mGeneralView, mMenuItemsView})
        if (pane)
            pane->setParent(nullptr);
    delete mWindow;
    delete mGeneralView;
    delete mMenuItemsView;
    delete mNoSettingsText;
}

void VEPreferencesController::showPrefs()
{
    // 1. Built the first time.
    if (!mWindow) {
        loadPreferencesNib();
        setupToolbar();
    }
    // 2. The toolbar visible, "Menu Items" shown and marked.
    mToolbar->setVisible(true);
    toolbarItemSelected(nullptr);
    // 3. The "General" pane's controls.
    refreshGeneralPane();
    // Centred on the first opening, the frame included once it is known.
    if (!mWindowPlaced) {
        mWindowPlaced = true;
        if (QScreen* screen = mWindow->screen()) {
            const QRect area = screen->availableGeometry();
            QRect frame(QPoint(), mWindow->frameGeometry().size());
            frame.moveCenter(area.center());
            mWindow->move(frame.topLeft());
        }
    }
    // 4. Key and in front, inside the screen's free area.
    mAwaitingFrame = true;
    mWindow->show();
    // Sized while hidden, the window's layouts kept their old geometry: the
    // selected item's pane is measured again now that they hold the new one.
    _growWindowToFitPane();
    _keepWindowOnScreen();
    mWindow->raise();
    mWindow->activateWindow();
}

void VEPreferencesController::loadPreferencesNib()
{
    if (mWindow)
        return;
    // The status menu: "On" (tag 1) and "Off" (tag 0).
    mStatusMenu = new QMenu;
    QAction* on = mStatusMenu->addAction(QIcon(VEBundle::imageNamed(QStringLiteral("GreenBlip"))), QStringLiteral("On"));
    on->setData(kStatusOnTag);
    QAction* off = mStatusMenu->addAction(QIcon(VEBundle::imageNamed(QStringLiteral("RedBlip"))), QStringLiteral("Off"));
    off->setData(kStatusOffTag);
    connect(mStatusMenu, &QMenu::triggered, this, [this](QAction* action) { enableMenuItem(action); });

    mWindow = new QMainWindow;
    mWindow->setObjectName(QStringLiteral("VelmoraPreferences"));
    mWindow->setWindowTitle(kWindowTitle);
    mWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    mStatusMenu->setParent(mWindow, mStatusMenu->windowFlags());
    mPaneHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(mPaneHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    mWindow->setCentralWidget(mPaneHolder);
    mWindow->installEventFilter(this);

    mGeneralView = buildGeneralView();
    mMenuItemsView = buildMenuItemsView();
    buildAddPanel();

    // The text shown when an item has no settings, kept while out of the box.
    mNoSettingsText = new QLabel(QStringLiteral("This item has no settings."));
    mNoSettingsText->setAlignment(Qt::AlignCenter);
    mNoSettingsText->setEnabled(false);

    fillFileViewerPopUp();
    tableViewSelectionDidChange();
}

void VEPreferencesController::setupToolbar()
{
    if (!mWindow || mToolbar)
        return;
    mToolbar = new QToolBar(QStringLiteral("VelmoraPrefsToolbar"), mWindow);
    mToolbar->setObjectName(QStringLiteral("VelmoraPrefsToolbar"));
    mToolbar->setMovable(false);
    mToolbar->setFloatable(false);
    mToolbar->toggleViewAction()->setEnabled(false);
    mToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    mToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mToolbar->setIconSize(QSize(32, 32));
    auto* group = new QActionGroup(mToolbar);
    group->setExclusive(true);
    auto addItem = [this, group](const QString& identifier, const QString& label, const QString& image) {
        QAction* action = mToolbar->addAction(QIcon(VEBundle::imageNamed(image)), label);
        action->setObjectName(identifier);
        action->setData(identifier);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { toolbarItemSelected(action); });
    };
    addItem(kGeneralIdentifier, QStringLiteral("General Settings"), QStringLiteral("PrefsGeneral"));
    mToolbar->addSeparator();
    addItem(kMenuItemsIdentifier, QStringLiteral("Menu Items"), QStringLiteral("PrefsMenuItems"));
    mWindow->addToolBar(Qt::TopToolBarArea, mToolbar);
    mWindow->setContextMenuPolicy(Qt::NoContextMenu);
    toolbarItemSelected(nullptr);
}

QAction* VEPreferencesController::toolbarItem(const QString& identifier) const
{
    if (!mToolbar)
        return nullptr;
    for (QAction* action : mToolbar->actions())
        if (action->data().toString() == identifier && !action->isSeparator())
            return action;
    return nullptr;
}

QString VEPreferencesController::selectedToolbarItemIdentifier() const
{
    if (!mToolbar)
        return {};
    for (QAction* action : mToolbar->actions())
        if (action->isChecked())
            return action->data().toString();
    return {};
}

void VEPreferencesController::toolbarItemSelected(QAction* item)
{
    if (!mWindow)
        return;
    // 1. The pane.
    QWidget* pane = mMenuItemsView;
    QString identifier = kMenuItemsIdentifier;
    if (item && mToolbar && mToolbar->actions().contains(item)) {
        identifier = item->data().toString();
        if (identifier == kGeneralIdentifier)
            pane = mGeneralView;
    }
    if (QAction* action = toolbarItem(identifier))
        action->setChecked(true);
    if (pane == mGeneralView)
        refreshGeneralPane();
    showView(pane);
    // 5.
    mWindow->setWindowTitle(kWindowTitle);
}

void VEPreferencesController::showView(QWidget* view)
{
    // 2. Both panes out of the window.
    auto* layout = static_cast<QVBoxLayout*>(mPaneHolder->layout());
    for (QWidget* pane : {mGeneralView, mMenuItemsView}) {
        layout->removeWidget(pane);
        pane->hide();
        pane->setParent(nullptr);
    }
    // 3. The window takes the pane's size plus its title bar and toolbar; its
    // top-left corner stays where it is.
    const QSize paneSize = view == mGeneralView ? kGeneralPaneSize : kMenuItemsPaneSize;
    const QSize chrome = mWindow->size() - mPaneHolder->size();
    const QSize extra = mWindow->isVisible() ? chrome : QSize(0, mToolbar ? mToolbar->sizeHint().height() : 0);
    // 4. The pane follows the window's size.
    layout->addWidget(view);
    view->show();
    const QSize target = paneSize + QSize(0, extra.height());
    if (!mWindow->isVisible()) {
        mWindow->setMinimumSize(target);
        mWindow->resize(target);
        _growWindowToFitPane();
        return;
    }
    // Animated, the top-left corner staying where it is; the pane may not be
    // made smaller than its design size afterwards.
    mWindow->setMinimumSize(target.boundedTo(mWindow->size()));
    auto* animation = new QPropertyAnimation(mWindow, "size", mWindow);
    animation->setDuration(kPaneResizeMilliseconds);
    animation->setStartValue(mWindow->size());
    animation->setEndValue(target);
    connect(animation, &QPropertyAnimation::valueChanged, mWindow, [this] { _keepWindowOnScreen(); });
    connect(animation, &QPropertyAnimation::finished, mWindow, [this, target] {
        mWindow->setMinimumSize(target);
        _growWindowToFitPane();
        _keepWindowOnScreen();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The design size is the window's smallest size, but an item's settings pane
// that needs more room than the settings box offers grows the window, so that
// no control of the pane is squeezed or clipped. The window never shrinks here.
void VEPreferencesController::_growWindowToFitPane()
{
    QWidget* pane = mSettingsScroll ? mSettingsScroll->widget() : nullptr;
    if (!mWindow || !pane)
        return;
    mWindow->layout()->activate();
    const QSize room = mSettingsScroll->maximumViewportSize();
    const QSize missing = (pane->minimumSizeHint().expandedTo(pane->minimumSize()) - room).expandedTo(QSize(0, 0));
    if (missing.isNull())
        return;
    // Grown within the screen's free area, moved so that it stays on it; what
    // still does not fit scrolls.
    QSize size = mWindow->size() + missing;
    if (QScreen* screen = mWindow->screen()) {
        const QSize decoration = mWindow->frameGeometry().size() - mWindow->size();
        size = size.boundedTo(screen->availableGeometry().size() - decoration);
    }
    if (size != mWindow->size())
        mWindow->resize(size);
    _keepWindowOnScreen();
}

void VEPreferencesController::_keepWindowOnScreen()
{
    QScreen* screen = mWindow ? mWindow->screen() : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = mWindow->frameGeometry();
    QRect placed = frame;
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    if (placed.topLeft() != frame.topLeft())
        mWindow->move(placed.topLeft()); // a window's position is its frame's
}

QWidget* VEPreferencesController::currentPane() const
{
    if (mGeneralView && mGeneralView->parentWidget() == mPaneHolder)
        return mGeneralView;
    if (mMenuItemsView && mMenuItemsView->parentWidget() == mPaneHolder)
        return mMenuItemsView;
    return nullptr;
}

QWidget* VEPreferencesController::buildMenuItemsView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("MenuItemsPane"));
    auto* grid = new QGridLayout(view);

    mItemsModel = new VEMenuItemsModel(this);
    mItemsTable = new VECustomTableView;
    mItemsTable->setObjectName(QStringLiteral("ItemsTable"));
    mItemsTable->setModel(mItemsModel);
    mItemsTable->setDataSource(this);
    auto* itemCell = new ImageAndTextCell(mItemsTable);
    itemCell->setImageSize(QSize(16, 16));
    mItemsTable->setItemDelegateForColumn(kItemColumn, itemCell);
    mItemsTable->setItemDelegateForColumn(kStatusColumn, new VEStatusDelegate(this));
    mItemsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mItemsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mItemsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mItemsTable->setShowGrid(false);
    mItemsTable->setAlternatingRowColors(true);
    mItemsTable->verticalHeader()->hide();
    mItemsTable->verticalHeader()->setDefaultSectionSize(22);
    mItemsTable->horizontalHeader()->setSectionResizeMode(kItemColumn, QHeaderView::Stretch);
    mItemsTable->horizontalHeader()->setSectionResizeMode(kStatusColumn, QHeaderView::Fixed);
    mItemsTable->horizontalHeader()->resizeSection(kStatusColumn, 72);
    mItemsTable->setIconSize(QSize(16, 16));
    // Rows and file names can be dragged onto the table.
    mItemsTable->setDragEnabled(true);
    mItemsTable->setAcceptDrops(true);
    mItemsTable->setDropIndicatorShown(true);
    mItemsTable->setDragDropOverwriteMode(false);
    mItemsTable->setDragDropMode(QAbstractItemView::DragDrop);
    mItemsTable->setDefaultDropAction(Qt::MoveAction);
    connect(mItemsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    grid->addWidget(mItemsTable, 0, 0, 1, 2);

    auto* add = new QPushButton(QStringLiteral("Add..."));
    add->setObjectName(QStringLiteral("AddItemButton"));
    connect(add, &QPushButton::clicked, this, [this] { addMenuItem(); });
    mRemoveItemButton = new QPushButton(QStringLiteral("Remove"));
    mRemoveItemButton->setObjectName(QStringLiteral("RemoveItemButton"));
    connect(mRemoveItemButton, &QPushButton::clicked, this, [this] { removeMenuItem(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(mRemoveItemButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 2);

    mSettingsBox = new QGroupBox(QStringLiteral("Settings"));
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
    grid->addWidget(mSettingsBox, 0, 2, 2, 1);

    auto* hint = new QLabel(QStringLiteral("Drag rows to reorder the strip. Drop files, folders or plugins here "
                                           "to make new items."));
    hint->setWordWrap(true);
    hint->setEnabled(false);
    auto* plugins = new QPushButton(QStringLiteral("Get More Plugins..."));
    plugins->setObjectName(QStringLiteral("PluginsButton"));
    connect(plugins, &QPushButton::clicked, this, [this] { checkPlugins(); });
    grid->addWidget(hint, 2, 0, 1, 2);
    grid->addWidget(plugins, 2, 2, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(0, 300);
    grid->setColumnStretch(2, 2);
    grid->setRowStretch(0, 1);
    return view;
}

void VEPreferencesController::buildAddPanel()
{
    mAddPanel = new QDialog(mWindow);
    mAddPanel->setObjectName(QStringLiteral("AddPanel"));
    mAddPanel->setWindowTitle(QStringLiteral("Add Menu Item"));
    mAddPanel->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(mAddPanel);
    layout->addWidget(new QLabel(QStringLiteral("Choose the kind of item to add:")));
    mAddItemTypeMatrix = new QButtonGroup(mAddPanel);
    const QStringList rows = {QStringLiteral("Drop-down menu of files and folders"),
                              QStringLiteral("Shortcut button that opens or runs files"),
                              QStringLiteral("Separator"), QStringLiteral("Plugin...")};
    for (int i = 0; i < rows.size(); ++i) {
        auto* radio = new QRadioButton(rows[i]);
        mAddItemTypeMatrix->addButton(radio, i);
        layout->addWidget(radio);
    }
    mAddItemTypeMatrix->button(0)->setChecked(true);
    auto* box = new QDialogButtonBox;
    QPushButton* ok = box->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] { addPanelOK(); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { addPanelCancel(); });
    layout->addWidget(box);
}

QWidget* VEPreferencesController::buildGeneralView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("GeneralPane"));
    auto* layout = new QVBoxLayout(view);

    mAutoLaunchCheckBox = new QCheckBox(QStringLiteral("Start Velmora when I log in"));
    mAutoLaunchCheckBox->setObjectName(QStringLiteral("AutoLaunchCheckBox"));
    connect(mAutoLaunchCheckBox, &QCheckBox::clicked, this, [this] { changeGeneralSettings(mAutoLaunchCheckBox); });
    layout->addWidget(mAutoLaunchCheckBox);

    auto* display = new QGroupBox(QStringLiteral("Show the strip"));
    auto* displayLayout = new QVBoxLayout(display);
    mDisplayOptionsMatrix = new QButtonGroup(view);
    auto* menuBar = new QRadioButton(QStringLiteral("In a bar along the top of the screen"));
    menuBar->setObjectName(QStringLiteral("DisplayMenuBar"));
    auto* strip = new QRadioButton(QStringLiteral("In a floating control strip at the screen's edge"));
    strip->setObjectName(QStringLiteral("DisplayControlStrip"));
    mDisplayOptionsMatrix->addButton(menuBar, 0);
    mDisplayOptionsMatrix->addButton(strip, 1);
    connect(mDisplayOptionsMatrix, &QButtonGroup::idClicked, this,
            [this] { changeGeneralSettings(mDisplayOptionsMatrix); });
    displayLayout->addWidget(menuBar);
    displayLayout->addWidget(strip);
    mAutoCollapseCheckBox = new QCheckBox(QStringLiteral("Collapse the control strip when the pointer leaves it"));
    mAutoCollapseCheckBox->setObjectName(QStringLiteral("AutoCollapseCheckBox"));
    connect(mAutoCollapseCheckBox, &QCheckBox::clicked, this,
            [this] { changeGeneralSettings(mAutoCollapseCheckBox); });
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(mAutoCollapseCheckBox);
    displayLayout->addLayout(indented);
    layout->addWidget(display);

    auto* viewerRow = new QHBoxLayout;
    viewerRow->addWidget(new QLabel(QStringLiteral("File viewer:")));
    mFileViewerPopUp = new QComboBox;
    mFileViewerPopUp->setObjectName(QStringLiteral("FileViewerPopUp"));
    mFileViewerPopUp->setMinimumWidth(200);
    connect(mFileViewerPopUp, &QComboBox::activated, this, [this] { changeFileViewer(); });
    viewerRow->addWidget(mFileViewerPopUp);
    viewerRow->addStretch(1);
    layout->addLayout(viewerRow);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* home = new QPushButton(QStringLiteral("Velmora Home Page"));
    connect(home, &QPushButton::clicked, this, [this] { openURL(); });
    auto* bug = new QPushButton(QStringLiteral("Report a Bug..."));
    connect(bug, &QPushButton::clicked, this, [this] { bugReport(); });
    mUninstallButton = new QPushButton(QStringLiteral("Remove Old Velmora..."));
    mUninstallButton->setObjectName(QStringLiteral("UninstallButton"));
    connect(mUninstallButton, &QPushButton::clicked, this, [this] { uninstallOldVelmora(); });
    auto* quit = new QPushButton(QStringLiteral("Quit Velmora"));
    quit->setObjectName(QStringLiteral("QuitButton"));
    connect(quit, &QPushButton::clicked, this, [this] { quitVelmora(); });
    buttons->addWidget(home);
    buttons->addWidget(bug);
    buttons->addStretch(1);
    buttons->addWidget(mUninstallButton);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    return view;
}

bool VEPreferencesController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWindow && event->type() == QEvent::Close)
        windowWillClose();
    // The window manager's frame becomes known after the window is shown: the
    // window is kept on screen with it, once.
    if (watched == mWindow && mAwaitingFrame && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (mWindow->frameGeometry().size() != mWindow->size())
            mAwaitingFrame = false;
        _keepWindowOnScreen();
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the items table

VEMenuItem* VEPreferencesController::itemAtRow(int row) const
{
    const QList<VEMenuItem*> items = mStripHost ? mStripHost->menuItems() : QList<VEMenuItem*>{};
    return row >= 0 && row < items.size() ? items[row] : nullptr;
}

int VEPreferencesController::selectedRow() const
{
    if (!mItemsTable || !mItemsTable->selectionModel())
        return -1;
    const QModelIndexList rows = mItemsTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void VEPreferencesController::selectRow(int row)
{
    if (!mItemsTable || row < 0 || row >= mItemsModel->rowCount())
        return;
    mItemsTable->selectRow(row);
}

void VEPreferencesController::reloadData()
{
    if (!mItemsModel)
        return;
    const int selected = selectedRow();
    mItemsModel->reload();
    // The table always has one selected row while it has rows.
    const int count = mItemsModel->rowCount();
    if (count > 0)
        selectRow(std::clamp(selected, 0, count - 1));
}

bool VEPreferencesController::isRemovable(const VEMenuItem* item)
{
    if (!item)
        return false;
    static const QStringList removable = {QStringLiteral("VEListMenuItem"), QStringLiteral("VEActionMenuItem"),
                                          QStringLiteral("VESeparatorMenuItem"), VEPluginMenuItem::kClassName};
    return removable.contains(item->className()) || qobject_cast<const VEPluginMenuItem*>(item);
}

const QStringList& VEPreferencesController::addPanelClassNames()
{
    static const QStringList names = {QStringLiteral("VEListMenuItem"), QStringLiteral("VEActionMenuItem"),
                                      QStringLiteral("VESeparatorMenuItem")};
    return names;
}

void VEPreferencesController::tableViewSelectionDidChange()
{
    if (!mItemsTable)
        return;
    int row = selectedRow();
    if (row < 0) {
        // No empty selection: the current row, or the first, stays selected.
        const int count = mItemsModel->rowCount();
        if (count == 0)
            return;
        const int current = mItemsTable->currentIndex().isValid() ? mItemsTable->currentIndex().row() : 0;
        selectRow(std::clamp(current, 0, count - 1));
        return; // the selection change runs this again
    }
    VEMenuItem* item = itemAtRow(row);
    if (!item)
        return;
    QWidget* view = item->preferencesView();
    if (!view)
        view = mNoSettingsText;
    if (mCurrentPrefsView != view) {
        // The pane belongs to its item: taken out of the scroll area, never
        // deleted by it.
        if (QWidget* old = mSettingsScroll->takeWidget()) {
            old->hide();
            old->setParent(nullptr);
        }
        mCurrentPrefsView = view;
        mSettingsScroll->setWidget(view);
        view->show();
        // A name typed in the pane shows in the row and the heading once the
        // field is left (after the item's own handler, connected earlier).
        for (QLineEdit* field : view->findChildren<QLineEdit*>())
            connect(field, &QLineEdit::editingFinished, this, &VEPreferencesController::_showSelectedItemName,
                    Qt::UniqueConnection);
        _growWindowToFitPane();
    }
    _showSelectedItemName();
    mRemoveItemButton->setEnabled(isRemovable(item));
}

void VEPreferencesController::_showSelectedItemName()
{
    const int row = selectedRow();
    VEMenuItem* item = itemAtRow(row);
    if (!item || !mSettingsBox)
        return;
    // The group box reads "&" as a mnemonic marker: doubled, it shows as typed.
    QString name = item->preferencesName();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    mSettingsBox->setTitle(name.isEmpty() ? QStringLiteral("Settings") : name);
    mItemsModel->rowChanged(row);
}

void VEPreferencesController::popUpStatusMenu(int row, const QPoint& at)
{
    if (!mStatusMenu || !mItemsTable)
        return;
    selectRow(row);
    mStatusMenu->popup(mItemsTable->viewport()->mapToGlobal(at));
}

void VEPreferencesController::enableMenuItem(QAction* menuItem)
{
    VEMenuItem* item = itemAtRow(selectedRow());
    if (!item || !menuItem)
        return;
    item->setEnabled(menuItem->data().toInt() == kStatusOnTag);
    reloadData();
    if (mStripHost) {
        mStripHost->update();
        mStripHost->frontApplicationDidChange();
    }
}

void VEPreferencesController::removeMenuItem()
{
    VEMenuItem* item = itemAtRow(selectedRow());
    if (!item || !mWindow)
        return;
    if (mRemovalSheet)
        return;
    auto* sheet = new QMessageBox(mWindow);
    sheet->setObjectName(QStringLiteral("RemovalSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setIcon(QMessageBox::Warning);
    sheet->setText(QStringLiteral("Remove menu Item"));
    sheet->setInformativeText(
        QStringLiteral("Are you sure you want to permanently remove the item '%1'?").arg(item->preferencesName()));
    QPushButton* remove = sheet->addButton(QStringLiteral("Remove"), QMessageBox::AcceptRole);
    QPushButton* cancel = sheet->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    sheet->setDefaultButton(remove);
    sheet->setEscapeButton(cancel);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    mRemovalSheet = sheet;
    connect(sheet, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* button) {
        alertDidEnd(button == remove ? VEAlert::kDefault : VEAlert::kAlternate);
    });
    sheet->open();
}

void VEPreferencesController::alertDidEnd(int returnCode)
{
    if (returnCode != VEAlert::kDefault)
        return;
    VEMenuItem* item = itemAtRow(selectedRow());
    if (!item || !isRemovable(item))
        return;
    // A plugin's bundle goes from the plugin folder (and only from there).
    if (const auto* plugin = qobject_cast<const VEPluginMenuItem*>(item))
        if (QFileInfo::exists(plugin->pluginPath()))
            VEPluginBundles::removeBundle(plugin->pluginPath());
    std::unique_ptr<VEMenuItem> removed = mStripHost ? mStripHost->removeMenuItem(item) : nullptr;
    // The item's pane may be in the box: it goes with the item.
    removed.reset();
    reloadData();
    tableViewSelectionDidChange();
}

void VEPreferencesController::tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows)
{
    Q_UNUSED(table);
    Q_UNUSED(rows);
    if (mRemoveItemButton && mRemoveItemButton->isEnabled() && selectedRow() >= 0)
        removeMenuItem();
    else
        VESound::beep();
}

void VEPreferencesController::addMenuItem()
{
    if (!mAddPanel)
        return;
    mAddPanel->open();
}

void VEPreferencesController::addPanelOK()
{
    if (!mAddPanel)
        return;
    const int row = mAddItemTypeMatrix->checkedId();
    if (row >= 0 && row <= 2) {
        std::unique_ptr<VEMenuItem> item = VEMenuItemRegistry::shared().createItem(addPanelClassNames()[row], nullptr);
        if (item && mStripHost) {
            mStripHost->addMenuItem(item.release());
            reloadData();
            selectRow(mItemsModel->rowCount() - 1);
            tableViewSelectionDidChange();
        }
        mAddPanel->hide();
        return;
    }
    mAddPanel->hide();
    if (row != 3)
        return;
    QString path;
    if (mPluginChooser) {
        path = mPluginChooser();
    } else {
        QFileDialog dialog(mWindow, QStringLiteral("Add Plugin"), VEPluginBundles::dataHome());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
        dialog.setNameFilter(QStringLiteral("Velmora plugins (*.vlplug)"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    if (!path.isEmpty())
        addPluginWithPath(path);
}

void VEPreferencesController::addPanelCancel()
{
    if (mAddPanel)
        mAddPanel->hide();
}

// ---------------------------------------------------------------- plugins

void VEPreferencesController::addPluginWithPath(const QString& path)
{
    insertPluginWithPath(path, -1);
}

void VEPreferencesController::insertPluginWithPath(const QString& path, qsizetype index)
{
    // 1.-4. Into the plugin folder, unless it is there already.
    const VEPluginInstaller::Installation installed = VEPluginInstaller::installPluginWithPath(path);
    if (installed.outcome == VEPluginInstaller::Outcome::NotAPlugin) {
        VEAlert::runAlert(QString(), QStringLiteral("Could not find a valid Velmora plugin."), {QStringLiteral("OK")});
        return;
    }
    if (installed.outcome != VEPluginInstaller::Outcome::Installed)
        return;
    const QString& destination = installed.path;
    // 5. A plugin of the strip came from there: a loaded library cannot be
    // loaded again, so the program starts afresh.
    if (mStripHost)
        for (VEMenuItem* item : mStripHost->menuItems())
            if (auto* plugin = qobject_cast<VEPluginMenuItem*>(item); plugin && plugin->pluginPath() == destination) {
                VEAlert::runAlert(QStringLiteral("%1 Updated").arg(plugin->preferencesName()),
                                  QStringLiteral("Velmora will now relaunch."), {QStringLiteral("OK")},
                                  QMessageBox::Information);
                mStripHost->relaunchSelf();
                return;
            }
    // 6. The item.
    std::unique_ptr<VEPluginMenuItem> item = VEPluginMenuItem::createWithPluginPath(destination);
    if (!item || !mStripHost)
        return;
    // 7. At the index, or at the end.
    const qsizetype count = mStripHost->menuItems().size();
    if (index < 0 || index > count)
        index = count;
    if (!mStripHost->insertMenuItemAtIndex(item.get(), index))
        return;
    item.release();
    reloadData();
    selectRow(static_cast<int>(index));
}

// ---------------------------------------------------------------- drag and drop

QMimeData* VEPreferencesController::writeRows(const QList<int>& rows)
{
    if (rows.size() != 1)
        return nullptr;
    auto* data = new QMimeData;
    const VEPlistValue array(VEPlistArray{VEPlistValue(rows.front())});
    data->setData(kDraggedRowsType, array.toXml());
    return data;
}

VEPreferencesController::FileDropKind VEPreferencesController::fileDropKind(const QStringList& paths)
{
    if (paths.isEmpty())
        return FileDropKind::Refuse;
    qsizetype plugins = 0;
    for (const QString& path : paths)
        if (VEPluginBundles::hasPluginExtension(path))
            ++plugins;
    if (plugins == 0)
        return FileDropKind::Files;
    return paths.size() == 1 ? FileDropKind::Plugin : FileDropKind::Refuse;
}

VEPreferencesController::DropValidation VEPreferencesController::validateDrop(const QMimeData* data)
{
    if (!data)
        return DropValidation::Refuse;
    if (data->hasFormat(kDraggedRowsType))
        return draggedRow(data) ? DropValidation::Move : DropValidation::Refuse;
    if (data->hasUrls())
        return fileDropKind(localPaths(data)) == FileDropKind::Refuse ? DropValidation::Refuse
                                                                      : DropValidation::Copy;
    return DropValidation::Refuse;
}

qsizetype VEPreferencesController::destinationOfMove(qsizetype source, qsizetype proposed)
{
    return source < proposed ? proposed - 1 : proposed;
}

bool VEPreferencesController::acceptDrop(const QMimeData* data, int proposedRow)
{
    if (!mStripHost)
        return false;
    const qsizetype count = mStripHost->menuItems().size();
    proposedRow = std::clamp<int>(proposedRow, 0, static_cast<int>(count));
    if (const auto source = draggedRow(data)) {
        // Reordering: the item leaves its row and comes back at the drop.
        VEMenuItem* item = itemAtRow(static_cast<int>(*source));
        if (!item)
            return false;
        const qsizetype destination = destinationOfMove(*source, proposedRow);
        if (destination != *source) {
            std::unique_ptr<VEMenuItem> taken = mStripHost->removeMenuItem(item);
            if (!taken)
                return false;
            if (mStripHost->insertMenuItemAtIndex(taken.get(), destination))
                taken.release();
            else
                mStripHost->addMenuItem(taken.release());
        }
        mItemsModel->reload();
        selectRow(static_cast<int>(destination));
        tableViewSelectionDidChange();
        mStripHost->update();
        return true;
    }
    const QStringList paths = localPaths(data);
    switch (fileDropKind(paths)) {
    case FileDropKind::Refuse:
        return false;
    case FileDropKind::Plugin: {
        if (VEProcessService::isInstalled())
            VEWorkspace::sharedWorkspace().setCurrentApplicationFront();
        const VEAlert::Answer answer = VEAlert::runAlert(
            QStringLiteral("Add Velmora Plugin"),
            QStringLiteral("Would you like to add the plugin '%1' to your menu items?")
                .arg(fileNameWithoutExtension(paths.front())),
            {QStringLiteral("OK"), QStringLiteral("Cancel")}, QMessageBox::Information);
        if (answer != VEAlert::kDefault)
            return false;
        insertPluginWithPath(paths.front(), proposedRow);
        return true;
    }
    case FileDropKind::Files:
        // After the drag has ended, so that questions come up on their own.
        mDropRow = proposedRow;
        QTimer::singleShot(static_cast<int>(kFileDropDelay * 1000), this, [this, paths] { acceptFileDrop(paths); });
        return true;
    }
    return false;
}

bool VEPreferencesController::acceptFileDrop(const QStringList& dropped)
{
    if (dropped.isEmpty() || !mStripHost)
        return false;
    // 1. Links resolved.
    QStringList paths;
    for (const QString& path : dropped) {
        const QString resolved = VEFileManagerAdditions::resolveAliasFileAtPath(path);
        paths.append(resolved.isEmpty() ? path : resolved);
    }
    // 2. Scripts.
    bool anyScript = false;
    bool allScripts = true;
    for (const QString& path : paths) {
        const bool script = VEScripts::isScriptAtPath(path);
        anyScript = anyScript || script;
        allScripts = allScripts && script;
    }
    // 3. The icon.
    const QPixmap icon = VEIconManager::sharedIconManager().iconForFileSmall(paths.front(), true);
    // 4. The kind.
    bool dropDown = false;
    if (paths.size() == 1) {
        dropDown = QFileInfo(paths.front()).isDir() && !VEFileManagerAdditions::isFilePackageAtPath(paths.front());
    } else {
        if (VEProcessService::isInstalled())
            VEWorkspace::sharedWorkspace().setCurrentApplicationFront();
        const VEAlert::Answer answer = VEAlert::runAlert(
            QStringLiteral("Add menu item"),
            QStringLiteral("Would you like to create a multi-item shortcut or a drop-down menu for the %1 files?")
                .arg(paths.size()),
            {QStringLiteral("Shortcut"), QStringLiteral("Cancel"), QStringLiteral("Drop-down menu")},
            QMessageBox::Information);
        if (answer == VEAlert::kAlternate)
            return false;
        dropDown = answer == VEAlert::kOther;
    }
    const QString name = fileNameWithoutExtension(paths.front());
    std::unique_ptr<VEMenuItem> item;
    if (dropDown) {
        // 5. A drop-down menu.
        auto list = std::make_unique<VEListMenuItem>(nullptr);
        list->setTitle(paths.size() > 1 ? QStringLiteral("MyFiles") : name);
        list->setItemList(paths);
        list->setShowsFolderContents(paths.size() == 1);
        list->setImage(icon);
        if (anyScript)
            list->setRunsScripts(true);
        item = std::move(list);
    } else {
        // 6. A shortcut.
        auto action = std::make_unique<VEActionMenuItem>(nullptr);
        action->setActionTypeAtIndex(allScripts ? QStringLiteral("VERunScriptAction") : QStringLiteral("VEOpenAction"),
                                     0);
        action->setActionFilesAtIndex(paths, 0);
        action->setName(name);
        action->setIcon(icon);
        item = std::move(action);
    }
    // 7. Into the strip at the drop.
    const qsizetype count = mStripHost->menuItems().size();
    const qsizetype row = mDropRow < 0 || mDropRow > count ? count : mDropRow;
    if (!mStripHost->insertMenuItemAtIndex(item.get(), row))
        return false;
    item.release();
    mItemsModel->reload();
    selectRow(static_cast<int>(row));
    tableViewSelectionDidChange();
    mStripHost->update();
    return true;
}

// ---------------------------------------------------------------- web pages and closing

QString VEPreferencesController::webPageURL(const QString& path)
{
    return VEUpdateServer::urlForPath(path).toString();
}

void VEPreferencesController::openWebPage(const QString& path)
{
    const QString url = webPageURL(path);
    if (mURLOpener) {
        mURLOpener(url);
        return;
    }
    if (VEProcessService::isInstalled())
        VEWorkspace::sharedWorkspace().openURL(QUrl(url));
}

void VEPreferencesController::bugReport()
{
    openWebPage(QStringLiteral("/velmora/beta/bugs.html"));
}

void VEPreferencesController::openURL()
{
    openWebPage(QStringLiteral("/velmora/"));
}

void VEPreferencesController::checkPlugins()
{
    openWebPage(QStringLiteral("/velmora/plugins.html"));
}

void VEPreferencesController::windowWillClose()
{
    VEUserDefaults::standardUserDefaults().synchronize();
}

// ---------------------------------------------------------------- the "General" pane

void VEPreferencesController::refreshGeneralPane()
{
    if (!mAutoLaunchCheckBox)
        return;
    mAutoLaunchCheckBox->setChecked(autoLaunches());
    const bool controlStrip = mStripHost && mStripHost->showsAsControlStrip();
    mDisplayOptionsMatrix->button(controlStrip ? 1 : 0)->setChecked(true);
    VEMenuView* view = mStripHost ? mStripHost->menuView() : nullptr;
    mAutoCollapseCheckBox->setChecked(controlStrip && view && view->autoCollapses());
    mAutoCollapseCheckBox->setEnabled(controlStrip);
    if (mUninstallButton)
        mUninstallButton->setEnabled(oldVelmoraExists());
}

int VEPreferencesController::fileViewerIndexOfTag(int tag) const
{
    for (int i = 0; i < mFileViewerPopUp->count(); ++i)
        if (mFileViewerPopUp->itemData(i, kTagRole).toInt() == tag)
            return i;
    return -1;
}

void VEPreferencesController::setFileViewerItem(int index, const QString& path)
{
    mFileViewerPopUp->setItemText(index, fileNameWithoutExtension(path));
    mFileViewerPopUp->setItemIcon(index, QIcon(VEIconManager::sharedIconManager().iconForFileSmall(path, true)));
    mFileViewerPopUp->setItemData(index, path, kPathRole);
    mFileViewerPopUp->setItemData(index, 2, kTagRole);
}

void VEPreferencesController::fillFileViewerPopUp()
{
    if (!mFileViewerPopUp)
        return;
    // 1. "Finder": the file manager.
    mFileViewerPopUp->clear();
    std::optional<QString> finder;
    if (VEProcessService::isInstalled())
        finder = VEWorkspace::sharedWorkspace().finderApplicationPath();
    const QPixmap finderIcon = finder ? VEIconManager::sharedIconManager().iconForFileSmall(*finder, true) : QPixmap();
    mFileViewerPopUp->addItem(QIcon(finderIcon), QStringLiteral("Finder"));
    mFileViewerPopUp->setItemData(0, 1, kTagRole);
    // 2. The chosen viewer. (3. Linux has no creator codes: no other
    // application is proposed.)
    const QString viewer = mStripHost ? mStripHost->fileViewer() : QString();
    if (!viewer.isEmpty()) {
        mFileViewerPopUp->addItem(QString());
        setFileViewerItem(1, viewer);
        mFileViewerPopUp->setCurrentIndex(1);
    } else {
        mFileViewerPopUp->setCurrentIndex(0);
    }
    // 4.
    mFileViewerPopUp->addItem(QStringLiteral("Select Application..."));
    mFileViewerPopUp->setItemData(mFileViewerPopUp->count() - 1, 3, kTagRole);
}

void VEPreferencesController::changeFileViewer()
{
    if (!mFileViewerPopUp || !mStripHost)
        return;
    const int tag = mFileViewerPopUp->currentData(kTagRole).toInt();
    if (tag == 1) {
        mStripHost->setFileViewer(std::nullopt);
        return;
    }
    if (tag == 2) {
        mStripHost->setFileViewer(mFileViewerPopUp->currentData(kPathRole).toString());
        return;
    }
    if (tag != 3)
        return;
    QString path;
    if (mApplicationChooser) {
        path = mApplicationChooser();
    } else {
        QFileDialog dialog(mWindow, QStringLiteral("Set Viewer Application"),
                           QStringLiteral("/usr/share/applications"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Set"));
        dialog.setNameFilter(QStringLiteral("Applications (*.desktop *.app)"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    if (path.isEmpty()) {
        mStripHost->setFileViewer(std::nullopt);
        mFileViewerPopUp->setCurrentIndex(fileViewerIndexOfTag(1));
        return;
    }
    int index = fileViewerIndexOfTag(2);
    if (index < 0) {
        mFileViewerPopUp->insertItem(1, QStringLiteral("temp"));
        mFileViewerPopUp->setItemData(1, 2, kTagRole);
        index = 1;
    }
    mStripHost->setFileViewer(path);
    setFileViewerItem(index, path);
    mFileViewerPopUp->setCurrentIndex(index);
}

void VEPreferencesController::changeGeneralSettings(QObject* sender)
{
    if (!mStripHost || !sender)
        return;
    VEMenuView* view = mStripHost->menuView();
    if (sender == mAutoLaunchCheckBox) {
        setAutoLaunches(mAutoLaunchCheckBox->isChecked());
    } else if (sender == mDisplayOptionsMatrix) {
        if (mDisplayOptionsMatrix->checkedId() != 0) {
            mStripHost->setShowsAsControlStrip(true);
            if (view)
                view->setCollapsed(false);
            mAutoCollapseCheckBox->setChecked(view && view->autoCollapses());
            mAutoCollapseCheckBox->setEnabled(true);
        } else {
            mStripHost->setShowsAsControlStrip(false);
            mAutoCollapseCheckBox->setChecked(false);
            mAutoCollapseCheckBox->setEnabled(false);
            mStripHost->frontApplicationDidChange();
        }
    } else if (sender == mAutoCollapseCheckBox) {
        if (!view)
            return;
        const bool on = mAutoCollapseCheckBox->isChecked();
        view->setAutoCollapses(on);
        if (!on)
            view->setCollapsedAnimate(false, false);
    }
}

bool VEPreferencesController::autoLaunches() const
{
    return mLoginItem.autoLaunches();
}

void VEPreferencesController::setAutoLaunches(bool autoLaunches)
{
    mLoginItem.setAutoLaunches(autoLaunches);
}

void VEPreferencesController::removeOldAutoLaunches()
{
    VEOldVelmora::removeOldAutoLaunches();
}

bool VEPreferencesController::oldVelmoraExists() const
{
    return VEOldVelmora::oldVelmoraExists();
}

void VEPreferencesController::quitOldVelmora()
{
    VEOldVelmora::quitOldVelmora();
}

void VEPreferencesController::uninstallOldVelmora()
{
    if (VEOldVelmora::uninstallOldVelmora()) {
        VEAlert::runAlert(QStringLiteral("Velmora Uninstall"), QStringLiteral("Velmora has been successfully uninstalled."),
                          {QStringLiteral("OK")}, QMessageBox::Information);
    } else {
        VEAlert::runAlert(QStringLiteral("Velmora Not Found"),
                          QStringLiteral("No previous installations of Velmora could be found."),
                          {QStringLiteral("OK")}, QMessageBox::Information);
    }
    refreshGeneralPane();
}

void VEPreferencesController::quitVelmora()
{
    if (mStripHost)
        mStripHost->terminate();
    else
        QCoreApplication::quit();
}
