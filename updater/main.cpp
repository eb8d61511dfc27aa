// VelmoraUpdater: installs the Velmora.app that lies beside it.
#include "updater/AppController.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelmoraUpdater"));
    QApplication::setOrganizationDomain(QStringLiteral("corvane.com"));
    QApplication::setQuitOnLastWindowClosed(true);
    AppController controller;
    controller.prepareToStart();
    return QApplication::exec();
}
