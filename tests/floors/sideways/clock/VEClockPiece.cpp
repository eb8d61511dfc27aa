#include "menus/VEListMenuItem.h"
