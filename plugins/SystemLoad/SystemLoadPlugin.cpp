// A sample plugin that supplies an image, a title and a menu: the system's
// load average, with the three averages and the uptime in its menu.
#include "plugins/VEPluginInterface.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

class SystemLoadPlugin final : public QObject, public VEPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VEPluginInterface_iid)
    Q_INTERFACES(VEPluginInterface)
public:
    // The plugin owns what it returns, so it deletes those objects here. The QPointers make this a
    // no-op for any object already deleted.
    ~SystemLoadPlugin() override
    {
        delete mMenu.data();
        delete mPrefsView.data();
    }

    QWidget* view() override { return nullptr; }

    // A 16-pixel icon of three bars standing on y = 15. Bar i starts at x = 2 + 4i and is 3 wide,
    // so the tallest bar, 11 high, covers x 6 to 8 and y 4 to 14.
    QPixmap image() override
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x3d, 0x8f, 0xd8));
        painter.setPen(Qt::NoPen);
        const int heights[3] = {6, 11, 8};
        for (int i = 0; i < 3; ++i)
            painter.drawRect(2 + i * 4, 15 - heights[i], 3, heights[i]);
        return pixmap;
    }

    // The one-minute average with two decimals; an unreadable file gives "0.00".
    QString title() override { return QString::number(loads().value(0), 'f', 2); }

    QMenu* menu() override
    {
        // One menu serves every click: it is cleared and refilled, so each click shows the values
        // of that moment.
        if (!mMenu)
            mMenu = new QMenu;
        mMenu->clear();
        const QList<double> l = loads();
        const char* labels[3] = {"1 minute", "5 minutes", "15 minutes"};
        for (int i = 0; i < 3; ++i)
            mMenu->addAction(QStringLiteral("%1: %2").arg(QLatin1String(labels[i])).arg(l.value(i), 0, 'f', 2))
                ->setEnabled(false);
        return mMenu.data();
    }

    QWidget* preferencesView() override
    {
        // Built on the first request and handed back on every later one.
        if (!mPrefsView) {
            mPrefsView = new QWidget;
            auto* layout = new QVBoxLayout(mPrefsView);
            auto* text = new QLabel(QStringLiteral("Shows the load average of the last minute; click it for the "
                                                   "averages of 5 and 15 minutes."));
            text->setWordWrap(true);
            layout->addWidget(text);
            layout->addStretch(1);
        }
        return mPrefsView.data();
    }

    QString preferencesName() override { return QStringLiteral("System Load"); }
    // The same bar icon the item shows.
    QPixmap preferencesImage() override { return image(); }

private:
    // Up to the first three space-separated fields of /proc/loadavg. The list is empty when the
    // file cannot be read, and value(i) then gives 0.
    static QList<double> loads()
    {
        QFile file(QStringLiteral("/proc/loadavg"));
        QList<double> values;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& part : file.readAll().split(' ').mid(0, 3))
                values.append(part.toDouble());
        return values;
    }

    QPointer<QMenu> mMenu;
    QPointer<QWidget> mPrefsView;
};

#include "SystemLoadPlugin.moc"
