#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

class QMenu;

// Menus of the program about to open.
//
// Any menu: an installer (an item) registers one handler; it runs on the main
// thread for every menu of the program (submenus and context menus included)
// that is about to be shown, each time, before it appears, with the installer
// as its argument. The menu then opens normally: a handler cannot stop it. The
// handler is removed by removeMenuOpeningHandler or when its installer is
// destroyed; an installer holds at most one (installing again replaces it).
// Handlers run in the order they were installed.
//
// One menu: installMenuWillOpenHandler runs a handler every time that menu is
// about to be shown, before it appears (and before the handlers for any menu),
// told which menu opens; it goes away with the menu or the context object.
namespace VEMenuEvents {

using Handler = std::function<void(QObject* installer, QMenu* menu)>;
using MenuHandler = std::function<void(QMenu* menu)>;

void installMenuOpeningHandler(QObject* installer, Handler handler);
void removeMenuOpeningHandler(QObject* installer);
bool hasMenuOpeningHandler(QObject* installer);

// Returns the connection, which disconnects the handler; an invalid connection
// when the menu, the context or the handler is missing.
QMetaObject::Connection installMenuWillOpenHandler(QMenu* menu, QObject* context, MenuHandler handler);

} // namespace VEMenuEvents
