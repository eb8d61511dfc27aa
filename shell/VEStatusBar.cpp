#include "shell/VEStatusBar.h"

#include "platform/VECoordinates.h"
#include "strip/VEScreenAdditions.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

// The bar window: a light band with a thin line along its bottom edge.
class VEStatusBar::Window final : public QWidget {
public:
    Window() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setWindowTitle(QStringLiteral("Velmora Bar"));
        setAttribute(Qt::WA_X11NetWmWindowTypeDock);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(250, 250, 250));
        gradient.setColorAt(1, QColor(226, 226, 226));
        painter.fillRect(rect(), gradient);
        painter.setPen(QColor(160, 160, 160));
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

bool VEStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mView && event->type() == QEvent::Resize)
        placeView();
    return QObject::eventFilter(watched, event);
}

void VEStatusBar::placeBar()
{
    const auto screen = VEScreenAdditions::screenWithMenuBar();
    if (!screen) {
        mFrame = VERect();
        mWindow->hide();
        emit spaceDidChange();
        return;
    }
    const float reservedTop = 0;
    mFrame = barFrameForScreen(screen->frame, reservedTop);
    mWindow->setGeometry(VECoordinates::toQt(mFrame).toRect());
    mWindow->show();
    placeView();
    emit spaceDidChange();
}

void VEStatusBar::placeView()
{
    if (!mView)
        return;
    if (!isOnScreen()) {
        mView->hide();
        return;
    }
    mView->move(static_cast<int>(mFrame.width()) - mView->width(), 0);
    mView->show();
}
