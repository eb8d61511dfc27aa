#pragma once

#include <QPixmap>
#include <QString>
#include <QtPlugin>

class QMenu;
class QWidget;

// The interface of a Velmora plugin.
//
// A plugin bundle is a folder "NAME.vlplug" holding the Qt plugin library
// "NAME.so". The library's root object (the class named by Q_PLUGIN_METADATA)
// implements this interface; Velmora loads the library with QPluginLoader and
// asks the root object, on the main thread only:
//
//   view             a widget to show in the strip instead of image and title,
//                    or none. Asked when the item is made and whenever the
//                    item's length is computed; the strip follows the widget's
//                    width. The host reparents it into the item.
//   image, title     the picture and the text of the item when it has no view
//                    (asked once, when the item is made).
//   menu             the menu popped up by a click on an item without view,
//                    asked at every click; none makes a click do nothing.
//   preferencesView  the plugin's settings pane in the preferences window, or
//                    none (the window then says the item has no settings).
//   preferencesName  the name of the item in the preferences window.
//   preferencesImage the icon beside that name, or none.
//
// The plugin keeps ownership of everything it returns. The host takes its view
// and its settings pane back out of its own widgets before it lets go of them,
// so one root object may be shown again by a later item of the same run. A
// loaded library stays loaded until the program ends.
class VEPluginInterface {
public:
    virtual ~VEPluginInterface() = default;

    virtual QWidget* view() = 0;
    virtual QPixmap image() = 0;
    virtual QString title() = 0;
    virtual QMenu* menu() = 0;
    virtual QWidget* preferencesView() = 0;
    virtual QString preferencesName() = 0;
    virtual QPixmap preferencesImage() = 0;
};

#define VEPluginInterface_iid "com.Corvane.Velmora.PluginInterface/1"
Q_DECLARE_INTERFACE(VEPluginInterface, VEPluginInterface_iid)
