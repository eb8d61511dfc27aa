#pragma once

#include <QList>
#include <QStringList>

class VEMenuItem;

// The strip's item list as the preferences keep it ("MenuItems", an array of
// item dictionaries in strip order): restored from the stored list, or from the
// "DefaultItems" resource when none is stored, one item per entry of a known
// class, with the required built-in items that are missing put in front; and
// saved back, every item in strip order. Main thread only.
class VEStripItemList final {
public:
    // The required item classes, in order.
    static const QStringList& requiredItemClassNames();
    // The restored items; the caller owns them.
    static QList<VEMenuItem*> restoreItems();
    // Stores the items' dictionaries under "MenuItems", disabled ones included.
    static void saveItems(const QList<VEMenuItem*>& items);
};
