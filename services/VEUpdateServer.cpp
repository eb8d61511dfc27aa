/*
 * Derives the update server's base URL and the update-check switch from the standard user
 * defaults, reading them afresh on each call. A stored URL is trimmed and parsed strictly. It
 * falls back to the default unless isAcceptableBaseURL passes it, and that test allows http only
 * for hosts that isLoopbackURL recognises from the host text with inet_pton.
 */
#include "services/VEUpdateServer.h"

#include "services/VEUserDefaults.h"

#include <arpa/inet.h>
#include <cstring>

namespace VEUpdateServer {

bool isLoopbackURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // An address literal on the loopback: 127.0.0.0/8, ::1, or an IPv4 loopback
    // address written as IPv6 (::ffff:127.x.y.z). Read by hand: the network
    // library is no part of the program.
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(v6.s6_addr, kLoopback, 16) == 0 ||
           (std::memcmp(v6.s6_addr, kMappedPrefix, 12) == 0 && v6.s6_addr[12] == 127);
}

bool isAcceptableBaseURL(const QUrl& url)
{
    // urlForPath changes only the path, so credentials, a query or a fragment in the base would be
    // carried into every URL it builds.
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
    // A missing or non-boolean value reads as on, and only a stored false turns checks off.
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
    // Trailing slashes are dropped and exactly one slash is put before the path: the base path
    // "/feed/" with "versions.xml" gives "/feed/versions.xml".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
    return url;
}

} // namespace VEUpdateServer
