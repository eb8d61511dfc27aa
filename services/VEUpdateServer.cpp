#include "services/VEUpdateServer.h"

#include "services/VEUserDefaults.h"

#include <QHostAddress>

namespace VEUpdateServer {

bool isLoopbackURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAcceptableBaseURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackURL(url));
}

QUrl baseURL()
{
    if (const auto stored = VEUserDefaults::standardUserDefaults().stringForKey(kServerURLKey)) {
        const QUrl url(stored->trimmed(), QUrl::StrictMode);
        if (isAcceptableBaseURL(url))
            return url;
    }
    return QUrl(kDefaultBaseURL);
}

bool checksForUpdates()
{
    const VEPlistValue stored = VEUserDefaults::standardUserDefaults().objectForKey(kCheckForUpdatesKey);
    return !stored.isBoolean() || stored.toBool();
}

void setChecksForUpdates(bool checks)
{
    VEUserDefaults::standardUserDefaults().setBoolForKey(checks, kCheckForUpdatesKey);
}

QUrl urlForPath(const QString& path)
{
    QUrl url = baseURL();
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
    return url;
}

} // namespace VEUpdateServer
