// Velmora's controller in this process on a real X server, beside an xterm the
// user types in: the strip, its menus and its pop-ups never take the keyboard
// from the terminal; the windows made for typing take it and give it back.
// Under openbox and fluxbox.
#include "preferences/VEPreferencesController.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuView.h"
#include "tests/shell/velmora_itest_support.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QApplication>
#include <QMainWindow>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace velmora_itest;

namespace {

QSet<QWidget*> visibleTopLevels()
{
    QSet<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            windows.insert(widget);
    return windows;
}

// What a click on an item opened: a menu or pop-up, or a new window.
bool somethingOpened(const QSet<QWidget*>& before)
{
    return QApplication::activePopupWidget() || !(visibleTopLevels() - before).isEmpty();
}

void clickAt(const QWidget* item)
{
    const QPoint at = item->mapToGlobal(QPoint(item->width() / 2, item->height() / 2));
    VEXSession::current().run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                              " click 1");
}

struct Opening {
    bool opened = false;
    std::string focusWhileOpen;
};

// Clicks the item; once what it opens is up (its menu runs its own event loop),
// notes who has the keyboard and presses Escape; then waits until it is closed.
Opening clickThenEscape(const QWidget* item)
{
    VEXSession& x = VEXSession::current();
    const QSet<QWidget*> before = visibleTopLevels();
    Opening opening;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!somethingOpened(before))
            return;
        poll.stop();
        // A window made for typing has the keyboard once Qt says so.
        VEXSession::waitUntil([] { return QApplication::activePopupWidget() || QApplication::activeWindow(); }, 2);
        opening.focusWhileOpen = x.focusedWindow();
        opening.opened = true;
        x.run("xdotool key Escape");
    });
    poll.start();
    clickAt(item);
    VEXSession::waitUntil([&] { return opening.opened && !somethingOpened(before); }, 15);
    return opening;
}

// A window named for a failure message: its id, class, title and type.
std::string who(const std::string& window)
{
    if (window.empty())
        return "nobody";
    return window + " (" +
           VEXSession::current().output("xprop -id " + window + " WM_CLASS WM_NAME _NET_WM_WINDOW_TYPE 2>&1 | tr '\\n' ' '") +
           ")";
}

class VelmoraFocus : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(VelmoraFocus, NoItemTakesTheKeyboardFromTheFrontApplication)
{
    VEXSession& x = VEXSession::current();
    const std::string manager = GetParam();
    if (manager != "openbox") {
        ASSERT_TRUE(x.startWindowManager(manager));
    }
    VETestEnvironment::resetPreferences();
    registerBuiltInItemClasses();
    // Past the first run: no welcome panel.
    VEUserDefaults::standardUserDefaults().setIntegerForKey(3, QStringLiteral("FirstRun"));
    const std::string terminal = x.startFocusedTerminal("Typing Here");
    ASSERT_FALSE(terminal.empty());

    VEAppController controller;
    VEPreferencesController preferencesController(&controller);
    controller.setPreferencesController(&preferencesController);
    controller.prepareToStart();
    controller.startVelmora();
    VECustomWindow* strip = controller.controlStripWindow();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip->isVisible() && strip->windowHandle()->isExposed(); }));
    const std::string stripId = std::to_string(strip->winId());
    // A dock that says it takes no input.
    EXPECT_NE(property(stripId, "WM_HINTS").find("accepts input or input focus: False"), std::string::npos)
        << property(stripId, "WM_HINTS");
    EXPECT_EQ(x.focusedWindow(), terminal) << who(x.focusedWindow()) << "; the strip is " << stripId;

    int opened = 0;
    for (VEMenuItem* item : controller.menuView()->menuItems()) {
        const QString name = item->className();
        SCOPED_TRACE(name.toStdString());
        if (!item->isVisible() || name == QLatin1String("VESeparatorMenuItem"))
            continue;
        ASSERT_TRUE(x.focusWindow(terminal));
        if (name == QLatin1String("VEPreferencesMenuItem")) {
            // The preferences window is made for typing: it takes the keyboard and
            // gives it back when it closes.
            clickAt(item);
            VEPreferencesController* preferences = nullptr;
            ASSERT_TRUE(VEXSession::waitUntil([&] {
                preferences = controller.preferencesController();
                return preferences && preferences->window() && preferences->window()->isVisible() &&
                       x.focusedWindow() == std::to_string(preferences->window()->winId());
            })) << "the keyboard is with " << x.focusedWindow() << "; the preferences window "
                << (preferences && preferences->window()
                        ? std::to_string(preferences->window()->winId()) +
                              (preferences->window()->isVisible() ? " shown" : " hidden")
                        : std::string("none"));
            preferences->window()->close();
            EXPECT_TRUE(VEXSession::waitUntil([&] { return x.focusedWindow() == terminal; })) << who(x.focusedWindow());
            continue;
        }
        if (name == QLatin1String("VEHideToggleMenuItem")) {
            // A click that opens nothing: the terminal keeps the keyboard. (The
            // second click puts the mode back.)
            for (int click = 0; click < 2; ++click) {
                clickAt(item);
                EXPECT_FALSE(VEXSession::waitUntil([&] { return x.focusedWindow() != terminal; }, 1))
                    << who(x.focusedWindow());
            }
            continue;
        }
        const Opening opening = clickThenEscape(item);
        EXPECT_TRUE(opening.opened);
        opened += opening.opened ? 1 : 0;
        // Only the quick launcher's field is made for typing; menus and pop-ups
        // leave the keyboard where it was.
        if (name != QLatin1String("VESearchBarMenuItem")) {
            EXPECT_EQ(opening.focusWhileOpen, terminal) << who(opening.focusWhileOpen);
        }
        EXPECT_TRUE(VEXSession::waitUntil([&] { return x.focusedWindow() == terminal; })) << who(x.focusedWindow());
        // Closed by Escape: nothing of the item's is left on the screen.
        EXPECT_FALSE(QApplication::activePopupWidget());
    }
    // The switcher's menu, the launcher's field, the volume and the calendar.
    EXPECT_EQ(opened, 4);
    controller.applicationWillTerminate();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, VelmoraFocus, ::testing::Values("openbox", "fluxbox"));
