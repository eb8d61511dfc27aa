// Velmora: a configurable strip of small tools at the top of the screen.
#include "platform/linux/VELinuxPlatform.h"
#include "platform/linux/VELinuxSessionBus.h"
#include "preferences/VEPreferencesController.h"
#include "services/VETranslations.h"
#include "shell/VEAppController.h"
#include "shell/VECommandLine.h"
#include "shell/VEItemClasses.h"
#include "shell/VEQuitSignals.h"
#include "shell/VESingleInstance.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

// The arguments as the program got them, before QApplication takes its own.
QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before anything needs a display: --help,
    // --version and a usage error end here, with a display or without.
    const QStringList arguments = argumentsOf(argc, argv);
    const VECommandLine::Parsed commandLine = VECommandLine::parse(arguments);
    if (commandLine.outcome != VECommandLine::Outcome::Run) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        // The help and the errors speak the environment's language: the
        // command line is read again once its translation is in.
        VETranslations::install(&core);
        return VECommandLine::finish(VECommandLine::parse(arguments), arguments.value(0));
    }
    using Action = VESingleInstance::Action;

    // The strip repaints a little at a time, the clock once a minute. Drawn
    // through X shared memory, each repaint would first wait for the server to
    // finish reading the previous one (a round trip at every minute); plain
    // image requests wait for nothing. Only this program's own X connection is
    // meant: the setting is gone again before anything is launched.
    const bool drawingChosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!drawingChosen)
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (!drawingChosen)
        qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationDomain(QStringLiteral("corvane.com"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The texts in the language of LANGUAGE, LC_ALL, LC_MESSAGES or LANG.
    VETranslations::install(&app);
    // A peer that goes away mid-write must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    // Termination signals end the program through the quit path below.
    VEQuitSignals quitSignals;
    quitSignals.install({SIGTERM, SIGINT, SIGHUP});

    // One copy per user session: a later copy hands its request (an action, a
    // reopen, files) over and ends. With none running an action starts one,
    // except a quit.
    const QStringList files = commandLine.files;
    const Action action = commandLine.action;
    VESingleInstance instance;
    const auto role = instance.start(action != Action::None ? VESingleInstance::requestForAction(action)
                                                            : VESingleInstance::requestForArguments(files),
                                     5000, action != Action::Quit);
    if (!role) {
        std::fprintf(stderr, "Velmora: cannot start: %s\n", qPrintable(instance.problem()));
        return 1;
    }
    if (*role != VESingleInstance::Role::Primary)
        return 0;

    // The session bus going away (the desktop session ending) ends the program
    // through the quit path below, as SIGTERM does.
    VELinuxSessionBus sessionBus;
    sessionBus.watch();
    installLinuxPlatform();
    registerBuiltInItemClasses();

    int result = 0;
    {
        // The main interface: the application controller and the preferences
        // window's controller, connected.
        VEAppController controller;
        VEPreferencesController preferences(&controller);
        controller.setPreferencesController(&preferences);
        controller.prepareToStart();

        instance.setRequestHandler([&controller](const VESingleInstance::Request& request) {
            if (request.action != Action::None) {
                controller.performAction(request.action);
                return;
            }
            if (request.reopen) {
                controller.applicationShouldHandleReopen(controller.showsAsControlStrip() || controller.statusItem());
                return;
            }
            for (const QString& path : request.paths)
                controller.applicationOpenFile(path);
        });

        // The quit path: save once, then leave the event loop.
        auto quit = [&controller] {
            controller.applicationWillTerminate();
            QCoreApplication::quit();
        };
        QObject::connect(&quitSignals, &VEQuitSignals::quitRequested, &controller, [quit](int) { quit(); });
        QObject::connect(&sessionBus, &VELinuxSessionBus::closed, &controller, quit);
        // Logging out: the session manager first asks for the data to be saved (also
        // at its checkpoints, so the program does not end here), then ends the
        // program, which leaves through the quit path below.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &controller,
                         [&controller](QSessionManager&) { controller.saveState(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller,
                         [&controller] { controller.applicationWillTerminate(); });

        // Once the event loop runs: the strip, then the files or the action
        // the program was started with. A strip just started is shown: it
        // needs no --toggle-hide to appear.
        QTimer::singleShot(0, &controller, [&controller, files, action] {
            controller.applicationDidFinishLaunching();
            if (action != Action::None && action != Action::ToggleHide)
                controller.performAction(action);
            for (const QString& path : VESingleInstance::requestForArguments(files).paths)
                controller.applicationOpenFile(path);
        });

        result = QApplication::exec();
        controller.applicationWillTerminate();
        instance.setRequestHandler({});
    }
    // The strip and its windows are gone; the platform services go while Qt's X
    // connection, which they use, is still there.
    uninstallLinuxPlatform();
    return result;
}
