#include "shell/VEItemClasses.h"

#include "clock/VEClockMenuItem.h"
#include "launcher/VESearchBarMenuItem.h"
#include "menus/VEActionMenuItem.h"
#include "menus/VEListMenuItem.h"
#include "plugins/VEPluginMenuItem.h"
#include "strip/VEPreferencesMenuItem.h"
#include "strip/VESeparatorMenuItem.h"
#include "switching/VEApplicationSwitcherMenuItem.h"
#include "switching/VEHideToggleMenuItem.h"
#include "volume/VEVolumeMenuItem.h"

#include <QMenu>

// The list of item classes. An item class joins the program with one line here:
// its registerClass(), which enters its factory under its class name.
void registerBuiltInItemClasses()
{
    VESeparatorMenuItem::registerClass();
    VEClockMenuItem::registerClass();
    VEPreferencesMenuItem::registerClass();
    VEPluginMenuItem::registerClass();
    VEListMenuItem::registerClass();
    VEActionMenuItem::registerClass();
    VEApplicationSwitcherMenuItem::registerClass();
    VEHideToggleMenuItem::registerClass();
    VESearchBarMenuItem::registerClass();
    VEVolumeMenuItem::registerClass();
}
