#pragma once

#include "strip/VEMenuItem.h"
#include "strip/VELazyMenu.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <cstdint>

class QAction;
class VEListMenuPrefsPane;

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
    // Replaces the entries as they are, nothing standardised or resolved (the
    // settings pane's edits); the pane's table follows and the menu is dropped.
    void _setEntries(const QStringList& entries);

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
    void menuWillOpenFirstTime(VELazyMenu* menu, bool firstTime) override;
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

    // The settings pane (VEListMenuPrefsPane), built on the first request and
    // kept, filled from the item at each request.
    QWidget* preferencesView() override;

    // The marker of a separator line in the entry list.
    static const QString kSeparatorMarker;

protected:
    // The pointer coming to the item builds the menu when there is none yet,
    // so that the click finds it ready (a folder of a thousand entries takes
    // longer than a frame to list).
    void enterEvent(QEnterEvent* event) override;

private:
    // The menu entry for a path; with a submenu, an empty folder submenu whose
    // opening fills it.
    QAction* _addEntryForPath(QMenu* menu, const QString& path, bool withSubmenu);
    QAction* _addEntryForPathWithTitle(QMenu* menu, const QString& path, QString title, bool withSubmenu);
    // A new folder submenu: this item fills it when it opens.
    void _prepareFolderSubmenu(VELazyMenu* submenu);

    QStringList mItemList;
    QHash<QString, uint32_t> mFolderTimestamps;
    // The icons of menu entries by their picture's cache key.
    QHash<qint64, QIcon> mMenuIcons;
    bool mShowPathExtension = true;
    bool mUseLargeIcons = false;
    bool mShowFolderContents = false;
    bool mRunScripts = false;

    QPointer<VEListMenuPrefsPane> mPrefsPane;
};
