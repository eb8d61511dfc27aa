#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <functional>

class QMenu;
class VEMenuItem;
class VEMenuView;

// The strip's context menu, opened by a right click anywhere on the strip (an
// item, a separator, the drag bar or a margin):
//   "Preferences..."                      opens the preferences window
//   "Remove “NAME”"                        the item clicked, when it may be removed
//   "Collapse/Expand Control Strip"        in the control strip (with its drag bar)
//   "Quit Velmora"
// It is an ordinary menu of the program: it follows the keyboard (arrows,
// Return, Escape) while it is open, through the pointer and keyboard grab every
// menu holds, and leaves the keyboard focus with the application in front.
// Opening it closes whatever menu or pop-up window an item has open; the strip
// does not collapse under it.
//
// The strip knows nothing of which items may be removed, nor how the removal
// is confirmed: the preferences window says so (setItemRemoval). The program
// itself is reached through VEStripHost. Main thread only.
class VEStripContextMenu {
    Q_DECLARE_TR_FUNCTIONS(VEStripContextMenu)
public:
    using CanRemove = std::function<bool(const VEMenuItem* item)>;
    using Remove = std::function<void(VEMenuItem* item)>;

    // Who decides whether an item may be removed, and removes it (asking
    // first). None (empty functions): no item offers removal.
    static void setItemRemoval(CanRemove canRemove, Remove remove);

    // A new menu for a click on the item of the view (none: the strip itself),
    // owned by the caller. Its actions are named "Preferences", "RemoveItem",
    // "CollapseStrip" and "Quit"; choosing one does what it says, from the
    // event loop once the menu has closed.
    static QMenu* menuForItem(VEMenuView* view, VEMenuItem* item);
    // Builds the menu and runs it at the global position (Qt coordinates);
    // returns once it has closed.
    static void popUp(VEMenuView* view, VEMenuItem* item, const QPoint& globalPosition);
};
