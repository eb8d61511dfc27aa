#pragma once

#include "menus/VETypeSelect.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <functional>

class QKeyEvent;
class QMenu;
class QStyleOptionMenuItem;
class QWidgetAction;
class VELazyMenu;

// The contents of a folder too large for a menu of its own entries: one
// scrolling list inside the folder's submenu (as the submenu's only action, a
// QWidgetAction), as high as the screen allows. Only the rows in view are
// measured for height, painted and given icons, so opening the submenu costs
// the listing and the titles, not one menu entry per file.
//
// It behaves as the menu around it: rows are drawn by the style as menu
// entries, the row under the pointer is highlighted, a click (or Return) on a
// file row closes every open menu and chooses the entry, a folder row opens its
// own submenu beside the row after the style's submenu delay (at once on a
// click, Return or Right), and Up, Down, Page Up, Page Down, Home and End move
// the highlight. Left in a row's submenu closes that submenu; Left and Escape
// in the list are the menu's own. A folder row's submenu is a VELazyMenu made
// the first time it opens and kept, whose action holds the folder's path, so
// that its opening callback fills it (and refills it when the folder changed).
//
// While the list is shown it watches the program's mouse and key events, so
// that the pointer over the list works while one of its submenus (or theirs)
// is the active pop-up, as it does over an ordinary menu. Main thread only.
class VEFolderListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Row {
        QString path;
        QString title;
        bool folder = false;
    };
    struct Callbacks {
        // The icon of a row's path, asked only for rows that are painted.
        std::function<QIcon(const QString& path)> iconForPath;
        // Called once the menus are closed, with the chosen row's path.
        std::function<void(const QString& path)> choosePath;
        // Prepares a new folder row submenu (callback target, style).
        std::function<void(VELazyMenu* submenu)> prepareSubmenu;
    };

    // Puts a list of the rows into the host menu (the folder's submenu, whose
    // font and style it draws with) as the menu's action; the action owns the
    // list.
    static QWidgetAction* addToMenu(QMenu* host, QVector<Row> rows, Callbacks callbacks);
    // The list of a menu filled by addToMenu; none for any other menu.
    static VEFolderListView* inMenu(const QMenu* menu);
    ~VEFolderListView() override;

    // How many entries the host menu can show on its screen without scrolling;
    // a folder with more entries gets the list.
    static int rowsThatFit(const QMenu* host);

    int rowCount() const { return static_cast<int>(mRows.size()); }
    const Row& rowAt(int row) const { return mRows.at(row); }
    int rowHeight() const { return mRowHeight; }
    // The width of a row: the widest title as a menu entry.
    int rowWidth() const { return mRowWidth; }
    // The highlighted row; -1 when none.
    int currentRow() const { return mCurrentRow; }
    void setCurrentRow(int row);
    // The row at a point of the viewport; -1 when none.
    int rowAtViewportPoint(const QPoint& point) const;
    // The rectangle of the row in the viewport's coordinates (scrolled).
    QRect visualRowRect(int row) const;
    void scrollToRow(int row);

    // The folder row's submenu, none before it first opened.
    VELazyMenu* submenuForRow(int row) const;
    // The open folder row submenu; none when closed.
    VELazyMenu* openSubmenu() const;
    // Opens the folder row's submenu beside the row (closing another one);
    // with selectFirst its first entry is highlighted, as the keyboard does.
    void openSubmenuForRow(int row, bool selectFirst = false);
    void closeSubmenu();
    // Chooses the row: a folder row opens its submenu; a file row closes every
    // open menu, then is chosen.
    void activateRow(int row);
    // How many rows were given icons (tests: only rows in view are).
    int iconsLoaded() const { return static_cast<int>(mIcons.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VEFolderListView(QMenu* host, QVector<Row> rows, Callbacks callbacks);
    void _measure();
    // Closes every open menu, the innermost first.
    void _closeAllMenus();
    void _updateScrollBar();
    void _initStyleOption(QStyleOptionMenuItem* option, int row) const;
    QIcon _iconForRow(int row);
    // Pointer events at a global position over the list (from the list itself
    // or from the open pop-up above it).
    void _pointerMovedTo(const QPoint& global);
    void _pointerPressedAt(const QPoint& global);
    void _pointerReleasedAt(const QPoint& global);
    bool _keyPressed(const QKeyEvent* event);
    // A key pressed while the list shows: the list's own keys, or Left in a
    // row's submenu.
    bool _filterKeyPress(const QObject* watched, const QKeyEvent* event);
    // Typing the start of a title highlights the first row that begins with
    // it; keys typed within a second of each other add to the text.
    bool _typedText(const QString& typed);
    void _submenuDelayElapsed();
    // The folder row's submenu, made (and prepared) the first time it is asked for.
    VELazyMenu* _submenuMadeForRow(int row);

    QPointer<QMenu> mHost;
    QWidgetAction* mAction = nullptr;
    QVector<Row> mRows;
    Callbacks mCallbacks;
    QHash<int, QIcon> mIcons;
    QHash<int, QPointer<VELazyMenu>> mSubmenus;
    QPointer<VELazyMenu> mOpenSubmenu;
    int mOpenSubmenuRow = -1;
    int mCurrentRow = -1;
    int mPressedRow = -1;
    int mRowHeight = 0;
    int mRowWidth = 0;
    int mIconSide = 16;
    int mMaxIconWidth = 20;
    int mVisibleRows = 1;
    QTimer mSubmenuTimer;
    bool mWatching = false;
    VETypeSelect mTyping;
};
