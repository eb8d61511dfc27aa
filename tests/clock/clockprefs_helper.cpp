// A small host for looking at the clock on its own: its settings pane in a
// window and the clock item in a strip-like window above it, on the Linux
// platform. Changes in the pane show at once in the clock.
//
//   clock_clockprefs [--quit-after SECONDS]
#include "clock/VEClockMenuItem.h"
#include "platform/linux/VELinuxPlatform.h"
#include "services/VEBundle.h"
#include "strip/VECustomWindow.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installLinuxPlatform();
    VEBundle::setResourcePath(QStringLiteral(VELMORA_BUNDLE_DIR "/Resources"));

    VECustomWindow strip(VERect(40, 40, 260, 22));
    strip.setAttribute(Qt::WA_TranslucentBackground, false);
    strip.setAutoFillBackground(true);
    strip.setStyleSheet(QStringLiteral("background: #ececec;"));
    VEClockMenuItem clock(nullptr);
    clock.setParent(&strip);
    clock.setFrameOrigin(VEPoint{6, 0});
    strip.show();

    QWidget* pane = clock.preferencesView();
    pane->setWindowTitle(QStringLiteral("Clock"));
    pane->move(40, 80);
    pane->show();

    const QStringList arguments = app.arguments();
    const qsizetype quit = arguments.indexOf(QStringLiteral("--quit-after"));
    if (quit >= 0 && quit + 1 < arguments.size())
        QTimer::singleShot(static_cast<int>(arguments.at(quit + 1).toDouble() * 1000), &app, &QApplication::quit);
    const int result = app.exec();
    return result;
}
