// The desktop's recently-used bookmark file: any bytes read as one. Whatever
// is read gives at most the asked number of entries, absolute paths only, each once.
#include "launcher/VERecentItems.h"

#include <QByteArray>
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    constexpr int kLimit = 5;
    // Every registered application resolves to a path made from its name, so
    // that the application list is exercised without the desktop's entries.
    const auto resolver = [](const QString& name, const QString&) {
        return name.isEmpty() ? QString() : QStringLiteral("/apps/") + name;
    };
    const auto lists = VERecentItems::readRecentItemsFromData(bytes, kLimit, resolver);
    if (!lists)
        return 0;
    for (const QStringList* list : {&lists->apps, &lists->docs}) {
        if (list->size() > kLimit)
            std::abort();
        if (QSet<QString>(list->begin(), list->end()).size() != list->size())
            std::abort();
        for (const QString& path : *list)
            if (!path.startsWith(QLatin1Char('/')))
                std::abort();
    }
    return 0;
}
