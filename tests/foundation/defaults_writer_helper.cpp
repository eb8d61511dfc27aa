// Saves the preferences again and again until it is killed: the writer of the
// preferences-store crash test.
//
// Usage: foundation_defaults_writer FOLDER
// Each round stores "Version" = n and a payload derived from n, synchronizes,
// and then prints n on its own line. It starts from the version on disk plus
// one, so that rounds over several runs keep counting up.
#include "services/VEUserDefaults.h"
#include "tests/foundation/defaults_test_support.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    VEUserDefaults defaults(QString::fromLocal8Bit(argv[1]));
    for (qint64 n = defaults.integerForKey(QStringLiteral("Version")) + 1;; ++n) {
        defaults.setObjectForKey(writerPayloadForVersion(n), QStringLiteral("Payload"));
        defaults.setIntegerForKey(n, QStringLiteral("Version"));
        if (!defaults.synchronize())
            return 1;
        std::printf("%lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}
