// Integration-test programs: each run starts a private session bus, Xvfb with
// openbox, runs the tests against them with the Linux platform backends, and
// stops them again (the bus last).
#include "platform/linux/VELinuxPlatform.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Between the cases of one program: whatever a case started or changed on the
// desktop is undone, so that the cases pass alone and all in one process alike.
class SessionReset final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        VEXSession& session = VEXSession::current();
        if (!session.resetForNextTest())
            std::fprintf(stderr, "could not bring the X session back for the next test\n");
        // Qt follows the monitor layout and the closed windows.
        const int monitors = static_cast<int>(session.monitors().size());
        VEXSession::waitUntil([monitors] { return QGuiApplication::screens().size() == monitors; });
        VEXSession::syncWithServer();
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    // GSettings keeps what the tests write in memory (a test that watches the
    // settings change sets a backend of its own); the session's private bus
    // carries everything else that would go to a desktop's session bus.
    qputenv("GSETTINGS_BACKEND", "memory");
    // The programs the tests start speak English whatever language the user
    // running the tests reads: the tests find windows by their titles. A test
    // of another language sets it for the program it starts.
    qunsetenv("LANGUAGE");
    qunsetenv("LC_ALL");
    qputenv("LC_MESSAGES", "C.UTF-8");
    VEXSession& session = VEXSession::current();
    if (!session.startServer() || !session.startWindowManager("openbox")) {
        std::fprintf(stderr, "could not start Xvfb with openbox\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 1;
    {
        QApplication app(argc, argv);
        installLinuxPlatform();
        VETestEnvironment::setUp();
        ::testing::UnitTest::GetInstance()->listeners().Append(new SessionReset);
        result = RUN_ALL_TESTS();
        uninstallLinuxPlatform();
    }
    session.stop();
    return result;
}
