// A small host for looking at the application switcher on its own: the
// switcher and the hide toggle in a strip-like window, and both settings panes
// in windows below it, on the Linux platform. Changes in the panes show at once
// in the live items; the hide options view moves to whichever pane was opened
// last (the "Show here" buttons).
//
//   switching_switchingprefs [--quit-after SECONDS]
#include "platform/VEFrontProcessService.h"
#include "platform/linux/VELinuxPlatform.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "strip/VECustomWindow.h"
#include "switching/VEApplicationSwitcherMenuItem.h"
#include "switching/VEHideToggleMenuItem.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installLinuxPlatform();
    VEBundle::setResourcePath(QStringLiteral(VELMORA_BUNDLE_DIR "/Resources"));

    VECustomWindow strip(VERect(40, 40, 300, 22));
    strip.setAttribute(Qt::WA_TranslucentBackground, false);
    strip.setAutoFillBackground(true);
    strip.setStyleSheet(QStringLiteral("background: #ececec;"));
    VEApplicationSwitcherMenuItem switcher(nullptr);
    switcher.setParent(&strip);
    switcher.setFrameOrigin(VEPoint{6, 0});
    VEHideToggleMenuItem toggle(nullptr);
    toggle.setParent(&strip);
    toggle.setEnabled(true);
    auto placeToggle = [&] { toggle.setFrameOrigin(VEPoint{switcher.frame().maxX() + 8, 0}); };
    placeToggle();
    strip.show();

    // The front application as the program's controller tracks it.
    VEApplicationHandle last;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const VEApplicationHandle front = VEFrontProcessService::shared().frontProcess();
        if (front == last)
            return;
        last = front;
        VENotificationCenter::defaultCenter().postNotificationName(kVelmoraFrontApplicationDidChangeNotification,
                                                                   nullptr);
        placeToggle();
    });
    poll.start(250);

    auto host = [](QWidget* pane, const QString& title, int x, int y, const std::function<void()>& showHere) {
        auto* window = new QWidget;
        window->setWindowTitle(title);
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(pane);
        auto* button = new QPushButton(QStringLiteral("Show the desktop options here"), window);
        QObject::connect(button, &QPushButton::clicked, showHere);
        layout->addWidget(button);
        window->move(x, y);
        window->show();
        return window;
    };
    QWidget* togglePane = toggle.preferencesView();
    QWidget* switcherPane = switcher.preferencesView();
    std::unique_ptr<QWidget> switcherWindow(host(switcherPane, QStringLiteral("Application Switcher"), 40, 90,
                                                 [&] { switcher.preferencesView(); }));
    std::unique_ptr<QWidget> toggleWindow(host(togglePane, QStringLiteral("Auto-Hide Button"), 640, 90,
                                               [&] { toggle.preferencesView(); }));

    const QStringList arguments = app.arguments();
    const qsizetype quit = arguments.indexOf(QStringLiteral("--quit-after"));
    if (quit >= 0 && quit + 1 < arguments.size())
        QTimer::singleShot(static_cast<int>(arguments.at(quit + 1).toDouble() * 1000), &app, &QApplication::quit);
    return app.exec();
}
