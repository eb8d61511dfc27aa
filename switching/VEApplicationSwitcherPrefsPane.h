#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QVBoxLayout;
class VEApplicationListModel;
class VEApplicationSwitcherMenuItem;
class VEColorWell;
class VECustomTableView;

// The application switcher's settings pane: how the strip shows the front
// application, the menu's options, the never-hide and no-trigger application
// lists (added through a dialog, dropped from the file manager, removed with
// the button or the delete key) and the desktop cover options. The cover
// options are a view of their own that the hide toggle's pane borrows: they
// show in whichever pane asked for them last. Every change reaches the item at
// once, through its public interface. Created and owned by its item. Main
// thread only.
class VEApplicationSwitcherPrefsPane : public QWidget {
    Q_OBJECT
public:
    explicit VEApplicationSwitcherPrefsPane(VEApplicationSwitcherMenuItem* item);
    ~VEApplicationSwitcherPrefsPane() override;

    // Fills every control from the item and takes the cover options back.
    void refresh();
    // The desktop cover options, filled from the item.
    QWidget* hideOptionsView();

    void prefsChangeSettings(QObject* sender);
    void prefsChangeAutoHideSettings(QObject* sender);
    // Adds applications to the list of the add button through a file dialog.
    void prefsAddFiles(QObject* sender);
    // Adds the paths to the list of the add button (what the dialog's choice does).
    void addFilesForButton(QObject* sender, const QStringList& paths);
    void prefsRemoveFiles(QObject* sender);
    // The delete key in one of the tables.
    void tableViewDeleteRows(VECustomTableView* table, const QList<int>& rows);
    // Inserts dropped applications into a table's list at a row (validated).
    bool acceptDrop(VECustomTableView* table, const QStringList& paths, int row);
    static bool validateDrop(const QStringList& paths);
    // The folder the add dialog starts in.
    static QString applicationsFolder();

    QButtonGroup* prefsDisplayOptionsMatrix() const { return mPrefsDisplayOptionsMatrix; }
    QCheckBox* prefsSortApplicationsCheckBox() const { return mPrefsSortApplicationsCheckBox; }
    QCheckBox* prefsDimHiddenCheckBox() const { return mPrefsDimHiddenCheckBox; }
    QCheckBox* prefsLargeIconsCheckBox() const { return mPrefsLargeIconsCheckBox; }
    QCheckBox* prefsShowAutoHideCheckBox() const { return mPrefsShowAutoHideCheckBox; }
    QCheckBox* prefsShowHideOptionsCheckBox() const { return mPrefsShowHideOptionsCheckBox; }
    VECustomTableView* prefsNoAutoHideTable() const { return mPrefsNoAutoHideTable; }
    VECustomTableView* prefsNoAutoHideOthersTable() const { return mPrefsNoAutoHideOthersTable; }
    QPushButton* prefsFileAddButton() const { return mPrefsFileAddButton; }
    QPushButton* prefsFileRemoveButton() const { return mPrefsFileRemoveButton; }
    QPushButton* prefsFileOthersAddButton() const { return mPrefsFileOthersAddButton; }
    QPushButton* prefsFileOthersRemoveButton() const { return mPrefsFileOthersRemoveButton; }
    QWidget* prefsHideOptionsView() const { return mPrefsHideOptionsView.data(); }
    QGroupBox* prefsHideOptionsBox() const { return mPrefsHideOptionsBox; }
    QCheckBox* prefsHideDesktopCheckBox() const { return mPrefsHideDesktopCheckBox; }
    QButtonGroup* prefsHideDesktopOptionsMatrix() const { return mPrefsHideDesktopOptionsMatrix; }
    VEColorWell* prefsHideDesktopColorWell() const { return mPrefsHideDesktopColorWell; }

private:
    void buildPreferencesView();
    void buildApplicationLists(QVBoxLayout* layout);
    void buildHideOptionsView();
    void connectControls();
    // The item's list (never-hide or no-trigger) a table shows, and whether the
    // table shows one.
    bool isListTable(const VECustomTableView* table) const;
    QStringList listForTable(const VECustomTableView* table) const;
    void setListForTable(const VECustomTableView* table, const QStringList& list);
    void reloadTable(VECustomTableView* table);
    void tableSelectionDidChange(VECustomTableView* table);
    // The cover's picture and colour choices follow its check box.
    void enableCoverChoices(bool enabled);

    VEApplicationSwitcherMenuItem* mItem; // owns the pane
    QButtonGroup* mPrefsDisplayOptionsMatrix = nullptr;
    QCheckBox* mPrefsSortApplicationsCheckBox = nullptr;
    QCheckBox* mPrefsDimHiddenCheckBox = nullptr;
    QCheckBox* mPrefsLargeIconsCheckBox = nullptr;
    QCheckBox* mPrefsShowAutoHideCheckBox = nullptr;
    QCheckBox* mPrefsShowHideOptionsCheckBox = nullptr;
    VECustomTableView* mPrefsNoAutoHideTable = nullptr;
    VECustomTableView* mPrefsNoAutoHideOthersTable = nullptr;
    QPushButton* mPrefsFileAddButton = nullptr;
    QPushButton* mPrefsFileRemoveButton = nullptr;
    QPushButton* mPrefsFileOthersAddButton = nullptr;
    QPushButton* mPrefsFileOthersRemoveButton = nullptr;
    QPointer<QWidget> mPrefsHideOptionsView;
    QGroupBox* mPrefsHideOptionsBox = nullptr;
    QCheckBox* mPrefsHideDesktopCheckBox = nullptr;
    QButtonGroup* mPrefsHideDesktopOptionsMatrix = nullptr;
    VEColorWell* mPrefsHideDesktopColorWell = nullptr;
    VEApplicationListModel* mNoAutoHideModel = nullptr;
    VEApplicationListModel* mNoAutoHideOthersModel = nullptr;
};
