// Menus opening on a real X server: the handlers run while the menu's window is
// not yet mapped, and the menu then appears on screen.
#include "platform/VEMenuEvents.h"
#include "platform/linux/VEX11.h"
#include "tests/support/VEXSession.h"

#include <QMenu>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The X map state of a widget's native window.
int mapState(const QWidget* widget)
{
    xcb_connection_t* c = VEX11::connection();
    const auto window = static_cast<xcb_window_t>(widget->winId());
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    return attributes ? attributes->map_state : -1;
}

} // namespace

TEST(VEMenuEventsOnX11, HandlersRunBeforeTheMenuIsMappedAndTheMenuAppears)
{
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    QObject item;
    int anyMenuState = -1;
    int thisMenuState = -1;
    VEMenuEvents::installMenuOpeningHandler(&item, [&](QObject*, QMenu* m) { anyMenuState = mapState(m); });
    VEMenuEvents::installMenuWillOpenHandler(&menu, &item, [&](QMenu* m) {
        thisMenuState = m->testAttribute(Qt::WA_WState_Created) ? mapState(m) : XCB_MAP_STATE_UNMAPPED;
    });

    menu.popup(QPoint(100, 100));
    EXPECT_EQ(anyMenuState, XCB_MAP_STATE_UNMAPPED);
    EXPECT_EQ(thisMenuState, XCB_MAP_STATE_UNMAPPED);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return mapState(&menu) == XCB_MAP_STATE_VIEWABLE; }));
    menu.hide();
    VEMenuEvents::removeMenuOpeningHandler(&item);
}
