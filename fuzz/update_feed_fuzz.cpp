// The update feed as the check reads it: any bytes from the network go through
// the property-list reader and the check's decisions without a crash, and an
// offer is only ever made for a version that is not current, with only web
// URLs to open.
#include "shell/VEUpdateCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(VEUpdateCheck::kMaxFeedBytes))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<VEPlistValue> feed = VEPlistValue::fromData(bytes);
    for (const std::optional<QString>& skipped : {std::optional<QString>(), std::optional<QString>(QStringLiteral("3.1"))}) {
        const auto entry = VEUpdateCheck::entryToOffer(feed, skipped);
        if (!entry)
            continue;
        const auto version = entry->find(QStringLiteral("Version"));
        if (version == entry->end() || !version->second.isString())
            std::abort();
        const QString text = version->second.toString();
        if (VEUpdateCheck::currentVersions().contains(text) || (skipped && *skipped == text))
            std::abort();
        const QList<QUrl> urls = VEUpdateCheck::urlsToOpen(*entry);
        if (urls.size() > 2)
            std::abort();
        for (const QUrl& url : urls) {
            const QString scheme = url.scheme().toLower();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                std::abort();
        }
    }
    return 0;
}
