// Unit-test programs: headless (offscreen), on the fake platform.
#include "platform/fake/VEFakePlatform.h"
#include "tests/support/VETestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No session bus: GSettings keeps what the tests write in memory, and
    // anything that asks for the bus finds none (an address that leads
    // nowhere, so that GIO neither uses the user's bus nor starts one).
    qputenv("GSETTINGS_BACKEND", "memory");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmora-unit-tests-have-no-session-bus");
    qunsetenv("DBUS_STARTER_ADDRESS");
    qunsetenv("DBUS_STARTER_BUS_TYPE");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    installFakePlatform();
    VETestEnvironment::setUp();
    return RUN_ALL_TESTS();
}
