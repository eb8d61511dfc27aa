// A plugin bundle's description as Velmora reads it before it loads anything:
// any bytes as the bundle's library go through Qt's reader of plugin metadata
// and the bundle's checks without a crash, and nothing of the library runs. A
// bundle found fit to load has a library that lies inside it.
#include "plugins/VEPluginInterface.h"
#include "services/VEPluginBundles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    static QTemporaryDir* folder = [] {
        qInstallMessageHandler(quiet);
        auto* made = new QTemporaryDir;
        QDir().mkpath(made->filePath(QStringLiteral("Fuzz.vlplug")));
        return made;
    }();
    const QString bundle = folder->filePath(QStringLiteral("Fuzz.vlplug"));
    QFile library(bundle + QStringLiteral("/Fuzz.so"));
    if (!library.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (library.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    library.close();

    const VEPluginBundles::BundleDescription description =
        VEPluginBundles::describeBundle(bundle, QStringLiteral(VEPluginInterface_iid));
    if (description.problem.isEmpty()) {
        const QString resolved = QFileInfo(description.library).canonicalFilePath();
        if (!resolved.startsWith(QFileInfo(bundle).canonicalFilePath() + QLatin1Char('/')))
            std::abort();
    } else if (!description.problem.startsWith(QLatin1String("its library"))) {
        std::abort(); // the library is there: only it can be at fault
    }
    return 0;
}
