#pragma once

#include "platform/VEService.h"

#include <QIcon>
#include <QString>

// Icons of the desktop's freedesktop icon theme. The Linux backend looks names
// up through Qt in the user's icon theme, the themes it inherits and hicolor;
// the fake answers with plain coloured squares that tell the names apart.
// Main thread only (Qt's icon loader is not thread-safe).
class VEIconTheme : public VEService<VEIconTheme> {
public:
    // The icon called `name` ("folder", "text-x-generic", a desktop entry's Icon
    // value); a null icon when no theme has it.
    virtual QIcon iconNamed(const QString& name) const = 0;
    // The icon in an image file (a desktop entry's Icon may name one by its
    // absolute path); a null icon when the file holds no readable image.
    virtual QIcon iconFromFile(const QString& path) const = 0;
};
