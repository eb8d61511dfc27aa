/*
 * Helpers for the clock tests. They build local instants, set the fake time source's clock and
 * read the recorded sounds back as bare names. They also send a left press to an item and pump the
 * event loop. The fixture installs the fake platform before each test, and one clock can be placed
 * in a shown window.
 */
#include "tests/clock/clock_support.h"

#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "services/VESound.h"

#include <QCoreApplication>
#include <QMouseEvent>

QDateTime at(int hour, int minute, int second, QDate day)
{
    return QDateTime(day, QTime(hour, minute, second));
}

void setNow(const QDateTime& now)
{
    fakePlatform().time->mNow = now;
}

// Keeps only the last path component without its extension, so entries compare against plain sound
// names.
QStringList played()
{
    QStringList names;
    for (const QString& path : fakePlatform().sounds->mPlayed)
        names << VESound::nameByDeletingExtension(path.section(QLatin1Char('/'), -1));
    return names;
}

void click(VEClockMenuItem& item)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    item.mouseDown(&event);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void ClockTest::SetUp()
{
    installFakePlatform();
    setNow(at(12, 0, 30));
}

StripHost::StripHost(const VERect& frame, float itemX) : window(frame), item(nullptr)
{
    item.setParent(&window);
    item.setFrameOrigin(VEPoint{itemX, 0});
    window.show();
}
