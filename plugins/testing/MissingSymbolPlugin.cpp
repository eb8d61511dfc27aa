// A plugin whose library needs a function nothing defines: loading it must
// fail cleanly (no item, no crash).
#include "plugins/VEPluginInterface.h"

#include <QObject>

extern "C" int velmoraFunctionThatDoesNotExist();

class MissingSymbolPlugin final : public QObject, public VEPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VEPluginInterface_iid)
    Q_INTERFACES(VEPluginInterface)
public:
    QWidget* view() override { return nullptr; }
    QPixmap image() override { return {}; }
    QString title() override { return QString::number(velmoraFunctionThatDoesNotExist()); }
    QMenu* menu() override { return nullptr; }
    QWidget* preferencesView() override { return nullptr; }
    QString preferencesName() override { return QStringLiteral("Missing Symbol"); }
    QPixmap preferencesImage() override { return {}; }
};

#include "MissingSymbolPlugin.moc"
