#include "strip/VEPopUpWindow.h"

#include "platform/VECoordinates.h"
#include "platform/VEWindowSystem.h"
#include "services/VERunLoop.h"

#include <QPointer>

namespace VEPopUpWindow {

VECustomWindow* create(const VESize& size, const QString& title)
{
    auto* window = new VECustomWindow(VERect(0, 0, size.width, size.height));
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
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
    const QPointF local = VECoordinates::toQtLocal(VEPoint{-1, 1}, static_cast<float>(item->height()));
    return VECoordinates::fromQt(item->mapToGlobal(local));
}

void showAsKeyWindow(VECustomWindow* window, QWidget* focus)
{
    window->show();
    window->raise();
    if (VEWindowSystem::isInstalled())
        VEWindowSystem::shared().activateWindow(window);
    else
        window->activateWindow();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void fadeOutAndHide(VECustomWindow* window)
{
    QPointer<VECustomWindow> guard(window);
    window->setWindowOpacity(0.6);
    VERunLoop::runForSeconds(0.035);
    if (guard)
        guard->setWindowOpacity(0.3);
    VERunLoop::runForSeconds(0.035);
    if (guard) {
        guard->hide();
        guard->setWindowOpacity(1.0);
    }
}

} // namespace VEPopUpWindow
