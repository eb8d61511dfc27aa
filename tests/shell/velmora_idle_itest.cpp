// What the running program leaves out of its memory until it needs it: with
// the default strip shown and nothing used, no network library (the one-copy
// socket is a plain one), no event-sound library (loaded by the first sound)
// and no GSettings backend (loaded when the desktop cover first draws the
// desktop picture).
#include "tests/shell/velmora_itest_support.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace velmora_itest;

namespace {

const std::string kVelmora = VELMORA_BUNDLE_DIR "/Velmora";

} // namespace

TEST(VelmoraIdle, TheDefaultStripMapsNoLibraryItHasNotUsed)
{
    VEPrivateHome home(VEPrivateHome::Variable::ConfigHome | VEPrivateHome::Variable::RuntimeDir);
    home.writeSettings("{\"FirstRun\": 3}");
    VEXSession& x = VEXSession::current();
    const pid_t pid = x.startClient({kVelmora});
    ASSERT_GT(pid, 0);
    // The items are made before the strip's window shows.
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        for (const std::string& window : x.visibleWindows("--class Velmora"))
            if (property(window, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DOCK") != std::string::npos)
                return true;
        return false;
    }));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libQt6Network", "libcanberra", "libdconfsettings"})
        EXPECT_FALSE(mapped.contains(library)) << library;

    ::kill(pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(VEXSession::waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
}
