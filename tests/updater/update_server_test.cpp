// The maker's server address: the "UpdateServerURL" preference when it is safe
// to use, the built-in address otherwise.
#include "services/VEUpdateServer.h"
#include "services/VEUserDefaults.h"
#include "tests/support/VETestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateServer, StoredAddressIsUsedOnlyWhenHttpsOrLoopbackHttp)
{
    VETestEnvironment::resetPreferences();
    EXPECT_EQ(VEUpdateServer::baseURL(), QUrl(VEUpdateServer::kDefaultBaseURL));
    EXPECT_EQ(VEUpdateServer::urlForPath(QStringLiteral("/versions.xml")).toString(),
              VEUpdateServer::kDefaultBaseURL + QStringLiteral("/versions.xml"));

    const struct {
        const char* stored;
        const char* feed; // "" for the built-in server
    } cases[] = {
        {"https://updates.example.org", "https://updates.example.org/versions.xml"},
        {"https://updates.example.org/", "https://updates.example.org/versions.xml"},
        {"https://example.org/mirror/velmora//", "https://example.org/mirror/velmora/versions.xml"},
        {"HTTPS://Example.org:8443", "https://example.org:8443/versions.xml"},
        {"http://127.0.0.1:8000", "http://127.0.0.1:8000/versions.xml"},
        {"http://127.9.9.9:1", "http://127.9.9.9:1/versions.xml"},
        {"http://localhost:8000", "http://localhost:8000/versions.xml"},
        {"http://[::1]:8000", "http://[::1]:8000/versions.xml"},
        {"http://[::ffff:127.0.0.1]:8000", "http://[::ffff:127.0.0.1]:8000/versions.xml"},
        {"  https://padded.example.org  ", "https://padded.example.org/versions.xml"},
        {"http://updates.example.org", ""},
        {"http://10.0.0.1", ""},
        {"http://128.0.0.1", ""},
        {"http://[::2]", ""},
        {"http://[::ffff:10.0.0.1]", ""},
        {"http://127.0.0.1.example.org", ""},
        {"http://localhost.example.org", ""},
        {"ftp://example.org", ""},
        {"file:///tmp", ""},
        {"https://", ""},
        {"https://user:secret@example.org", ""},
        {"https://example.org/?q=1", ""},
        {"javascript:alert(1)", ""},
        {"not a url", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        VEUserDefaults::standardUserDefaults().setObjectForKey(QString::fromUtf8(c.stored), VEUpdateServer::kServerURLKey);
        const QString expected = *c.feed ? QString::fromUtf8(c.feed)
                                         : VEUpdateServer::kDefaultBaseURL + QStringLiteral("/versions.xml");
        EXPECT_EQ(VEUpdateServer::urlForPath(QStringLiteral("/versions.xml")).toString(), expected);
    }

    // A value of another type is no address.
    VEUserDefaults::standardUserDefaults().setIntegerForKey(8000, VEUpdateServer::kServerURLKey);
    EXPECT_EQ(VEUpdateServer::baseURL(), QUrl(VEUpdateServer::kDefaultBaseURL));
    VEUserDefaults::standardUserDefaults().removeObjectForKey(VEUpdateServer::kServerURLKey);
}

} // namespace
