#include "platform/linux/VELinuxSessionBus.h"

#include <QMetaObject>
#include <QPointer>

// GIO's headers use a word Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

struct Watch {
    QPointer<VELinuxSessionBus> owner;
};

} // namespace

VELinuxSessionBus::VELinuxSessionBus(QObject* parent) : QObject(parent) {}

VELinuxSessionBus::~VELinuxSessionBus()
{
    auto* connection = static_cast<GDBusConnection*>(mConnection);
    if (!connection)
        return;
    if (mHandler)
        g_signal_handler_disconnect(connection, mHandler);
    g_object_unref(connection);
}

bool VELinuxSessionBus::watch()
{
    if (mConnection)
        return true;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!connection)
        return false;
    // The shared connection: whoever else in the process uses the session bus
    // (GSettings through dconf, file-manager calls) uses this one.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    mConnection = connection;
    auto* watch = new Watch{this};
    mHandler = g_signal_connect_data(
        connection, "closed",
        G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
            // GIO may call this on a thread of its own.
            const QPointer<VELinuxSessionBus> owner = static_cast<Watch*>(data)->owner;
            if (owner)
                QMetaObject::invokeMethod(owner.data(), [owner] {
                    if (owner)
                        emit owner->closed();
                }, Qt::QueuedConnection);
        }),
        watch, +[](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags(0));
    if (g_dbus_connection_is_closed(connection))
        QMetaObject::invokeMethod(this, [this] { emit closed(); }, Qt::QueuedConnection);
    return true;
}
