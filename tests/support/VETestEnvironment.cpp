#include "tests/support/VETestEnvironment.h"

#include "services/VEBundle.h"
#include "services/VEUserDefaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir>& preferencesDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

namespace VETestEnvironment {

QString preferencesFolder()
{
    if (!preferencesDir())
        preferencesDir() = std::make_unique<QTemporaryDir>();
    return preferencesDir()->path();
}

void resetPreferences()
{
    preferencesDir() = std::make_unique<QTemporaryDir>();
    VEUserDefaults::resetStandardUserDefaults(preferencesDir()->path());
}

void setUp()
{
    // No test reaches the maker's server: https goes to a proxy on a closed
    // loopback port, so an update check fails at once (feeds served on the
    // loopback by the tests themselves are fetched without a proxy). Programs
    // the tests start inherit this.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"})
        qputenv(name, "http://127.0.0.1:9");
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    VEBundle::setResourcePath(QStringLiteral(VELMORA_BUNDLE_DIR "/Resources"));
    resetPreferences();
}

} // namespace VETestEnvironment
