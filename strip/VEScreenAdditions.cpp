/*
 * Answers which screen a point, a window frame or the menu bar belongs to, and how far below a
 * screen's top the strip window may sit, all from VEScreenService's screen list. Each query
 * returns none (or the plain margin) when the service is not installed. screenWithMenuBar feeds
 * isMenuBarScreen, which in turn picks the margin in topMarginForScreen.
 */
#include "strip/VEScreenAdditions.h"

#include "platform/VEInputService.h"

#include <algorithm>

namespace VEScreenAdditions {

std::optional<VEScreen> screenForPoint(VEPoint point)
{
    if (!VEScreenService::isInstalled())
        return std::nullopt;
    const std::vector<VEScreen> screens = VEScreenService::shared().screens();
    // The first screen in list order whose frame contains the point wins; later screens are not
    // looked at.
    for (const VEScreen& screen : screens)
        if (screen.frame.containsPoint(point))
            return screen;
    if (screens.empty())
        return std::nullopt;
    // The main index is used only when it lies inside the list; -1 or an index past the end falls
    // back to the list's front.
    const int main = VEScreenService::shared().mainScreenIndex();
    if (main >= 0 && static_cast<size_t>(main) < screens.size())
        return screens[static_cast<size_t>(main)];
    return screens.front();
}

std::optional<VEScreen> screenWithMenuBar()
{
    if (!VEScreenService::isInstalled())
        return std::nullopt;
    const std::vector<VEScreen> screens = VEScreenService::shared().screens();
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

std::optional<VEScreen> screenForFrame(const VERect& frame)
{
    if (!VEScreenService::isInstalled())
        return std::nullopt;
    std::optional<VEScreen> best;
    float bestArea = 0;
    for (const VEScreen& screen : VEScreenService::shared().screens()) {
        // The overlap on each axis is the lesser far edge minus the greater near edge, negative
        // when the two are apart. Example: a frame spanning x 100..300 on a screen spanning x
        // 0..200 gives 200 - 100 = 100.
        const float w = std::min(frame.maxX(), screen.frame.maxX()) - std::max(frame.minX(), screen.frame.minX());
        const float h = std::min(frame.maxY(), screen.frame.maxY()) - std::max(frame.minY(), screen.frame.minY());
        // A zero-height frame (a collapsed layout in progress) still counts by width.
        const float area = (w > 0 ? w : 0) * (frame.height() > 0 ? (h > 0 ? h : 0) : 1);
        // Strictly greater: a later screen with an equal area does not replace the first, and an
        // area of 0 never wins, so a frame touching no screen leaves none.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

bool isMenuBarScreen(const VEScreen& screen)
{
    const std::optional<VEScreen> menuBarScreen = screenWithMenuBar();
    // Matches by frame, so a screen value built elsewhere counts when its frame equals the
    // menu-bar screen's.
    return menuBarScreen && menuBarScreen->frame == screen.frame;
}

float topMarginForScreen(const VEScreen& screen)
{
    constexpr float kMenuBarScreenTopMargin = 50;
    constexpr float kOtherScreenTopMargin = 29;
    constexpr float kMenuBarHeight = 22;
    if (!isMenuBarScreen(screen))
        return kOtherScreenTopMargin;
    const float menuBar = VEInputService::isInstalled() ? VEInputService::shared().menuBarHeight() : 0;
    // Example: a 30-point menu bar gives 50 + 8 = 58. A menu bar of 22 points or less, or no input
    // service (height 0), gives 50.
    return kMenuBarScreenTopMargin + std::max(0.0f, menuBar - kMenuBarHeight);
}

} // namespace VEScreenAdditions
