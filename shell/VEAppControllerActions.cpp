// The application controller's command-line actions.
#include "shell/VEAppController.h"

#include "launcher/VESearchBarMenuItem.h"
#include "shell/VEStatusItem.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuView.h"
#include "switching/VEApplicationSwitcherMenuItem.h"

// Each action calls one controller method. None does nothing; it is what Parsed holds when no
// action option was given.
void VEAppController::performAction(VESingleInstance::Action action)
{
    using Action = VESingleInstance::Action;
    switch (action) {
    case Action::ToggleHide:
        setStripHidden(!mStripHidden);
        break;
    case Action::ShowLauncher:
        showLauncher();
        break;
    case Action::ToggleAutoHide:
        toggleAutoHideOthers();
        break;
    case Action::Preferences:
        showPreferenes();
        break;
    case Action::Quit:
        terminate();
        break;
    case Action::None:
        break;
    }
}

void VEAppController::setStripHidden(bool hidden)
{
    // Returns when nothing would change or before the strip exists, so a request made before that
    // leaves the flag as it was.
    if (hidden == mStripHidden || !mMenuView)
        return;
    mStripHidden = hidden;
    if (VECustomWindow* window = controlStripWindow()) {
        if (hidden) {
            window->hide();
        } else {
            updateControlStripWindow();
            window->orderFrontRegardless();
        }
    } else if (VEStatusItem* item = statusItem()) {
        item->setHidden(hidden);
    }
}

void VEAppController::showLauncher()
{
    if (!mMenuView)
        return;
    setStripHidden(false);
    // Only the first enabled quick launcher opens; disabled ones are skipped. With none, the call
    // only unhides the strip.
    for (VEMenuItem* item : menuItems()) {
        auto* launcher = qobject_cast<VESearchBarMenuItem*>(item);
        if (!launcher || !launcher->isEnabled())
            continue;
        if (mMenuView->isCollapsed())
            mMenuView->setCollapsedAnimate(false, false);
        // A strip just started has not drawn the item yet, which is when the
        // field's window is made otherwise.
        launcher->createSearchFieldWindow();
        launcher->showSearchFieldWindow();
        return;
    }
}

void VEAppController::toggleAutoHideOthers()
{
    // Unlike showLauncher, this neither unhides the strip nor checks isEnabled. With no switcher
    // in the list, nothing happens.
    for (VEMenuItem* item : menuItems()) {
        if (auto* switcher = qobject_cast<VEApplicationSwitcherMenuItem*>(item)) {
            switcher->toggleAutoHideOthers();
            return;
        }
    }
}
