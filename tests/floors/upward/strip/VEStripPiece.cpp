#include "shell/VEAppController.h"
