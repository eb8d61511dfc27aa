#include "platform/linux/VEX11.h"
