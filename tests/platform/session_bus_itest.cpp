// The test sessions' own D-Bus session bus: what the suite writes through
// GSettings stays on it, whatever session bus the caller of the suite has, and
// a test program ends normally when its session stops (the bus after the
// display).
#include "tests/platform/session_bus_support.h"
#include "tests/support/VESessionBus.h"
#include "tests/support/VEXSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Runs one test of a test program of this build with the given session bus
// address (none: the variable unset, as on a machine without a desktop
// session); its exit code, or -1 when it did not end normally in time.
int runChild(const QString& program, const QString& filter, const QString& busAddress, QString& output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE",
                             "GSETTINGS_BACKEND"})
        env.remove(QString::fromLatin1(name));
    if (!busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(VELMORA_BINARY_DIR "/tests/") + program, {QStringLiteral("--gtest_filter=") + filter});
    const bool finished = child.waitForFinished(120000);
    output = QString::fromLocal8Bit(child.readAll());
    if (!finished) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

} // namespace

// Run on its own, and by the test below in a program whose caller has a
// session bus of its own.
TEST(SessionBus, GSettingsWriteIsReadBack)
{
    EXPECT_STREQ(std::getenv("GSETTINGS_BACKEND"), "memory");
    EXPECT_EQ(session_bus_test::writeAndReadBack(), session_bus_test::kValue);
}

TEST(SessionBus, GSettingsWritesOfTheSuiteStayOffTheCallersBus)
{
    // The caller's session bus (a desktop's), and everything that crosses it.
    VESessionBus caller;
    ASSERT_TRUE(caller.start());
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), QString::fromStdString(caller.address())});
    QByteArray seen;
    // The monitor announces itself once it watches.
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        seen += monitor.readAll();
        return seen.contains("NameAcquired") || seen.contains("NameLost");
    }, 20)) << seen.constData();

    struct Child {
        const char* program;
        bool callerHasBus;
    };
    for (const Child& c : {Child{"test_platform", true}, Child{"itest_platform", true}, Child{"test_platform", false},
                           Child{"itest_platform", false}}) {
        SCOPED_TRACE(std::string(c.program) + (c.callerHasBus ? " under the caller's bus" : " without a bus"));
        QString output;
        const int code = runChild(QString::fromLatin1(c.program), QStringLiteral("SessionBus.GSettingsWriteIsReadBack"),
                                  c.callerHasBus ? QString::fromStdString(caller.address()) : QString(), output);
        // Ending normally: a bus that went away with the display does not end it.
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }

    // A call of our own on the caller's bus marks the end of what came before.
    QProcess marker;
    marker.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--address=") + QString::fromStdString(caller.address()), QStringLiteral("--print-reply"),
                  QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus.GetId")});
    ASSERT_TRUE(marker.waitForFinished(20000));
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        seen += monitor.readAll();
        return seen.contains("member=GetId");
    }, 20));
    EXPECT_FALSE(seen.contains("dconf")) << seen.constData();
    EXPECT_FALSE(seen.contains(session_bus_test::kValue)) << seen.constData();
    monitor.kill();
    monitor.waitForFinished();
}
