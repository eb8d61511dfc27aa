/*
 * Builds, shows and fades the pop-up windows that hang from strip items. create sets translucency
 * from the window system's support, and anchorOfItem turns an item's corner into a global point.
 * fadeOutAndHide steps the opacity down while the run loop keeps running.
 */
#include "strip/VEPopUpWindow.h"

#include "platform/VECoordinates.h"
#include "platform/VEWindowSystem.h"
#include "services/VERunLoop.h"

#include <QPointer>

namespace VEPopUpWindow {

VECustomWindow* create(const VESize& size, const QString& title, QWidget* item)
{
    auto* window = new VECustomWindow(VERect(0, 0, size.width, size.height), VECustomWindow::Kind::PopUp);
    window->setOwnerItem(item);
    // When no window-system service is installed, translucency is assumed to be available.
    const bool translucent = !VEWindowSystem::isInstalled() || VEWindowSystem::shared().supportsTranslucentWindows();
    window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (!translucent) {
        window->setAttribute(Qt::WA_NoSystemBackground, false);
        window->setAutoFillBackground(true);
    }
    window->setWindowTitle(title);
    return window;
}

VEPoint anchorOfItem(const QWidget* item)
{
    // The item's height lets the bottom-left-origin point be flipped into Qt's top-left local
    // coordinates before it is mapped to global coordinates.
    const QPointF local = VECoordinates::toQtLocal(VEPoint{-1, 1}, static_cast<float>(item->height()));
    return VECoordinates::fromQt(item->mapToGlobal(local));
}

void show(VECustomWindow* window, QWidget* focus)
{
    window->show();
    window->raise();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

namespace {
void setOpacity(QWidget* window, double opacity)
{
    if (VEWindowSystem::isInstalled())
        VEWindowSystem::shared().setWindowOpacity(window, opacity);
    else
        window->setWindowOpacity(opacity);
}
} // namespace

void fadeOutAndHide(VECustomWindow* window)
{
    // The run loop may destroy the window during the fade. The guard then reads null and the later
    // steps are skipped.
    QPointer<VECustomWindow> guard(window);
    setOpacity(window, 0.6);
    VERunLoop::runForSeconds(0.035);
    if (guard)
        setOpacity(guard, 0.3);
    VERunLoop::runForSeconds(0.035);
    if (guard) {
        guard->hide();
        // The opacity is restored after hiding, so the next show starts fully opaque.
        setOpacity(guard, 1.0);
    }
}

} // namespace VEPopUpWindow
