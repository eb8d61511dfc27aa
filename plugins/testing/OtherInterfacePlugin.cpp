// A Qt plugin of another program's interface: its metadata alone tells that
// it is no Velmora plugin, so it must make no item and is never loaded.
#include <QObject>

class OtherInterfacePlugin final : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.OtherProgram.Plugin/2")
};

#include "OtherInterfacePlugin.moc"
