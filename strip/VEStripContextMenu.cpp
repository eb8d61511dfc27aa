#include "strip/VEStripContextMenu.h"

#include "strip/VEMenuItem.h"
#include "strip/VEMenuView.h"
#include "strip/VEStripHost.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <memory>

namespace {

struct Removal {
    VEStripContextMenu::CanRemove canRemove;
    VEStripContextMenu::Remove remove;
};

Removal& removal()
{
    static Removal value;
    return value;
}

// What a chosen action does runs from the event loop once the menu has closed
// and its run has returned: removing an item, opening a window or quitting
// while the menu is still up would pull things from under it.
template <typename Work> void later(QAction* action, Work work)
{
    QObject::connect(action, &QAction::triggered, QCoreApplication::instance(), std::move(work),
                     Qt::QueuedConnection);
}

} // namespace

void VEStripContextMenu::setItemRemoval(CanRemove canRemove, Remove remove)
{
    removal() = Removal{std::move(canRemove), std::move(remove)};
}

QMenu* VEStripContextMenu::menuForItem(VEMenuView* view, VEMenuItem* item)
{
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("StripContextMenu"));
    VEStripHost* host = VEStripHost::current();

    QAction* preferences = menu->addAction(tr("Preferences..."));
    preferences->setObjectName(QStringLiteral("Preferences"));
    preferences->setEnabled(host != nullptr);
    later(preferences, [] {
        if (VEStripHost* current = VEStripHost::current())
            current->showPreferenes();
    });

    const Removal& remover = removal();
    if (item && remover.canRemove && remover.remove && remover.canRemove(item)) {
        QString name = item->preferencesName();
        if (name.isEmpty())
            name = tr("No Name");
        // A menu reads "&" as a mnemonic marker: doubled, it shows as typed.
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* remove = menu->addAction(tr("Remove \u201C%1\u201D").arg(name));
        remove->setObjectName(QStringLiteral("RemoveItem"));
        QPointer<VEMenuItem> target(item);
        later(remove, [target] {
            if (target && removal().remove)
                removal().remove(target);
        });
    }

    if (view && view->showsDragBar()) {
        QAction* collapse =
            menu->addAction(view->isCollapsed() ? tr("Expand Control Strip") : tr("Collapse Control Strip"));
        collapse->setObjectName(QStringLiteral("CollapseStrip"));
        QPointer<VEMenuView> strip(view);
        const bool collapsed = view->isCollapsed();
        later(collapse, [strip, collapsed] {
            if (strip)
                strip->setCollapsedAnimate(!collapsed, true);
        });
    }

    menu->addSeparator();
    QAction* quit = menu->addAction(tr("Quit Velmora"));
    quit->setObjectName(QStringLiteral("Quit"));
    quit->setEnabled(host != nullptr);
    later(quit, [] {
        if (VEStripHost* current = VEStripHost::current())
            current->terminate();
    });
    return menu;
}

void VEStripContextMenu::popUp(VEMenuView* view, VEMenuItem* item, const QPoint& globalPosition)
{
    // One menu or pop-up at a time: what an item has open closes first.
    VEMenuItem::closeOpenWindowsOfItemsOtherThan(nullptr);
    std::unique_ptr<QMenu> menu(menuForItem(view, item));
    QPointer<VEMenuView> strip(view);
    // The strip stays as it is while the menu is open (the pointer leaves it
    // for the menu); the rule runs again once the menu has closed.
    const bool held = view && view->isAutoCollapseHeld();
    if (view)
        view->setAutoCollapseHeld(true);
    menu->exec(globalPosition);
    if (strip)
        strip->setAutoCollapseHeld(held);
}
