#include "clock/VEClockPiece.h"
#include "platform/VEGeometry.h"
#include "services/VESound.h"
#include "strip/VEMenuItem.h"
#include "widgets/VEColorWell.h"
#include <QString>
