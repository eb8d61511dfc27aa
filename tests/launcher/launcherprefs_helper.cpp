// A small host for looking at the quick launcher on its own: its settings pane
// in a window and the item in a strip-like window above it, on the Linux
// platform. Changes in the pane apply at once (F8 or a click opens the field).
//
//   launcher_launcherprefs [--quit-after SECONDS]
#include "launcher/VESearchBarMenuItem.h"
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

    VECustomWindow strip(VERect(40, 40, 100, 22));
    strip.setAttribute(Qt::WA_TranslucentBackground, false);
    strip.setAutoFillBackground(true);
    strip.setStyleSheet(QStringLiteral("background: #ececec;"));
    VESearchBarMenuItem launcher(nullptr);
    launcher.setParent(&strip);
    launcher.setFrameOrigin(VEPoint{6, 0});
    strip.show();

    QWidget* pane = launcher.preferencesView();
    pane->setWindowTitle(launcher.preferencesName());
    pane->resize(460, 420);
    pane->move(40, 80);
    pane->show();

    const QStringList arguments = app.arguments();
    const qsizetype quit = arguments.indexOf(QStringLiteral("--quit-after"));
    if (quit >= 0 && quit + 1 < arguments.size())
        QTimer::singleShot(static_cast<int>(arguments.at(quit + 1).toDouble() * 1000), &app, &QApplication::quit);
    return app.exec();
}
