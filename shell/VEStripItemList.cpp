/*
 * Restores and saves the strip's item list. restoreItems takes the stored entries, or the
 * DefaultItems resource as a fallback, and turns each dictionary entry that has a class name into
 * an item through the registry, recording every class name it meets. It then inserts the required
 * classes that were never met. saveItems writes each item's dictionary, in order, under MenuItems.
 */
#include "shell/VEStripItemList.h"

#include "services/VEBundle.h"
#include "services/VEPropertyList.h"
#include "services/VEUserDefaults.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEPreferencesMenuItem.h"

#include <memory>

namespace {

const QString kMenuItemsKey = QStringLiteral("MenuItems");
const QString kClassNameKey = QStringLiteral("ClassName");

// The stored list, or the defaults shipped with the program.
VEPlistArray storedEntries()
{
    VEPlistArray entries;
    // An empty stored array counts as none, so the defaults are used rather than leaving the strip
    // with no items.
    if (const auto stored = VEUserDefaults::standardUserDefaults().arrayForKey(kMenuItemsKey); stored && !stored->empty()) {
        entries = *stored;
    } else {
        // When the resource is missing, unreadable or lacks a MenuItems array, entries stays empty
        // and only the required items come back.
        const QString path = VEBundle::pathForResourceOfType(QStringLiteral("DefaultItems"), QStringLiteral("plist"));
        if (!path.isEmpty())
            if (const auto resource = VEPlistValue::readFile(path))
                if (const VEPlistArray* array = (*resource)[kMenuItemsKey].arrayValue())
                    entries = *array;
    }
    return entries;
}

// One item per entry of a known class; seen collects every entry's class.
QList<VEMenuItem*> itemsOfEntries(const VEPlistArray& entries, QStringList& seen)
{
    const VEMenuItemRegistry& registry = VEMenuItemRegistry::shared();
    QList<VEMenuItem*> items;
    for (const VEPlistValue& entry : entries) {
        const VEPlistDictionary* dictionary = entry.dictionaryValue();
        if (!dictionary)
            continue;
        const QString* className = entry[kClassNameKey].stringValue();
        if (!className)
            continue;
        // The class is recorded before the item is made, so an entry the registry cannot build
        // still counts as present and its required class is not added again.
        seen.append(*className);
        if (std::unique_ptr<VEMenuItem> item = registry.createItem(*className, dictionary))
            items.append(item.release());
    }
    return items;
}

// The required items that are missing, in front (after a leading preferences
// item).
void addMissingRequiredItems(QList<VEMenuItem*>& items, const QStringList& seen)
{
    const VEMenuItemRegistry& registry = VEMenuItemRegistry::shared();
    for (const QString& className : VEStripItemList::requiredItemClassNames()) {
        if (seen.contains(className) || !registry.hasClass(className))
            continue;
        std::unique_ptr<VEMenuItem> item = registry.createItem(className, nullptr);
        if (!item)
            continue;
        // Each missing class goes to the front, so they end up reversed: with preferences first
        // and the switcher and hide toggle missing, the result is preferences, hide toggle,
        // switcher.
        const bool afterPreferences =
            !items.isEmpty() && items.front()->className() == VEPreferencesMenuItem::kClassName;
        items.insert(afterPreferences ? 1 : 0, item.release());
    }
}

} // namespace

const QStringList& VEStripItemList::requiredItemClassNames()
{
    static const QStringList names = {
        QStringLiteral("VEApplicationSwitcherMenuItem"), QStringLiteral("VEHideToggleMenuItem"),
        QStringLiteral("VESearchBarMenuItem"), QStringLiteral("VEVolumeMenuItem"),
        QStringLiteral("VEPreferencesMenuItem"),
    };
    return names;
}

QList<VEMenuItem*> VEStripItemList::restoreItems()
{
    QStringList seen;
    QList<VEMenuItem*> items = itemsOfEntries(storedEntries(), seen);
    addMissingRequiredItems(items, seen);
    return items;
}

void VEStripItemList::saveItems(const QList<VEMenuItem*>& items)
{
    VEPlistArray entries;
    for (const VEMenuItem* item : items)
        entries.emplace_back(item->saveDictionary());
    // The new array replaces the whole stored list.
    VEUserDefaults::standardUserDefaults().setObjectForKey(VEPlistValue(std::move(entries)), kMenuItemsKey);
}
