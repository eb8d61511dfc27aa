// The unit-test programs keep GSettings in memory and reach no session bus.
#include "tests/platform/session_bus_support.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

// Also run by the integration test below its caller's bus
// (SessionBus.GSettingsWritesOfTheSuiteStayOffTheCallersBus).
TEST(SessionBus, GSettingsWriteIsReadBack)
{
    EXPECT_STREQ(std::getenv("GSETTINGS_BACKEND"), "memory");
    EXPECT_EQ(session_bus_test::writeAndReadBack(), session_bus_test::kValue);
}
