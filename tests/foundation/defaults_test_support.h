#pragma once

// Shared by the preferences-store tests and their writer helper program.

#include "services/VEPropertyList.h"

// The payload the writer stores with version n: large enough that a save takes
// a while, and different for every version.
inline VEPlistValue writerPayloadForVersion(qint64 n)
{
    VEPlistArray items;
    for (int i = 0; i < 1500; ++i)
        items.emplace_back(QStringLiteral("item %1 of version %2 — ünïcode").arg(i).arg(n));
    return VEPlistValue(std::move(items));
}
