#pragma once

#include "strip/VEMenuItem.h"
#include "strip/VENSMenu.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <cstdint>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VECustomTableView;
class VEFileWell;
class VEListMenuFilesModel;

// A strip item that drops down a menu of chosen files, applications, folders and
// separators. Choosing an entry opens it with its default application, or runs
// it when the item runs scripts and the entry is a script. A folder becomes an
// entry whose submenu lists its contents when it opens (and again whenever the
// folder's timestamp changed since), or, with "show folder contents", its
// contents are spliced into the main menu. A folder submenu with more entries
// than its screen shows at once holds them in one scrolling list
// (VEFolderListView) instead of one menu entry each.
//
// The menu is built at the first click and kept until something drops it: a new
// entry list, a change of the display options, an edit of the entries in the
// settings pane, or a click after a spliced folder changed.
//
// Item dictionary keys besides the base ones: "ItemList" (array of absolute
// paths and "<SeparatorItem>" markers), "UseLargeIcons", "ShowFolderContents",
// "ShowPathExtension", "RunScripts" (booleans), "Image" and "Title" (written
// only when set). Main thread only.
class VEListMenuItem : public VEMenuItem, public VEMenuWillOpenTarget {
    Q_OBJECT
public:
    // From a stored dictionary (missing booleans read NO), or from none for a
    // new item (extensions shown, everything else off).
    explicit VEListMenuItem(const VEPlistDictionary* dictionary);
    ~VEListMenuItem() override;

    static void registerClass();
    QString className() const override;
    VEPlistDictionary saveDictionary() const override;

    // Replaces the entries: each path standardised (tilde expanded, "." and ".."
    // and doubled separators removed) and alias-resolved, markers kept; drops
    // the menu.
    void setItemList(const QStringList& list);
    QStringList itemList() const { return mItemList; }

    // Setting a new value drops the menu.
    void setShowsFolderContents(bool shows);
    bool showsFolderContents() const { return mShowFolderContents; }
    // Does not drop the menu: entries keep their paths either way.
    void setRunsScripts(bool runs);
    bool runsScripts() const { return mRunScripts; }
    // The settings pane's options; each change drops the menu.
    void setShowsPathExtension(bool shows);
    bool showsPathExtension() const { return mShowPathExtension; }
    void setUsesLargeIcons(bool large);
    bool usesLargeIcons() const { return mUseLargeIcons; }

    // Rebuilds the menu when needed, then pops it up (base behaviour).
    void mouseDown(QMouseEvent* event) override;
    // Builds the menu from the entries.
    void updateListMenu();
    // Appends one entry per item of the folder; folders (not packages) get an
    // empty submenu filled when it opens, when submenus are wanted.
    void addContentsOfFolderToMenuWithSubmenus(const QString& path, QMenu* menu, bool withSubmenus);
    // Fills a folder submenu when it opens (first time, or the folder changed).
    void menuWillOpenFirstTime(VENSMenu* menu, bool firstTime) override;
    // Whether a top-level folder's timestamp differs from the one recorded (or
    // none was); records the current ones.
    bool _topLevelFoldersHaveChanged();
    // The action of every menu entry: runs or opens the entry's path.
    void selectedItem(QAction* sender);
    // The same for a path chosen in a large folder's list.
    void _selectedPath(const QString& path);
    // Releases the menu; the next click builds it again.
    void _dropMenu();

    // The title of a path's menu entry and the icon (small unless large icons).
    QString _titleForPath(const QString& path) const;
    QIcon _iconForPath(const QString& path);

    // The settings pane ("ListItemPrefs"), built on the first request and kept.
    QWidget* preferencesView() override;

    // The marker of a separator line in the entry list.
    static const QString kSeparatorMarker;

    // The pane's entry list actions (also for tests).
    void prefsAddFiles();
    void prefsRemoveFiles();
    void prefsRemoveRows(const QList<int>& rows);
    void prefsAddSeparator();
    // Moves the rows (any order) to the drop row, as a drag in the table does;
    // answers the rows the moved entries now occupy.
    QList<int> _moveRowsToRow(QList<int> rows, int dropRow);
    // Inserts dropped files at the row (0 when negative, appended past the end).
    void _insertPathsAtRow(const QStringList& paths, int row);
    // What the settings pane's icon well does with a dropped file.
    void _setImageFromFile(const QString& path);
    void _clearImage();

    // Controls of the pane (for tests; none before the first request).
    VECustomTableView* prefsFilesTable() const { return mPrefsFilesTable; }
    QLineEdit* prefsTitleField() const { return mPrefsTitleField; }
    QPushButton* prefsRemoveFilesButton() const { return mPrefsRemoveFilesButton; }
    QPushButton* prefsIconRemoveButton() const { return mPrefsIconRemoveButton; }
    QLabel* prefsNoIconString() const { return mPrefsNoIconString; }
    VEFileWell* prefsIconWell() const { return mPrefsIconWell; }
    QButtonGroup* prefsIconSizeRadio() const { return mPrefsIconSizeRadio; }
    QCheckBox* prefsFolderContentsCheckBox() const { return mPrefsFolderContentsCheckBox; }
    QCheckBox* prefsShowExtensionsCheckBox() const { return mPrefsShowExtensionsCheckBox; }
    QCheckBox* prefsRunScriptsCheckBox() const { return mPrefsRunScriptsCheckBox; }

    // The type of rows dragged inside the entry table: a property list of row numbers.
    static const QString kDraggedRowsType;

private:
    friend class VEListMenuFilesModel;
    // The menu entry for a path; with a submenu, an empty folder submenu whose
    // opening fills it.
    QAction* _addEntryForPath(QMenu* menu, const QString& path, bool withSubmenu);
    QAction* _addEntryForPathWithTitle(QMenu* menu, const QString& path, QString title, bool withSubmenu);
    // A new folder submenu: this item fills it when it opens.
    void _prepareFolderSubmenu(VENSMenu* submenu);
    void _buildPreferencesView();
    void _refreshPreferencesView();
    void _reloadFilesTable();
    void _updateNoIconLabel();
    void _selectRows(const QList<int>& rows);

    QStringList mItemList;
    QHash<QString, uint32_t> mFolderTimestamps;
    // The icons of menu entries by their picture's cache key.
    QHash<qint64, QIcon> mMenuIcons;
    bool mShowPathExtension = true;
    bool mUseLargeIcons = false;
    bool mShowFolderContents = false;
    bool mRunScripts = false;

    QPointer<QWidget> mPrefsView;
    VECustomTableView* mPrefsFilesTable = nullptr;
    VEListMenuFilesModel* mPrefsFilesModel = nullptr;
    QPushButton* mPrefsRemoveFilesButton = nullptr;
    QCheckBox* mPrefsShowExtensionsCheckBox = nullptr;
    QLineEdit* mPrefsTitleField = nullptr;
    VEFileWell* mPrefsIconWell = nullptr;
    QPushButton* mPrefsIconRemoveButton = nullptr;
    QLabel* mPrefsNoIconString = nullptr;
    QButtonGroup* mPrefsIconSizeRadio = nullptr;
    QCheckBox* mPrefsFolderContentsCheckBox = nullptr;
    QCheckBox* mPrefsRunScriptsCheckBox = nullptr;
};
