#include "platform/linux/VELinuxPlatform.h"
#include "preferences/VEPreferencesController.h"
