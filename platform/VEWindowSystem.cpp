/*
 * Holds the window system's one default operation, which passes opacity to Qt only for top-level
 * widgets. It also holds the pure device-pixel arithmetic that turns a top band into strut values
 * and reads reserved rows back from struts or work areas.
 */
#include "platform/VEWindowSystem.h"

#include <QWidget>

#include <algorithm>

void VEWindowSystem::setWindowOpacity(QWidget* window, double opacity)
{
    if (window && window->isWindow())
        window->setWindowOpacity(opacity);
}

std::array<uint32_t, 12> VEWindowSystem::topStrutPartial(const QRect& screen, int height)
{
    std::array<uint32_t, 12> values{};
    // Negative screen coordinates cannot be written into the unsigned strut values, so they yield
    // all zeros, which reserve nothing.
    if (screen.isEmpty() || height <= 0 || screen.top() < 0 || screen.left() < 0)
        return values;
    const int rows = std::min(height, screen.height());
    // Counted from the root window's top: a screen at top 200 with height 30 gives 230.
    values[2] = static_cast<uint32_t>(screen.top() + rows);
    values[8] = static_cast<uint32_t>(screen.left());
    // Inclusive at both ends: a screen at left 1920 and width 1280 gives 1920 and 3199.
    values[9] = static_cast<uint32_t>(screen.right()); // QRect::right() is the last column
    return values;
}

int VEWindowSystem::topRowsReservedOnScreen(const std::array<uint32_t, 12>& strut, const QRect& screen)
{
    if (screen.isEmpty() || strut[2] == 0)
        return 0;
    const int64_t start = strut[8];
    const int64_t end = strut[9];
    if (end < screen.left() || start > screen.right() || end < start)
        return 0;
    // Done in 64 bits so that a large unsigned top value cannot overflow. A strut top of 230 on a
    // screen at 200 gives 30 rows; a strut top above the screen clamps to 0.
    const int64_t rows = static_cast<int64_t>(strut[2]) - screen.top();
    return static_cast<int>(std::clamp<int64_t>(rows, 0, screen.height()));
}

int VEWindowSystem::topRowsAboveWorkArea(const QRect& workArea, const QRect& screen)
{
    if (workArea.isEmpty() || screen.isEmpty())
        return 0;
    if (workArea.right() < screen.left() || workArea.left() > screen.right())
        return 0;
    // A work area starting at 28 on a screen starting at 0 gives 28.
    return std::clamp(workArea.top() - screen.top(), 0, screen.height());
}
