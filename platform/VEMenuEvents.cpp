#include "platform/VEMenuEvents.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <vector>

namespace {

// Sees every Show event of the application; a menu's Show arrives before its
// window is mapped, so the handlers run before the menu appears.
class MenuOpeningFilter final : public QObject {
public:
    struct Entry {
        QPointer<QObject> installer;
        VEMenuEvents::Handler handler;
        quint64 serial;
        QMetaObject::Connection destroyed;
    };

    // The filter of the running application (made with it, gone with it); null
    // while there is no application.
    static MenuOpeningFilter* shared()
    {
        static QPointer<MenuOpeningFilter> filter;
        if (!filter && QCoreApplication::instance()) {
            filter = new MenuOpeningFilter;
            filter->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(filter);
        }
        return filter.data();
    }

    void install(QObject* installer, VEMenuEvents::Handler handler)
    {
        remove(installer);
        QMetaObject::Connection destroyed =
            QObject::connect(installer, &QObject::destroyed, this, [this, installer] { remove(installer); });
        mEntries.push_back({installer, std::move(handler), ++mSerial, destroyed});
    }

    void remove(QObject* installer)
    {
        std::erase_if(mEntries, [installer](const Entry& e) {
            const bool gone = e.installer.isNull() || e.installer.data() == installer;
            if (gone)
                QObject::disconnect(e.destroyed);
            return gone;
        });
    }

    bool has(QObject* installer) const
    {
        for (const auto& e : mEntries)
            if (e.installer.data() == installer)
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                // Handlers may remove themselves or others while running.
                const std::vector<Entry> entries = mEntries;
                for (const auto& e : entries) {
                    if (e.installer.isNull() || !stillInstalled(e.serial))
                        continue;
                    e.handler(e.installer.data(), menu);
                }
            }
        }
        return false; // never consumed: the menu opens normally
    }

private:
    bool stillInstalled(quint64 serial) const
    {
        for (const auto& e : mEntries)
            if (e.serial == serial)
                return true;
        return false;
    }

    std::vector<Entry> mEntries;
    quint64 mSerial = 0;
};

} // namespace

namespace VEMenuEvents {

void installMenuOpeningHandler(QObject* installer, Handler handler)
{
    MenuOpeningFilter* filter = MenuOpeningFilter::shared();
    if (!installer || !handler || !filter)
        return;
    filter->install(installer, std::move(handler));
}

void removeMenuOpeningHandler(QObject* installer)
{
    if (MenuOpeningFilter* filter = MenuOpeningFilter::shared())
        filter->remove(installer);
}

bool hasMenuOpeningHandler(QObject* installer)
{
    const MenuOpeningFilter* filter = MenuOpeningFilter::shared();
    return filter && filter->has(installer);
}

QMetaObject::Connection installMenuWillOpenHandler(QMenu* menu, QObject* context, MenuHandler handler)
{
    if (!menu || !context || !handler)
        return {};
    // aboutToShow is emitted before the menu is laid out and shown, every time.
    return QObject::connect(menu, &QMenu::aboutToShow, context,
                            [menu, handler = std::move(handler)] { handler(menu); });
}

} // namespace VEMenuEvents
