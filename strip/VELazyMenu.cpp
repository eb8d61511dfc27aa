/*
 * Forwards each opening of the menu to a target object, passing whether it is the first opening.
 * The first-opening flag is set after the first call and stays set.
 */
#include "strip/VELazyMenu.h"

#include "platform/VEMenuEvents.h"

VELazyMenu::VELazyMenu(QWidget* parent) : QMenu(parent) {}

VELazyMenu::VELazyMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

VELazyMenu::~VELazyMenu() = default;

void VELazyMenu::setWillOpenCallbackTarget(QObject* target)
{
    // A target without the interface is stored as none, so later openings tell nobody.
    mOpenCallbackTarget = dynamic_cast<VEMenuWillOpenTarget*>(target) ? target : nullptr;
    // The opening handler: installed once, for this menu's own openings.
    if (!mOpenMenuEventHandler)
        mOpenMenuEventHandler = VEMenuEvents::installMenuWillOpenHandler(this, this, [this](QMenu*) { menuWillOpen(false); });
}

void VELazyMenu::menuWillOpen(bool ignored)
{
    (void)ignored;
    if (auto* target = dynamic_cast<VEMenuWillOpenTarget*>(mOpenCallbackTarget.data()))
        target->menuWillOpenFirstTime(this, !mOpenedBefore);
    mOpenedBefore = true;
}
