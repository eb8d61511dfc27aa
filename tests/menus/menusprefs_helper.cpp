// A small host for looking at the launch menus on their own: a list menu and an
// action button in a strip-like window, their settings panes in windows below,
// on the Linux platform. Changes in the panes show at once in the items.
//
//   menus_menusprefs [--open-menu] [--quit-after SECONDS] [FOLDER-OR-FILE...]
#include "menus/VEActionMenuItem.h"
#include "menus/VEListMenuItem.h"
#include "platform/linux/VELinuxPlatform.h"
#include "services/VEBundle.h"
#include "strip/VECustomWindow.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The Linux platform is installed and the bundle's resource path is set before any menu item
    // is built.
    installLinuxPlatform();
    VEBundle::setResourcePath(QStringLiteral(VELMORA_BUNDLE_DIR "/Resources"));

    QStringList paths;
    bool openMenu = false;
    double quitAfter = -1;
    const QStringList arguments = app.arguments();
    // Index 0 is the program name. "--quit-after" takes the next argument as seconds only when one
    // follows, so "--quit-after 2.5" quits after 2500 ms. The separator marker is kept as given,
    // and every other argument is made absolute against the current directory.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--open-menu"))
            openMenu = true;
        else if (arguments.at(i) == QLatin1String("--quit-after") && i + 1 < arguments.size())
            quitAfter = arguments.at(++i).toDouble();
        else if (arguments.at(i) == VEListMenuItem::kSeparatorMarker)
            paths << arguments.at(i);
        else
            paths << QDir(arguments.at(i)).absolutePath();
    }
    // With no paths on the command line, the list shows a folder, a separator and a single file.
    if (paths.isEmpty())
        paths = {QDir::homePath(), QStringLiteral("<SeparatorItem>"), QStringLiteral("/etc/hostname")};

    VECustomWindow strip(VERect(40, 700, 200, 22));
    // Turning translucency off and filling the background makes the strip an opaque light grey bar
    // behind the items.
    strip.setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    strip.setPalette(palette);
    strip.setAutoFillBackground(true);
    // Both items are created without a parent and then put into the strip. Because they are
    // declared after the strip, they are destroyed before it and leave its children, so the strip
    // never deletes these stack objects.
    VEListMenuItem list(nullptr);
    list.setTitle(QStringLiteral("Files"));
    list.setItemList(paths);
    list.setParent(&strip);
    list.setFrameOrigin(VEPoint{6, 0});
    VEActionMenuItem action(nullptr);
    action.addActionForFiles(kVEHideAction, {kVEAllVisibleApplications});
    action.setParent(&strip);
    // The action button sits 6 points to the right of the list item's frame, so it follows the
    // list's width.
    action.setFrameOrigin(VEPoint{list.frame().maxX() + 6, 0});
    strip.show();

    // Each pane is shown as its own top-level window below the strip, and its edits change the
    // live items.
    QWidget* listPane = list.preferencesView();
    listPane->setWindowTitle(QStringLiteral("List Menu"));
    listPane->resize(420, 460);
    listPane->move(40, 60);
    listPane->show();
    QWidget* actionPane = action.preferencesView();
    actionPane->setWindowTitle(QStringLiteral("Action Button"));
    actionPane->move(480, 60);
    actionPane->show();

    // The press at (4, 4) inside the list item is sent straight to mouseDown after 800 ms. With
    // the timer's context set to the list, the call is dropped if the list is gone.
    if (openMenu)
        QTimer::singleShot(800, &list, [&list] {
            QMouseEvent event(QEvent::MouseButtonPress, QPointF(4, 4), list.mapToGlobal(QPointF(4, 4)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            list.mouseDown(&event);
        });
    // The default of -1 never quits. Seconds become milliseconds, so 0 quits on the first pass of
    // the event loop.
    if (quitAfter >= 0)
        QTimer::singleShot(static_cast<int>(quitAfter * 1000), &app, &QApplication::quit);
    return app.exec();
}
