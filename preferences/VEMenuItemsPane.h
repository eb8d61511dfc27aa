#pragma once

#include "widgets/VECustomTableView.h"

#include <QObject>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QButtonGroup;
class QDialog;
class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QScrollArea;
class QWidget;
class VEMenuItem;
class VEMenuItemsDrop;
class VEMenuItemsModel;
class VEStripHost;

// The "Menu Items" pane of the preferences window: the items table, one row per
// item of the strip host's live list, with an On/Off status pop-up; beside it
// the settings box shows the selected item's settings pane (whatever the item's
// preferencesView gives) or a text saying it has none. The user switches items
// on and off, removes the removable ones (list menus, action buttons,
// separators, plugins) after a sheet asks, and adds items through the add panel
// or as plugin bundles. The strip changes at once; the strip host stores the
// list at quit.
//
// The pane's widgets are built once by build; the pane owns them, the items'
// settings panes stay their items'. Main thread only.
class VEMenuItemsPane final : public QObject, public VETableViewDeleting {
    Q_OBJECT
public:
    explicit VEMenuItemsPane(VEStripHost* stripHost, QObject* parent = nullptr);
    ~VEMenuItemsPane() override;

    // Builds the pane for the window (sheets and panels open on it); drops on
    // the table go to the drop handler. Returns the pane's view.
    QWidget* build(QMainWindow* window, VEMenuItemsDrop* drop);
    QWidget* view() const { return mView; }

    // ---- The table
    void reloadData();
    // The list changed at the row: the table shows the list again with the
    // row selected.
    void reloadAndSelectRow(int row);
    void tableViewSelectionDidChange();
    int selectedRow() const;
    void selectRow(int row);
    VEMenuItem* itemAtRow(int row) const;
    // Pops up the status menu for a row at a point of the table's viewport.
    void popUpStatusMenu(int row, const QPoint& at);
    // The "On" (tag 1) or "Off" (tag 0) entry of the status menu.
    void enableMenuItem(QAction* menuItem);

    // ---- Removing
    // Asks on a sheet, then removes the selected item.
    void removeMenuItem();
    // The sheet's answer: removes the selected item on the default button.
    void alertDidEnd(int returnCode);
    // Removal asked for from outside the window (the strip's context menu):
    // asks on a sheet when the window is open, else in an alert of its own,
    // then removes the item (a plugin's bundle with it).
    void removeMenuItemAfterAsking(VEMenuItem* item);
    // The delete key of the table.
    void tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows) override;
    // Whether an item may be removed (list menus, action buttons, separators,
    // plugins and their subclasses).
    static bool isRemovable(const VEMenuItem* item);

    // ---- Adding
    // Shows the add panel as a sheet.
    void addMenuItem();
    void addPanelOK();
    void addPanelCancel();
    // The item classes the add panel's rows 0-2 make.
    static const QStringList& addPanelClassNames();
    // The plugin chooser of the add panel (tests answer it).
    void setPluginChooser(std::function<QString()> chooser) { mPluginChooser = std::move(chooser); }
    // Installs the plugin bundle and adds its item at the end, or at the index.
    void addPluginWithPath(const QString& path);
    void insertPluginWithPath(const QString& path, qsizetype index);

    // ---- What tests and the window look at
    VECustomTableView* itemsTable() const { return mItemsTable; }
    QGroupBox* settingsBox() const { return mSettingsBox; }
    QScrollArea* settingsScroll() const { return mSettingsScroll; }
    QWidget* currentPrefsView() const { return mCurrentPrefsView; }
    QLabel* noSettingsText() const { return mNoSettingsText; }
    QPushButton* removeItemButton() const { return mRemoveItemButton; }
    QDialog* addPanel() const { return mAddPanel; }
    QButtonGroup* addItemTypeMatrix() const { return mAddItemTypeMatrix; }
    QMessageBox* removalSheet() const { return mRemovalSheet; }
    QMenu* statusMenu() const { return mStatusMenu; }

signals:
    // Another settings pane shows in the settings box.
    void settingsViewChanged();
    // "Get More Plugins..." was clicked.
    void morePluginsRequested();

private:
    void _buildStatusMenu(QMainWindow* window);
    void _buildTable(VEMenuItemsDrop* drop);
    void _buildSettingsBox();
    void _buildAddPanel(QMainWindow* window);
    // Shows the view in the settings box instead of the one there.
    void _showSettingsView(QWidget* view);
    // The selected item's name in its row and the settings heading.
    void _showSelectedItemName();
    void _addItemOfClass(const QString& className);
    void _removeItem(VEMenuItem* item);
    QString _choosePlugin();
    // Whether an item of the strip is the plugin at the path.
    VEMenuItem* _pluginItemWithPath(const QString& path) const;

    VEStripHost* mStripHost = nullptr;
    QMainWindow* mWindow = nullptr;
    QWidget* mView = nullptr;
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
    std::function<QString()> mPluginChooser;
};
