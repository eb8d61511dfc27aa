/*
 * Tests the run-loop helpers and the bundle lookups. Delayed and repeating timers are tied to a
 * QObject context and fire only while a nested run of the loop serves them. The
 * seconds-to-milliseconds conversion is checked on its own. Images and compiled-in property lists
 * come from the bundle, while larger files such as sounds resolve under a Resources folder beside
 * the executable.
 */
#include "services/VEBundle.h"
#include "services/VEPropertyList.h"
#include "services/VERunLoop.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

TEST(VERunLoop, RunningForAWhileServesTimersAndReturns)
{
    int fired = 0;
    QObject context;
    // The delay is 10 ms, and the 0.2 s run that follows leaves it ample time to fire.
    VERunLoop::performAfterDelay(&context, 0.01, [&] { ++fired; });
    VERunLoop::runForSeconds(0.2);
    EXPECT_EQ(fired, 1); // once, inside the nested loop
    // A second run shows that the delayed action was a one-shot.
    VERunLoop::runForSeconds(0.05);
    EXPECT_EQ(fired, 1);

    // A delayed action whose context has gone does not run.
    auto gone = std::make_unique<QObject>();
    VERunLoop::performAfterDelay(gone.get(), 0.01, [&] { ++fired; });
    gone.reset();
    VERunLoop::runForSeconds(0.1);
    EXPECT_EQ(fired, 1);
}

TEST(VERunLoop, RepeatingTimersRepeatAndGoWithTheirContext)
{
    int ticks = 0;
    auto context = std::make_unique<QObject>();
    QPointer<QTimer> timer = VERunLoop::scheduledRepeatingTimer(context.get(), 0.01, [&] { ++ticks; });
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    // 0.01 s becomes an interval of 10 ms.
    EXPECT_EQ(timer->interval(), 10);
    // It fires again and again while the run loop runs (however busy the machine).
    for (int i = 0; i < 200 && ticks < 3; ++i)
        VERunLoop::runForSeconds(0.02);
    EXPECT_GE(ticks, 3);
    context.reset();
    // The QPointer goes null because the timer was destroyed together with its context.
    EXPECT_TRUE(timer.isNull());
    const int before = ticks;
    VERunLoop::runForSeconds(0.05);
    EXPECT_EQ(ticks, before);

    struct Case {
        double seconds;
        int ms;
    };
    // 0.0005 s is half a millisecond and still gives 1 ms, while zero and negative delays give 0.
    for (const Case c : {Case{0.75, 750}, Case{1.0, 1000}, Case{0.0005, 1}, Case{0, 0}, Case{-3, 0}, Case{1800, 1800000}})
        EXPECT_EQ(VERunLoop::milliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(VEBundle, NamedImagesAndResourcesComeFromTheBundle)
{
    for (const char* name : {"DragBar", "Separator", "MenuHighlight", "CalendarBackground"}) {
        const QPixmap image = VEBundle::imageNamed(QString::fromUtf8(name));
        EXPECT_FALSE(image.isNull()) << name;
    }
    EXPECT_TRUE(VEBundle::imageNamed(QStringLiteral("NoSuchImage")).isNull());

    // The first-launch items are compiled in and parse.
    const QString defaults = VEBundle::pathForResourceOfType(QStringLiteral("DefaultItems"), QStringLiteral("plist"));
    ASSERT_FALSE(defaults.isEmpty());
    const std::optional<VEPlistValue> items = VEPlistValue::readFile(defaults);
    ASSERT_TRUE(items);
    // arrayValue gives null when the value is not an array, which is why the assertion on the next
    // line precedes dereferencing.
    const VEPlistArray* list = (*items)[QStringLiteral("MenuItems")].arrayValue();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->empty());
    for (const VEPlistValue& item : *list)
        EXPECT_TRUE(item[QStringLiteral("ClassName")].isString());

    // Larger resources lie in the Resources folder beside the executable.
    EXPECT_TRUE(VEBundle::resourcePath().endsWith(QStringLiteral("Velmora.app/Resources")));
    const QString sound = VEBundle::pathForResourceOfType(QStringLiteral("Sounds/Glass"), QStringLiteral("ogg"));
    EXPECT_TRUE(sound.startsWith(VEBundle::resourcePath())) << sound.toStdString();
    EXPECT_TRUE(QFile::exists(sound));
    // A resource that is found nowhere yields an empty path, not an error.
    EXPECT_TRUE(VEBundle::pathForResourceOfType(QStringLiteral("Missing"), QStringLiteral("plist")).isEmpty());
}
