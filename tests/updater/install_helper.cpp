// Installs two bundles in turn, again and again, until it is killed: the
// updater's crash test. Each step of an install is the updater's own, and a
// line on standard output tells when it is done:
//   "checked", "staged", "swapped", "login", then "installed N" (N counts up).
//
// Usage: updater_install BUNDLE_A BUNDLE_B FOLDER
#include "services/VELoginItems.h"
#include "updater/VEInstaller.h"

#include <QString>

#include <cstdio>

namespace {

void say(const char* step)
{
    std::printf("%s\n", step);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QString sources[] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString destination = folder + QStringLiteral("/Velmora.app");
    for (long n = 0;; ++n) {
        const QString& source = sources[n % 2];
        VEInstaller::clearLeftovers(folder);
        if (VEInstaller::checkInstall(source, folder).problem != VEInstaller::Problem::None)
            return 1;
        say("checked");
        const QString staged = VEInstaller::stageBundle(source, folder);
        if (staged.isEmpty())
            return 1;
        say("staged");
        if (!VEInstaller::replaceWithStaged(staged, folder))
            return 1;
        say("swapped");
        if (!VELoginItems::setAutoLaunches(destination, true))
            return 1;
        say("login");
        std::printf("installed %ld\n", n);
        std::fflush(stdout);
    }
}
