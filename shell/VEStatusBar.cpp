#include "shell/VEStatusBar.h"

#include "platform/VECoordinates.h"
#include "platform/VEWindowSystem.h"
#include "strip/VEScreenAdditions.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

// The bar window: a light band with a thin line along its bottom edge.
class VEStatusBar::Window final : public QWidget {
public:
    Window() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setWindowTitle(tr("Velmora Bar"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAutoFillBackground(false);
        // A dock above other windows; items in it (a search field) may still
        // take the keyboard after a click.
        if (VEWindowSystem::isInstalled())
            VEWindowSystem::shared().makeDockWindow(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(253, 253, 253));
        gradient.setColorAt(0.5, QColor(239, 239, 239));
        gradient.setColorAt(1, QColor(220, 220, 220));
        painter.fillRect(rect(), gradient);
        painter.setPen(QColor(127, 127, 127));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }
};

VEStatusBar::VEStatusBar() : mWindow(std::make_unique<Window>())
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application) {
        auto watch = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, [this] { placeBar(); });
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        connect(application, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
            watch(screen);
            placeBar();
        });
        connect(application, &QGuiApplication::screenRemoved, this,
                [this] { QTimer::singleShot(0, this, [this] { placeBar(); }); });
    }
    placeBar();
}

VEStatusBar::~VEStatusBar()
{
    if (mView)
        mView->removeEventFilter(this);
    if (VEWindowSystem::isInstalled())
        VEWindowSystem::shared().clearReservedStrip(mWindow.get());
}

QWidget* VEStatusBar::barWindow() const
{
    return mWindow.get();
}

VERect VEStatusBar::frame() const
{
    return mFrame;
}

float VEStatusBar::freeWidth() const
{
    return mFrame.width();
}

VERect VEStatusBar::barFrameForScreen(const VERect& screenFrame, float reservedTop)
{
    const float top = screenFrame.maxY() - std::max(0.0f, reservedTop);
    return {screenFrame.x(), top - kHeight, screenFrame.width(), kHeight};
}

void VEStatusBar::setView(QWidget* view)
{
    if (mView == view)
        return;
    if (mView)
        mView->removeEventFilter(this);
    mView = view;
    if (mView) {
        mView->setParent(mWindow.get());
        mView->installEventFilter(this);
    }
    placeView();
}

bool VEStatusBar::isOnScreen() const
{
    return mView && !mFrame.isEmpty() && static_cast<float>(mView->width()) <= freeWidth();
}

void VEStatusBar::setHidden(bool hidden)
{
    if (mHidden == hidden)
        return;
    mHidden = hidden;
    if (hidden) {
        if (VEWindowSystem::isInstalled())
            VEWindowSystem::shared().clearReservedStrip(mWindow.get());
        mWindow->hide();
    } else {
        placeBar();
    }
}

bool VEStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // The strip view puts itself at (0, 0) whenever it re-lays out; the bar
    // keeps it at its right end.
    if (watched == mView && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeView();
    return QObject::eventFilter(watched, event);
}

void VEStatusBar::placeBar()
{
    const auto screen = VEScreenAdditions::screenWithMenuBar();
    VEWindowSystem* windowSystem = VEWindowSystem::isInstalled() ? &VEWindowSystem::shared() : nullptr;
    if (!screen) {
        mFrame = VERect();
        if (windowSystem)
            windowSystem->clearReservedStrip(mWindow.get());
        mWindow->hide();
        emit spaceDidChange();
        return;
    }
    // Just below the panels that already hold the top of the screen; the band
    // reserved reaches from the screen's top edge down to the bar's bottom edge.
    const float reservedTop = windowSystem ? windowSystem->reservedTopHeightOfOthers() : 0;
    mFrame = barFrameForScreen(screen->frame, reservedTop);
    if (mHidden) {
        placeView();
        emit spaceDidChange();
        return;
    }
    if (windowSystem) {
        windowSystem->reserveTopStrip(mWindow.get(), screen->frame, screen->frame.maxY() - mFrame.minY());
        windowSystem->setWindowFrame(mWindow.get(), mFrame);
    } else {
        mWindow->setGeometry(VECoordinates::toQt(mFrame).toRect());
    }
    mWindow->show();
    placeView();
    emit spaceDidChange();
}

void VEStatusBar::placeView()
{
    if (!mView)
        return;
    // Without room the view waits past the bar's right end, outside the bar
    // window and so not seen; it stays a shown widget so that its size changes
    // keep reaching the bar.
    const QPoint place(isOnScreen() ? static_cast<int>(mFrame.width()) - mView->width()
                                    : static_cast<int>(std::ceil(mFrame.width())),
                       0);
    if (mView->pos() != place)
        mView->move(place);
    mView->show();
}
