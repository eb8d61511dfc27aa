#include "platform/linux/VELinuxSessionBus.h"

#include <QDBusConnection>

namespace {

// What the bus library reports on a connection of its own when the bus has
// gone: a signal from the connection itself, never from the bus.
const QString kLocalPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString kLocalInterface = QStringLiteral("org.freedesktop.DBus.Local");
const QString kDisconnected = QStringLiteral("Disconnected");

} // namespace

VELinuxSessionBus::VELinuxSessionBus(QObject* parent) : QObject(parent) {}

VELinuxSessionBus::~VELinuxSessionBus()
{
    if (mWatching)
        QDBusConnection::sessionBus().disconnect(QString(), kLocalPath, kLocalInterface, kDisconnected, this,
                                                 SLOT(_busDisconnected()));
}

bool VELinuxSessionBus::watch()
{
    if (mWatching)
        return true;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    // Qt's own connection (which its platform integration opens anyway): the
    // bus going away comes as a signal on the main thread, and Qt never ends
    // the process for it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    mWatching = bus.connect(QString(), kLocalPath, kLocalInterface, kDisconnected, this, SLOT(_busDisconnected()));
    return mWatching;
}

void VELinuxSessionBus::_busDisconnected()
{
    if (mClosed)
        return;
    mClosed = true;
    emit closed();
}
