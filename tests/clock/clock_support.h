#pragma once

// What the clock's unit tests share: instants on the fake clock, the sounds
// played, a click, the fixture, and a stand-in for the strip's window.
#include "clock/VEClockMenuItem.h"
#include "strip/VECustomWindow.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

// An instant of a day (1 January 2026 unless given).
QDateTime at(int hour, int minute, int second, QDate day = QDate(2026, 1, 1));
// Sets the fake time source's clock.
void setNow(const QDateTime& now);
// The names of the sounds the fake player played, in order.
QStringList played();
// A left click on the item.
void click(VEClockMenuItem& item);
// Lets posted events (showing, redraws, deferred deletes) run.
void settle();

// The fake platform, its clock at 12:00:30 on 1 January 2026.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// A stand-in for the strip's window holding one clock.
struct StripHost {
    explicit StripHost(const VERect& frame, float itemX = 0);
    VECustomWindow window;
    VEClockMenuItem item;
};
