// A sample plugin that supplies a view of its own: a small meter of the
// system's one-minute load average, redrawn every two seconds.
#include "plugins/VEPluginInterface.h"

#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The meter itself: 40 by 22 pixels, with no background of its own, repainted by a timer.
class LoadMeterView final : public QWidget {
public:
    LoadMeterView()
    {
        resize(40, 22);
        setAttribute(Qt::WA_TranslucentBackground);
        mTimer.setInterval(2000);
        // Each tick only schedules a repaint, and paintEvent reads the load afresh, so the file is
        // read every 2000 ms.
        QObject::connect(&mTimer, &QTimer::timeout, this, [this] { update(); });
        mTimer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        double load = 0;
        QFile file(QStringLiteral("/proc/loadavg"));
        if (file.open(QIODevice::ReadOnly))
            load = file.readAll().split(' ').value(0).toDouble();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half-pixel offsets put the one-pixel outline on pixel centres.
        const QRectF frame(2.5, 6.5, width() - 5, 9);
        painter.setPen(QColor(0x4a, 0x51, 0x5b));
        painter.setBrush(QColor(0xf4, 0xf5, 0xf7));
        painter.drawRoundedRect(frame, 2, 2);
        // A load of 4 or more fills the bar. On the 40-pixel view the inner width is 40 - 5 - 3 =
        // 32, so a load of 1.0 draws 8 pixels, and from a load of 3.0 on the bar turns red.
        const double fraction = std::min(load / 4.0, 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fraction < 0.75 ? QColor(0x2f, 0x9e, 0x1f) : QColor(0xc6, 0x2b, 0x1a));
        painter.drawRoundedRect(QRectF(frame.x() + 1.5, frame.y() + 1.5, (frame.width() - 3) * fraction, 6), 1, 1);
    }

private:
    QTimer mTimer;
};

} // namespace

class LoadMeterPlugin final : public QObject, public VEPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VEPluginInterface_iid)
    Q_INTERFACES(VEPluginInterface)
public:
    // The plugin owns its view. If something else deleted it, the QPointer is null and the delete
    // does nothing.
    ~LoadMeterPlugin() override { delete mView.data(); }

    QWidget* view() override
    {
        // Made once and returned on every later call, since the host asks again whenever it
        // computes the item's length.
        if (!mView)
            mView = new LoadMeterView;
        return mView.data();
    }
    QPixmap image() override { return {}; }
    QString title() override { return {}; }
    QMenu* menu() override { return nullptr; }
    QWidget* preferencesView() override { return nullptr; }
    QString preferencesName() override { return QStringLiteral("Load Meter"); }
    QPixmap preferencesImage() override { return {}; }

private:
    QPointer<QWidget> mView;
};

#include "LoadMeterPlugin.moc"
