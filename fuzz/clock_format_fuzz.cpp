// The clock's format strings (the user types them in the clock's settings):
// any text formats a few instants in a few time zones.
#include "clock/VECalendarFormat.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QDateTime instants[] = {
        QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2024, 2, 29), QTime(12, 0, 30), QTimeZone(QByteArrayLiteral("Australia/Lord_Howe"))),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone(-12 * 3600)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), QTimeZone(14 * 3600)),
        QDateTime(),
    };
    for (const QDateTime& instant : instants)
        (void)VECalendarFormat::format(format, instant);
    return 0;
}
