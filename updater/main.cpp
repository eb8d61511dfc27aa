// VelmoraUpdater: installs the Velmora.app that lies beside it.
#include "services/VETranslations.h"
#include "updater/AppController.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelmoraUpdater"));
    QApplication::setOrganizationDomain(QStringLiteral("corvane.com"));
    QApplication::setQuitOnLastWindowClosed(true);
    VETranslations::install(&app);
    AppController controller;
    controller.prepareToStart();
    return QApplication::exec();
}
