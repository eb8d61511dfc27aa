/*
 * A QMenu that can tell a VEMenuWillOpenTarget before each opening, passing along whether this is
 * the menu's first opening.
 */
#include "strip/VENSMenu.h"

#include "platform/VEMenuEvents.h"

VENSMenu::VENSMenu(QWidget* parent) : QMenu(parent) {}

VENSMenu::VENSMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

VENSMenu::~VENSMenu() = default;

void VENSMenu::setWillOpenCallbackTarget(QObject* target)
{
    // A target that does not implement VEMenuWillOpenTarget clears the stored target instead of
    // being kept.
    mOpenCallbackTarget = dynamic_cast<VEMenuWillOpenTarget*>(target) ? target : nullptr;
    // The opening handler: installed once, for this menu's own openings.
    if (!mOpenMenuEventHandler)
        mOpenMenuEventHandler = VEMenuEvents::installMenuWillOpenHandler(this, this, [this](QMenu*) { menuWillOpen(false); });
}

void VENSMenu::menuWillOpen(bool ignored)
{
    (void)ignored;
    if (auto* target = dynamic_cast<VEMenuWillOpenTarget*>(mOpenCallbackTarget.data()))
        target->menuWillOpenFirstTime(this, !mOpenedBefore);
    // The flag is set after the callback, so only the first opening reports true.
    mOpenedBefore = true;
}
