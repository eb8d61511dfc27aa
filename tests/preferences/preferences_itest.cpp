// The preferences window on a real X server with openbox: the program opens it
// on a second start and after the welcome panel of a first run, installs a
// plugin handed to a second start and relaunches when it is installed again;
// and, in this process, rows dragged with the pointer reorder the strip, the
// display-mode buttons switch the strip, and the login box writes the
// autostart entry.
#include "preferences/VEGeneralPane.h"
#include "preferences/VEMenuItemsPane.h"
#include "preferences/VEPreferencesController.h"
#include "services/VELoginItems.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "shell/VESingleInstance.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuView.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QGuiApplication>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

const std::string kVelmora = VELMORA_BUNDLE_DIR "/Velmora";
const QString kSystemLoad = QStringLiteral(VELMORA_BINARY_DIR "/PlugIns/SystemLoad.vlplug");

std::string trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// A private home for the program: settings, data (plugins), runtime folder
// and autostart folder.
struct Home : VEPrivateHome {
    Home() : VEPrivateHome(Variable::ConfigHome | Variable::DataHome | Variable::RuntimeDir) {}
    // The plugin paths of the stored item list, read by python3's plistlib.
    std::string storedPluginPaths() const
    {
        return trim(VEXSession::current().output(
            "python3 -c 'import plistlib,sys; print(\",\".join(e.get(\"PluginPath\",\"\") for e in "
            "plistlib.load(open(sys.argv[1],\"rb\")).get(\"MenuItems\",[]) if \"PluginPath\" in e))' '" +
            settingsPath().toStdString() + "' 2>/dev/null"));
    }
    // The process holding the one-copy lock.
    pid_t runningCopy() const
    {
        QFile lock(VESingleInstance(runtime()).lockPath());
        if (!lock.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<pid_t>(lock.readLine().trimmed().toLongLong());
    }
};

std::string windowNamed(const std::string& name, double seconds = 10)
{
    return VEXSession::current().waitForVisibleWindowNamed("^" + name + "$", seconds);
}

void screenshot(const std::string& name)
{
    const std::string folder = VELMORA_BINARY_DIR "/screenshots";
    VEXSession::current().run("mkdir -p " + folder + " && import -window root " + folder + "/" + name +
                              ".png >/dev/null 2>&1");
}

bool processGone(pid_t pid, double seconds = 10)
{
    return VEXSession::waitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid || ::kill(pid, 0) != 0; },
                                 seconds);
}

// A point on a check box's or radio button's box, at its left end.
QPoint centreOf(QWidget* widget)
{
    return widget->mapToGlobal(QPoint(8, widget->height() / 2));
}

void click(const QPoint& at)
{
    VEXSession::current().run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                              " click 1");
}

} // namespace

TEST(PreferencesProgram, SecondStartOpensThePreferencesWindow)
{
    Home home;
    home.writeSettings("{\"FirstRun\": 3}");
    VEXSession& x = VEXSession::current();
    const pid_t first = x.startClient({kVelmora});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return home.runningCopy() == first; }, 10));
    EXPECT_TRUE(windowNamed("Velmora Preferences", 1).empty());
    x.startClient({kVelmora});
    EXPECT_FALSE(windowNamed("Velmora Preferences").empty());
    screenshot("preferences-menu-items");
    VEXSession::stopProcess(first);
}

TEST(PreferencesProgram, FirstRunShowsTheWelcomePanelThenThePreferencesAndSetsTheLoginItem)
{
    Home home;
    VEXSession& x = VEXSession::current();
    const pid_t pid = x.startClient({kVelmora});
    const std::string welcome = windowNamed("Welcome to Velmora");
    ASSERT_FALSE(welcome.empty());
    screenshot("welcome-panel");
    EXPECT_TRUE(windowNamed("Velmora Preferences", 0.5).empty());
    // The login item is written before the panel shows.
    const auto items = VELoginItems::autoLaunchedApplications();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().path, QStringLiteral(VELMORA_BUNDLE_DIR));
    x.run("xdotool windowactivate --sync " + welcome + " key Return");
    EXPECT_FALSE(windowNamed("Velmora Preferences").empty());
    VEXSession::stopProcess(pid);
}

// At twice the scale on a 1280 x 800 screen, the welcome panel and then the
// preferences window open inside the screen, title bar and frame included
// (the frame as the window manager reports it), with the program's logo as
// their icon; the fixed-size welcome panel cannot be maximised.
TEST(PreferencesProgram, AtTwiceTheScaleTheWindowsLieInsideTheScreen)
{
    Home home;
    VEXSession& x = VEXSession::current();
    const pid_t pid = x.startClient({"env", "QT_SCALE_FACTOR=2", kVelmora});
    ASSERT_GT(pid, 0);
    // The frame of a window: its client area widened by _NET_FRAME_EXTENTS
    // (left, right, top, bottom), once the window manager has set them.
    auto frameOf = [&x](const std::string& window) {
        QRect frame;
        VEXSession::waitUntil([&] {
            const QString extents = QString::fromStdString(
                trim(x.output("xprop -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null")));
            const QStringList parts = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
            const QString info = QString::fromStdString(x.output("xwininfo -id " + window + " 2>/dev/null"));
            auto value = [&info](const char* label) {
                const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
                return re.match(info).captured(1).toInt();
            };
            if (parts.size() != 4 || !info.contains(QStringLiteral("IsViewable")))
                return false;
            frame = QRect(value("Absolute upper-left X") - parts[0].trimmed().toInt(),
                          value("Absolute upper-left Y") - parts[2].trimmed().toInt(),
                          value("Width") + parts[0].trimmed().toInt() + parts[1].trimmed().toInt(),
                          value("Height") + parts[2].trimmed().toInt() + parts[3].trimmed().toInt());
            return true;
        });
        return frame;
    };
    const QRect screen(0, 0, 1280, 800);
    // The icon's first two numbers: its width and height (the logo's 256).
    auto hasIcon = [&x](const std::string& window) {
        return x.output("xprop -id " + window + " -len 16 -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null")
                   .find("= 256, 256") != std::string::npos;
    };

    const std::string welcome = windowNamed("Welcome to Velmora");
    ASSERT_FALSE(welcome.empty());
    QRect frame = frameOf(welcome);
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    EXPECT_TRUE(hasIcon(welcome));
    EXPECT_EQ(x.output("xprop -id " + welcome + " _NET_WM_ALLOWED_ACTIONS").find("MAXIMIZE"), std::string::npos);
    screenshot("welcome-panel-scale-2");
    x.run("xdotool windowactivate --sync " + welcome + " key Return");

    const std::string preferences = windowNamed("Velmora Preferences");
    ASSERT_FALSE(preferences.empty());
    // Placed, it comes to rest inside the screen.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return screen.contains(frameOf(preferences)); }))
        << frameOf(preferences).x() << "," << frameOf(preferences).y() << " " << frameOf(preferences).width()
        << "x" << frameOf(preferences).height();
    EXPECT_TRUE(hasIcon(preferences));
    screenshot("preferences-scale-2");
    VEXSession::stopProcess(pid);
}

TEST(PreferencesProgram, PluginHandedToASecondStartIsInstalledAndReinstallingRelaunches)
{
    Home home;
    home.writeSettings("{\"FirstRun\": 3}");
    VEXSession& x = VEXSession::current();
    const pid_t first = x.startClient({kVelmora});
    ASSERT_TRUE(VEXSession::waitUntil([&] { return home.runningCopy() == first; }, 10));

    const QString download = home.path() + QStringLiteral("/Downloads/SystemLoad.vlplug");
    QDir().mkpath(home.path() + QStringLiteral("/Downloads"));
    x.run("cp -r '" + kSystemLoad.toStdString() + "' '" + download.toStdString() + "'");
    x.startClient({kVelmora, download.toStdString()});
    std::string alert = windowNamed("Velmora");
    ASSERT_FALSE(alert.empty());
    x.run("xdotool windowactivate --sync " + alert + " key Return");
    const QString installed = home.path() + QStringLiteral("/data/Velmora/PlugIns/SystemLoad.vlplug");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return QFileInfo::exists(installed + QStringLiteral("/SystemLoad.so")); }));
    EXPECT_FALSE(QFileInfo::exists(download));

    // Again: the new copy replaces the installed one, and the program relaunches
    // as a new process after saving the strip with the plugin item.
    x.run("cp -r '" + kSystemLoad.toStdString() + "' '" + download.toStdString() + "'");
    x.startClient({kVelmora, download.toStdString()});
    alert = windowNamed("Velmora");
    ASSERT_FALSE(alert.empty());
    x.run("xdotool windowactivate --sync " + alert + " key Return");
    alert = windowNamed("Velmora");
    ASSERT_FALSE(alert.empty());
    x.run("xdotool windowactivate --sync " + alert + " key Return");
    EXPECT_TRUE(processGone(first));
    pid_t second = 0;
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        second = home.runningCopy();
        return second > 0 && second != first && ::kill(second, 0) == 0;
    }, 15));
    EXPECT_EQ(home.storedPluginPaths(), installed.toStdString());
    if (second > 0 && second != first) {
        ::kill(second, SIGTERM);
        processGone(second);
    }
}

class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VETestEnvironment::resetPreferences();
        registerBuiltInItemClasses();
        VEUserDefaults::standardUserDefaults().setIntegerForKey(3, QStringLiteral("FirstRun"));
        mController = std::make_unique<VEAppController>();
        mController->prepareToStart();
        mController->startVelmora();
        mPrefs = std::make_unique<VEPreferencesController>(mController.get());
        mController->setPreferencesController(mPrefs.get());
        mPrefs->showPrefs();
        ASSERT_TRUE(VEXSession::waitUntil([this] { return mPrefs->window()->isVisible(); }));
        VEXSession::current().run("xdotool windowactivate --sync " + std::to_string(mPrefs->window()->winId()));
        ASSERT_TRUE(VEXSession::waitUntil([this] { return mPrefs->window()->isActiveWindow(); }));
        VEXSession::syncWithServer();
    }
    void TearDown() override
    {
        mPrefs.reset();
        mController.reset();
    }
    VEMenuItemsPane* items() const { return mPrefs->itemsPane(); }
    VEGeneralPane* general() const { return mPrefs->generalPane(); }
    std::unique_ptr<VEAppController> mController;
    std::unique_ptr<VEPreferencesController> mPrefs;
};

TEST_F(PreferencesWindowTest, DraggingARowWithThePointerMovesTheItemInTheStrip)
{
    QTableView* table = items()->itemsTable();
    const QList<VEMenuItem*> before = mController->menuItems();
    ASSERT_GE(before.size(), 5);
    auto rowCentre = [table](int row) {
        const QRect r = table->visualRect(table->model()->index(row, 0));
        return table->viewport()->mapToGlobal(r.center());
    };
    const QPoint from = rowCentre(0);
    // Just above the middle of row 3: the drop falls between rows 2 and 3.
    const QRect target = table->visualRect(table->model()->index(3, 0));
    const QPoint to = table->viewport()->mapToGlobal(QPoint(target.center().x(), target.top() + 3));
    // One pointer script in the background: the drag runs its own event loop
    // here meanwhile.
    std::string script = "xdotool mousemove " + std::to_string(from.x()) + " " + std::to_string(from.y()) +
                         " mousedown 1";
    for (int step = 1; step <= 8; ++step) {
        const QPoint p = from + (to - from) * step / 8;
        script += " sleep 0.15 mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y());
    }
    // A last small move inside the target row, so that the drag has seen the
    // pointer at rest there.
    script += " sleep 0.3 mousemove_relative 1 0 sleep 0.3 mouseup 1";
    VEXSession::current().run("sh -c '" + script + "' >/dev/null 2>&1 &");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return mController->menuItems().value(2) == before[0]; }, 5));
    EXPECT_EQ(mController->menuView()->menuItems(), mController->menuItems());
    EXPECT_EQ(mController->menuItems().size(), before.size());
    EXPECT_EQ(items()->selectedRow(), 2);
}

TEST_F(PreferencesWindowTest, GeneralPaneSwitchesTheDisplayModeAndTheLoginItem)
{
    const VEPrivateHome config(VEPrivateHome::Variable::ConfigHome);
    general()->loginItem().setBundlePath(QStringLiteral(VELMORA_BUNDLE_DIR));
    mPrefs->toolbarItemSelected(mPrefs->toolbarItem(QStringLiteral("General")));
    ASSERT_TRUE(VEXSession::waitUntil([this] { return mPrefs->generalView()->isVisible(); }));
    VEXSession::syncWithServer();
    screenshot("preferences-general");

    ASSERT_TRUE(mController->showsAsControlStrip());
    click(centreOf(general()->displayOptionsMatrix()->button(0)));
    EXPECT_TRUE(VEXSession::waitUntil([this] { return mController->statusItem() != nullptr; }));
    EXPECT_FALSE(mController->showsAsControlStrip());
    EXPECT_FALSE(general()->autoCollapseCheckBox()->isEnabled());
    click(centreOf(general()->displayOptionsMatrix()->button(1)));
    EXPECT_TRUE(VEXSession::waitUntil([this] { return mController->showsAsControlStrip(); }));

    const QString file = VELoginItems::autostartFolder();
    click(centreOf(general()->autoLaunchCheckBox()));
    EXPECT_TRUE(VEXSession::waitUntil([] { return VELoginItems::containsPath(QStringLiteral(VELMORA_BUNDLE_DIR)); }));
    EXPECT_EQ(QDir(file).entryList(QDir::Files).size(), 1);
    click(centreOf(general()->autoLaunchCheckBox()));
    EXPECT_TRUE(VEXSession::waitUntil([] { return !VELoginItems::containsPath(QStringLiteral(VELMORA_BUNDLE_DIR)); }));
    EXPECT_EQ(QDir(file).entryList(QDir::Files).size(), 0);
}

TEST_F(PreferencesWindowTest, OnASmallScreenTheWindowOpensAndGrowsInsideTheFreeArea)
{
    // A window built on a small screen.
    mController->setPreferencesController(nullptr);
    mPrefs.reset();
    VEXSession& x = VEXSession::current();
    ASSERT_TRUE(x.setMonitors({{0, 0, 1024, 600}}));
    ASSERT_TRUE(VEXSession::waitUntil(
        [] { return QGuiApplication::primaryScreen()->geometry().size() == QSize(1024, 600); }));
    mPrefs = std::make_unique<VEPreferencesController>(mController.get());
    mController->setPreferencesController(mPrefs.get());
    mPrefs->showPrefs();
    QMainWindow* window = mPrefs->window();
    ASSERT_TRUE(VEXSession::waitUntil([window] { return window->isVisible(); }));
    // The frame as Qt knows it once the window manager has framed the window.
    VEXSession::waitUntil([window] { return window->frameGeometry().size() != window->size(); }, 2);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto where = [window] {
        const QRect f = window->frameGeometry();
        return std::to_string(f.x()) + "," + std::to_string(f.y()) + " " + std::to_string(f.width()) + "x" +
               std::to_string(f.height());
    };
    // Placed by the window manager, it comes to rest within the work area.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return area.contains(window->frameGeometry()); })) << where();
    screenshot("preferences-small-screen");

    // A list menu's taller settings pane grows the window; it moves up to stay
    // on screen.
    const int height = window->height();
    items()->addMenuItem();
    items()->addItemTypeMatrix()->button(0)->setChecked(true);
    items()->addPanelOK();
    ASSERT_EQ(mController->menuItems().back()->className(), QStringLiteral("VEListMenuItem"));
    EXPECT_TRUE(VEXSession::waitUntil([window, height] { return window->height() > height; }));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return area.contains(window->frameGeometry()); })) << where();
    screenshot("preferences-small-screen-clock");
}

// A window destroyed from outside (a window-closing tool) opens again, as one
// closed with its title bar's button does.
TEST_F(PreferencesWindowTest, AWindowDestroyedFromOutsideOpensAgain)
{
    VEXSession& x = VEXSession::current();
    x.run("xdotool windowclose " + std::to_string(mPrefs->window()->winId()));
    ASSERT_TRUE(VEXSession::waitUntil([&] { return x.visibleWindows("--name '^Velmora Preferences$'").empty(); }));
    VEXSession::syncWithServer();
    mPrefs->showPrefs();
    EXPECT_FALSE(x.waitForVisibleWindowNamed("^Velmora Preferences$").empty());
}
