#pragma once

#include "services/VEProgramLoginItem.h"
#include "widgets/VECustomTableView.h"

#include <QObject>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableView;
class QToolBar;
class VEStripHost;
class VEMenuItem;
class VEMenuItemsModel;

// The preferences window: a toolbar with the "General" and "Menu Items" panes.
//
// "Menu Items" holds the items table, one row per item of the application
// controller's live list (no copy), with the item's name and icon and an On/Off
// status pop-up; beside it the settings box shows the selected item's settings
// pane (whatever the item's preferencesView gives) or a text saying it has none.
// The user switches items on and off, removes the removable ones (list menus,
// action buttons, separators, plugins), adds items through the add panel,
// reorders them by dragging rows and drops files and plugin bundles on the
// table. The strip changes at once; the strip host stores the list
// at quit.
//
// "General" holds the login item, the display mode, auto-collapse and the file
// viewer, and the operations on an earlier installation.
//
// The window is built on the first showPrefs and kept; closing it hides it and
// writes the preferences to disk. Main thread only.
class VEPreferencesController final : public QObject, public VETableViewDeleting {
    Q_OBJECT
public:
    explicit VEPreferencesController(VEStripHost* stripHost, QObject* parent = nullptr);
    ~VEPreferencesController() override;

    // ---- Opening and panes
    void showPrefs();
    void loadPreferencesNib();
    void setupToolbar();
    // The "General" or "Menu Items" toolbar action; anything else (none) shows
    // "Menu Items".
    void toolbarItemSelected(QAction* item);
    bool isWindowLoaded() const { return mWindow != nullptr; }

    // ---- The items table
    void reloadData();
    void tableViewSelectionDidChange();
    // The "On" (tag 1) or "Off" (tag 0) entry of the status menu.
    void enableMenuItem(QAction* menuItem);
    // Asks on a sheet, then removes the selected item.
    void removeMenuItem();
    // The sheet's answer: removes the selected item on the default button.
    void alertDidEnd(int returnCode);
    // The delete key of the table.
    void tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows) override;
    // Shows the add panel as a sheet.
    void addMenuItem();
    void addPanelOK();
    void addPanelCancel();

    // ---- Plugins
    void addPluginWithPath(const QString& path);
    void insertPluginWithPath(const QString& path, qsizetype index);

    // ---- Drag and drop on the table
    // The pasteboard type of dragged rows.
    static inline const QString kDraggedRowsType = QStringLiteral("VelmoraMenuItemsDraggedRows");
    enum class DropValidation { Refuse, Move, Copy };
    // A drag of exactly one row; none for any other number of rows.
    static QMimeData* writeRows(const QList<int>& rows);
    static DropValidation validateDrop(const QMimeData* data);
    // What a list of dropped files may be: refused, a plugin alone, or files.
    enum class FileDropKind { Refuse, Plugin, Files };
    static FileDropKind fileDropKind(const QStringList& paths);
    // The list index where a row dragged from source to the proposed row p lands.
    static qsizetype destinationOfMove(qsizetype source, qsizetype proposed);
    bool acceptDrop(const QMimeData* data, int proposedRow);
    // Makes a list menu or an action button from dropped files at mDropRow.
    bool acceptFileDrop(const QStringList& paths);

    // ---- Web pages
    void bugReport();
    void openURL();
    void checkPlugins();
    // The maker's web page at the path (https only).
    static QString webPageURL(const QString& path);
    // Called with every URL the window opens instead of opening it (tests).
    void setURLOpener(std::function<void(const QString&)> opener) { mURLOpener = std::move(opener); }

    // The window is closing: the preferences go to disk.
    void windowWillClose();

    // ---- The "General" pane
    void refreshGeneralPane();
    void fillFileViewerPopUp();
    void changeGeneralSettings(QObject* sender);
    void changeFileViewer();
    // This program's bundle (the Velmora.app folder holding the executable);
    // tests name another.
    QString bundlePath() const { return mLoginItem.bundlePath(); }
    void setBundlePath(const QString& path) { mLoginItem.setBundlePath(path); }
    bool autoLaunches() const;
    void setAutoLaunches(bool autoLaunches);
    void removeOldAutoLaunches();
    bool oldVelmoraExists() const;
    void quitOldVelmora();
    void uninstallOldVelmora();
    void quitVelmora();
    // The file chooser of "Select Application..." (tests answer it).
    void setApplicationChooser(std::function<QString()> chooser) { mApplicationChooser = std::move(chooser); }
    // The plugin chooser of the add panel (tests answer it).
    void setPluginChooser(std::function<QString()> chooser) { mPluginChooser = std::move(chooser); }

    // ---- What tests and the strip look at
    QMainWindow* window() const { return mWindow; }
    QWidget* generalView() const { return mGeneralView; }
    QWidget* menuItemsView() const { return mMenuItemsView; }
    QWidget* currentPane() const;
    VECustomTableView* itemsTable() const { return mItemsTable; }
    QGroupBox* settingsBox() const { return mSettingsBox; }
    QWidget* currentPrefsView() const { return mCurrentPrefsView; }
    QLabel* noSettingsText() const { return mNoSettingsText; }
    QPushButton* removeItemButton() const { return mRemoveItemButton; }
    QDialog* addPanel() const { return mAddPanel; }
    QButtonGroup* addItemTypeMatrix() const { return mAddItemTypeMatrix; }
    QMessageBox* removalSheet() const { return mRemovalSheet; }
    QMenu* statusMenu() const { return mStatusMenu; }
    QCheckBox* autoLaunchCheckBox() const { return mAutoLaunchCheckBox; }
    QButtonGroup* displayOptionsMatrix() const { return mDisplayOptionsMatrix; }
    QCheckBox* autoCollapseCheckBox() const { return mAutoCollapseCheckBox; }
    QComboBox* fileViewerPopUp() const { return mFileViewerPopUp; }
    QAction* toolbarItem(const QString& identifier) const;
    QString selectedToolbarItemIdentifier() const;
    int selectedRow() const;
    void selectRow(int row);
    int dropRow() const { return mDropRow; }
    void setDropRow(int row) { mDropRow = row; }
    VEStripHost* stripHost() const { return mStripHost; }
    // Pops up the status menu for a row at a point of the table's viewport.
    void popUpStatusMenu(int row, const QPoint& at);

    // Whether an item may be removed (list menus, action buttons, separators,
    // plugins and their subclasses).
    static bool isRemovable(const VEMenuItem* item);
    // The item classes the add panel's rows 0-2 make.
    static const QStringList& addPanelClassNames();

    static inline const QString kWindowTitle = QStringLiteral("Velmora Preferences");
    static inline const QString kGeneralIdentifier = QStringLiteral("General");
    static inline const QString kMenuItemsIdentifier = QStringLiteral("Menu Items");
    // The deferral of a file drop, in seconds.
    static constexpr double kFileDropDelay = 0.1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGeneralView();
    QWidget* buildMenuItemsView();
    void buildAddPanel();
    void showView(QWidget* view);
    void _growWindowToFitPane();
    // Moves the window so that its frame (as far as Qt knows it) lies inside
    // its screen's free area; one taller than the area keeps its top on it.
    void _keepWindowOnScreen();
    // The selected item's name in its row and the settings heading.
    void _showSelectedItemName();
    void setFileViewerItem(int index, const QString& path);
    int fileViewerIndexOfTag(int tag) const;
    void openWebPage(const QString& path);
    VEMenuItem* itemAtRow(int row) const;

    VEStripHost* mStripHost = nullptr;
    QMainWindow* mWindow = nullptr;
    QToolBar* mToolbar = nullptr;
    QWidget* mGeneralView = nullptr;
    QWidget* mMenuItemsView = nullptr;
    QWidget* mPaneHolder = nullptr;
    bool mWindowPlaced = false;
    // Set on showing until the window manager's frame is known.
    bool mAwaitingFrame = false;
    VECustomTableView* mItemsTable = nullptr;
    VEMenuItemsModel* mItemsModel = nullptr;
    QGroupBox* mSettingsBox = nullptr;
    QScrollArea* mSettingsScroll = nullptr;
    QLabel* mNoSettingsText = nullptr;
    QPushButton* mRemoveItemButton = nullptr;
    QDialog* mAddPanel = nullptr;
    QButtonGroup* mAddItemTypeMatrix = nullptr;
    QPointer<QWidget> mCurrentPrefsView;
    QPointer<QMessageBox> mRemovalSheet;
    QMenu* mStatusMenu = nullptr;
    QCheckBox* mAutoLaunchCheckBox = nullptr;
    QButtonGroup* mDisplayOptionsMatrix = nullptr;
    QCheckBox* mAutoCollapseCheckBox = nullptr;
    QComboBox* mFileViewerPopUp = nullptr;
    QPushButton* mUninstallButton = nullptr;
    int mDropRow = -1;
    VEProgramLoginItem mLoginItem;
    std::function<void(const QString&)> mURLOpener;
    std::function<QString()> mApplicationChooser;
    std::function<QString()> mPluginChooser;
};
