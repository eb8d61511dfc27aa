#pragma once

#include "launcher/VESearchIndex.h"
#include "widgets/VECustomTableView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QVBoxLayout;
class VESearchBarMenuItem;

// The quick launcher's settings pane: the application and document folder
// tables with their Subfolders check boxes, adding, removing and dropping
// folders, the recent-items and smart-results check boxes and the hot key pop-up. Every change is
// live (through the item and its search index); a change of a folder list
// starts a scan. Created and owned by its item. Main thread only.
class VESearchBarPrefsPane : public QWidget, public VETableViewDeleting {
    Q_OBJECT
public:
    explicit VESearchBarPrefsPane(VESearchBarMenuItem* item);

    void prefsChangeSettings();
    void prefsChangeHotKey();
    // Appends the folders to the list of the add button (applications when true).
    void prefsAddFolders(bool applications, const QStringList& folders);
    void prefsRemoveFolders(bool applications);
    void prefsSubfolderAction(bool applications, int row);
    // Drops: whether the paths may be dropped (all existing folders), and the
    // insertion of dropped folders above `row`.
    static bool validateDroppedFolders(const QStringList& paths);
    bool acceptDroppedFolders(bool applications, const QStringList& paths, int row);
    // Delete in a folder table: removes the selected folders; beeps without any.
    void tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows) override;

    VECustomTableView* appFoldersTable() const { return mAppFoldersTable.data(); }
    VECustomTableView* fileFoldersTable() const { return mFileFoldersTable.data(); }
    QCheckBox* useRecentsCheckBox() const { return mUseRecentsCheckBox.data(); }
    QCheckBox* smartResultsCheckBox() const { return mSmartResultsCheckBox.data(); }
    QComboBox* hotKeyPopUp() const { return mHotKeyPopUp.data(); }
    QPushButton* appFolderRemoveButton() const { return mAppFolderRemoveButton.data(); }
    QPushButton* fileFolderRemoveButton() const { return mFileFolderRemoveButton.data(); }

private:
    void buildPreferencesView();
    void addFolderSection(QVBoxLayout* layout, const QString& title, bool applications);
    void addHotKeyRow(QVBoxLayout* layout);
    void reloadFolderTable(bool applications);
    // The application (true) or document folder list of the item's index.
    VESearchFolderList folderList(bool applications) const;
    void setFolderList(bool applications, VESearchFolderList folders);

    VESearchBarMenuItem* mItem; // owns the pane
    QPointer<VECustomTableView> mAppFoldersTable;
    QPointer<VECustomTableView> mFileFoldersTable;
    QPointer<QPushButton> mAppFolderRemoveButton;
    QPointer<QPushButton> mFileFolderRemoveButton;
    QPointer<QCheckBox> mUseRecentsCheckBox;
    QPointer<QCheckBox> mSmartResultsCheckBox;
    QPointer<QComboBox> mHotKeyPopUp;
    bool mReloadingFolders = false;
};
