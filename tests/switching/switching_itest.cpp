// The switcher, its desktop cover and the hide toggle against real X clients
// under Xvfb with openbox.
#include "clock/VEClockMenuItem.h"
#include "platform/VEFrontProcessService.h"
#include "platform/VEWindowSystem.h"
#include "platform/linux/VELinuxApplicationTable.h"
#include "platform/linux/VEX11.h"
#include "services/VEColorArchive.h"
#include "services/VENotificationCenter.h"
#include "services/VEDesktop.h"
#include "strip/VECustomWindow.h"
#include "switching/VEApplicationSwitcherMenuItem.h"
#include "switching/VEDesktopView.h"
#include "switching/VEHideToggleMenuItem.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#undef signals
#include <gio/gio.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>

namespace {

// A private data and configuration home with a default file manager (its entry
// starts an xterm of its own class, which takes the focus as file managers do) and GSettings in a private keyfile, set before anything reads them.
struct PrivateDesktop {
    VEPrivateHome home{VEPrivateHome::Variable::ConfigHome | VEPrivateHome::Variable::DataHome};
    QString fileManagerEntry = home.writeApplicationEntry(
        QStringLiteral("org.example.Files.desktop"),
        "[Desktop Entry]\nType=Application\nName=Files\nExec=xterm -class VEFiles\n"
        "StartupWMClass=VEFiles\nMimeType=inode/directory;\n");
    QString logoEntry = home.writeApplicationEntry(
        QStringLiteral("xlogo.desktop"), "[Desktop Entry]\nType=Application\nName=X Logo\nExec=xlogo\nStartupWMClass=XLogo\n");
    PrivateDesktop()
    {
        home.setDefaultApplications("inode/directory=org.example.Files.desktop\n");
        home.setVariable("GSETTINGS_BACKEND", "keyfile");
    }
};

PrivateDesktop& desktop()
{
    static PrivateDesktop instance;
    return instance;
}
const PrivateDesktop& gDesktop = desktop();

const QString kXTermEntry = QStringLiteral("/usr/share/applications/debian-xterm.desktop");
const QString kXClock = QStringLiteral("/usr/bin/xclock");

// Posts the front-application notification when the front process changes,
// as the program's controller does.
class FrontTracker {
public:
    FrontTracker()
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            const VEApplicationHandle front = VEFrontProcessService::shared().frontProcess();
            if (front == mLast)
                return;
            mLast = front;
            VELinuxApplicationTable::shared().invalidate();
            VENotificationCenter::defaultCenter().postNotificationName(kVelmoraFrontApplicationDidChangeNotification,
                                                                       nullptr);
        });
        mTimer.start(100);
    }

private:
    QTimer mTimer;
    VEApplicationHandle mLast;
};

class SwitchingITest : public ::testing::Test {
protected:
    // The process services keep the visible application from the start on, as
    // the program's controller primes them.
    void SetUp() override { VEDesktop::sharedDesktop().currentVisibleApplication(); }

    VEXSession& session() { return VEXSession::current(); }
    VEDesktop& desktop() { return VEDesktop::sharedDesktop(); }

    void launch(const std::vector<std::string>& argv, const QString& path)
    {
        EXPECT_GT(session().startClient(argv), 0);
        EXPECT_TRUE(VEXSession::waitUntil(
            [&] {
                VELinuxApplicationTable::shared().invalidate();
                return desktop().handleForApplication(path) != kVENoApplication;
            },
            10))
            << argv[0];
    }
    bool visible(const QString& path)
    {
        VELinuxApplicationTable::shared().invalidate();
        return desktop().isVisibleApplication(path);
    }
    bool waitVisible(const QString& path, bool wanted, double seconds = 2)
    {
        return VEXSession::waitUntil([&] { return visible(path) == wanted; }, seconds);
    }
    bool activate(const char* windowClass)
    {
        return session().run(std::string("xdotool search --onlyvisible --class ") + windowClass +
                             " windowactivate --sync >/dev/null 2>&1") == 0;
    }
    bool waitFront(const QString& path)
    {
        return VEXSession::waitUntil([&] {
            VELinuxApplicationTable::shared().invalidate();
            const auto active = desktop().activeApplication();
            return active && active->at(kVEApplicationPathKey).toString() == path;
        });
    }
    // The switcher has taken the change of front application (its title is
    // set in the same step that hides the others) and the window manager has
    // carried out whatever that step asked of it: the point after which
    // nothing more comes of the change.
    static bool waitHandled(const VEApplicationSwitcherMenuItem& switcher, const QString& title)
    {
        return VEXSession::waitUntil([&] { return switcher.title() == title; }) &&
               VEXSession::syncWithWindowManager();
    }

    void startClients()
    {
        launch({"xterm"}, kXTermEntry);
        launch({"xlogo"}, gDesktop.logoEntry);
        launch({"xclock"}, kXClock);
        launch({"xterm", "-class", "VEFiles", "-geometry", "30x5+900+600"}, gDesktop.fileManagerEntry);
    }
};

VEPlistDictionary switcherSettings(bool autoHide)
{
    VEPlistDictionary d;
    d[QStringLiteral("ClassName")] = QStringLiteral("VEApplicationSwitcherMenuItem");
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("AutoHide")] = autoHide;
    d[QStringLiteral("ShowIcon")] = true;
    d[QStringLiteral("ShowText")] = true;
    d[QStringLiteral("ShowAutoHideOption")] = true;
    d[QStringLiteral("ShowHideOptions")] = true;
    return d;
}

// The root window's stacking order, bottom first.
std::vector<unsigned long> stacking()
{
    std::vector<unsigned long> windows;
    std::istringstream in(VEXSession::current().output("xprop -root _NET_CLIENT_LIST_STACKING"));
    std::string word;
    while (in >> word) {
        if (word.rfind("0x", 0) == 0)
            windows.push_back(std::stoul(word.substr(0, word.find(',')), nullptr, 16));
    }
    return windows;
}

int stackIndex(unsigned long window)
{
    const auto order = stacking();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == window)
            return int(i);
    return -1;
}

unsigned long windowOfClass(const char* windowClass)
{
    const std::string out =
        VEXSession::current().output(std::string("xdotool search --onlyvisible --class ") + windowClass + " | head -1");
    return out.empty() ? 0 : std::stoul(out);
}

QImage screenshot(const QString& name)
{
    const QString path = QDir::tempPath() + QStringLiteral("/velmora-switching-") + name + QStringLiteral(".png");
    VEXSession::current().run("import -window root " + path.toStdString());
    return QImage(path);
}

} // namespace

TEST_F(SwitchingITest, AutoHideOthersIconifiesTheOthersUnlessExcused)
{
    startClients();
    ASSERT_TRUE(activate("XTerm"));
    FrontTracker tracker;
    VEPlistDictionary d = switcherSettings(true);
    d[QStringLiteral("HideDesktop")] = false;
    d[QStringLiteral("NoAutoHideList")] = VEPlistArray{gDesktop.fileManagerEntry};
    d[QStringLiteral("NoAutoHideOthersList")] = VEPlistArray{kXTermEntry};
    VEApplicationSwitcherMenuItem switcher(&d);

    // Activating xlogo hides xterm and xclock; xlogo and the never-hide
    // application stay.
    ASSERT_TRUE(activate("XLogo"));
    EXPECT_TRUE(waitVisible(kXTermEntry, false));
    EXPECT_TRUE(waitVisible(kXClock, false));
    EXPECT_TRUE(visible(gDesktop.logoEntry));
    EXPECT_TRUE(visible(gDesktop.fileManagerEntry));
    EXPECT_EQ(switcher.title(), QStringLiteral("X Logo"));

    // xterm is on the no-trigger list: bringing it up hides nothing.
    desktop().showAllApplications();
    ASSERT_TRUE(waitVisible(kXClock, true));
    ASSERT_TRUE(activate("XTerm"));
    ASSERT_TRUE(waitFront(kXTermEntry));
    ASSERT_TRUE(waitHandled(switcher, QStringLiteral("XTerm")));
    EXPECT_TRUE(visible(kXClock));
    EXPECT_TRUE(visible(gDesktop.logoEntry));
    EXPECT_EQ(switcher.title(), QStringLiteral("XTerm"));

    // Shift held while switching: nothing is hidden.
    session().run("xdotool keydown shift");
    ASSERT_TRUE(activate("XLogo"));
    ASSERT_TRUE(waitFront(gDesktop.logoEntry));
    const bool handled = waitHandled(switcher, QStringLiteral("X Logo"));
    session().run("xdotool keyup shift");
    ASSERT_TRUE(handled);
    EXPECT_TRUE(visible(kXTermEntry));
    EXPECT_TRUE(visible(kXClock));
    EXPECT_EQ(switcher.title(), QStringLiteral("X Logo"));
}

TEST_F(SwitchingITest, F7TurnsTheModeOnAndOff)
{
    launch({"xterm"}, kXTermEntry);
    launch({"xclock"}, kXClock);
    ASSERT_TRUE(activate("XTerm"));
    FrontTracker tracker;
    QWidget strip;
    VEPlistDictionary d = switcherSettings(false);
    d[QStringLiteral("HideDesktop")] = false;
    auto* switcher = new VEApplicationSwitcherMenuItem(&d);
    switcher->setParent(&strip);
    VEPlistDictionary t;
    t[QStringLiteral("ClassName")] = QStringLiteral("VEHideToggleMenuItem");
    t[QStringLiteral("Enabled")] = true;
    auto* toggle = new VEHideToggleMenuItem(&t);
    toggle->setParent(&strip);
    // F7 is taken with a checked grab; its press comes after whatever the
    // items posted when they were made.
    VEXSession::syncWithServer();

    session().run("xdotool key F7");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return switcher->autoHidesOthers(); }));
    EXPECT_TRUE(toggle->button()->isChecked());
    // Turning the mode on hides the others at once.
    EXPECT_TRUE(waitVisible(kXClock, false));
    session().run("xdotool key F7");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return !switcher->autoHidesOthers(); }));
    EXPECT_FALSE(toggle->button()->isChecked());
    desktop().showAllApplications();
}

TEST_F(SwitchingITest, CoverLiesBetweenTheDesktopAndTheWindowsAndTakesTheUserToTheFileManager)
{
    // A desktop window (green), as file managers draw the desktop icons in.
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t desktopWindow = xcb_generate_id(c);
    const uint32_t values[] = {0x00ff00};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, desktopWindow, VEX11::rootWindow(), 0, 0, 1280, 800, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, VEX11::screen()->root_visual, XCB_CW_BACK_PIXEL, values);
    const xcb_atom_t desktopType = VEX11::atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, desktopWindow, VEX11::atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                        1, &desktopType);
    xcb_map_window(c, desktopWindow);
    xcb_flush(c);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return stackIndex(desktopWindow) >= 0; }));
    launch({"xterm", "-geometry", "40x10+600+400"}, kXTermEntry);
    launch({"xterm", "-class", "VEFiles", "-geometry", "30x5+900+600"}, gDesktop.fileManagerEntry);
    ASSERT_TRUE(activate("XTerm"));
    FrontTracker tracker;

    VEPlistDictionary d = switcherSettings(true);
    d[QStringLiteral("HideDesktop")] = true;
    d[QStringLiteral("NoAutoHideList")] = VEPlistArray{gDesktop.fileManagerEntry};
    d[QStringLiteral("HideDesktopColor")] = VEColorArchive::archiveColor(QColor(200, 40, 50));
    VEApplicationSwitcherMenuItem switcher(&d);
    VEDesktopBlockerWindow* cover = switcher.desktopBlockerWindow();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return cover->isVisible() && !cover->desktopView()->isFading(); }));
    // The manager has stacked the cover, which has painted.
    ASSERT_TRUE(VEXSession::syncWithWindowManager());

    const int desktopAt = stackIndex(desktopWindow);
    const int coverAt = stackIndex(cover->winId());
    const int xtermAt = stackIndex(windowOfClass("XTerm"));
    EXPECT_GE(desktopAt, 0);
    EXPECT_LT(desktopAt, coverAt);
    EXPECT_LT(coverAt, xtermAt);
    EXPECT_TRUE(session().output("xprop -id " + std::to_string(cover->winId()) + " _NET_WM_STATE").find("BELOW") !=
                std::string::npos);

    const QImage colour = screenshot(QStringLiteral("cover-colour"));
    ASSERT_FALSE(colour.isNull());
    EXPECT_EQ(colour.pixelColor(100, 300), QColor(200, 40, 50));
    // The cover never takes the focus.
    EXPECT_TRUE(waitFront(kXTermEntry));

    // A click on the cover brings the file manager to the front, which fades
    // the cover out.
    session().run("xdotool mousemove 100 300 click 1");
    EXPECT_TRUE(waitFront(gDesktop.fileManagerEntry));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !cover->isVisible(); }));
    desktop().showAllApplications();
    xcb_destroy_window(c, desktopWindow);
    xcb_flush(c);
}

TEST_F(SwitchingITest, CoverDrawsTheRootPixmapAndTheGSettingsPicture)
{
    launch({"xterm", "-geometry", "40x10+600+400"}, kXTermEntry);
    ASSERT_TRUE(activate("XTerm"));
    // GLib ends the process when asked for a schema it does not have.
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(g_settings_schema_source_get_default(), "org.gnome.desktop.background", TRUE);
    ASSERT_NE(schema, nullptr) << "the wallpaper settings schema is missing (gsettings-desktop-schemas)";
    g_settings_schema_unref(schema);
    // No GSettings picture: the root window's pixmap (blue), as feh sets it.
    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    g_settings_set_string(settings, "picture-uri", "");
    g_settings_set_string(settings, "picture-uri-dark", "");
    g_settings_sync();
    ASSERT_EQ(session().run("xsetroot -solid '#1020e0'"), 0);
    // xsetroot paints the root window itself; the pixmap property is set as
    // wallpaper setters do.
    xcb_connection_t* c = VEX11::connection();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, VEX11::screen()->root_depth, pixmap, VEX11::rootWindow(), 64, 64);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t blue = 0x1020e0;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &blue);
    const xcb_rectangle_t all{0, 0, 64, 64};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, VEX11::rootWindow(), VEX11::atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP,
                        32, 1, &pixmap);
    xcb_flush(c);

    FrontTracker tracker;
    VEPlistDictionary d = switcherSettings(true);
    d[QStringLiteral("HideDesktop")] = true;
    VEApplicationSwitcherMenuItem switcher(&d);
    VEDesktopBlockerWindow* cover = switcher.desktopBlockerWindow();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return cover->isVisible() && !cover->desktopView()->isFading(); }));
    ASSERT_TRUE(VEXSession::syncWithWindowManager());
    EXPECT_EQ(cover->desktopView()->scalingType(), 1);
    QImage shot = screenshot(QStringLiteral("cover-root-pixmap"));
    EXPECT_EQ(shot.pixelColor(100, 300), QColor(0x10, 0x20, 0xe0));

    // A picture set through GSettings (centred, yellow) replaces it at once.
    QImage picture(1000, 200, QImage::Format_RGB32);
    picture.fill(QColor(240, 220, 10));
    const QString file = gDesktop.home.path() + QStringLiteral("/picture.png");
    ASSERT_TRUE(picture.save(file));
    g_settings_set_string(settings, "picture-options", "centered");
    g_settings_set_string(settings, "picture-uri", QUrl::fromLocalFile(file).toString().toUtf8().constData());
    g_settings_sync();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return cover->desktopView()->scalingType() == 2; }));
    // The repaint the new picture asked for has reached the server.
    VEXSession::syncWithServer();
    VEXSession::syncWithServer();
    shot = screenshot(QStringLiteral("cover-gsettings"));
    // The picture spans x 140 to 1140 and y 300 to 500; the cover's colour
    // shows around it.
    EXPECT_EQ(shot.pixelColor(200, 400), QColor(240, 220, 10));
    EXPECT_EQ(shot.pixelColor(100, 100), VEDesktopBlockerWindow::defaultColor());
    g_object_unref(settings);
    xcb_free_gc(c, gc);
    xcb_delete_property(c, VEX11::rootWindow(), VEX11::atom("_XROOTPMAP_ID"));
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
}

TEST_F(SwitchingITest, ClickOpensAMenuOfTheRunningClientsWithTheFrontOneChecked)
{
    startClients();
    ASSERT_TRUE(activate("XLogo"));
    FrontTracker tracker;
    VECustomWindow strip(VERect(300, 700, 260, 22));
    strip.setAttribute(Qt::WA_TranslucentBackground, false);
    strip.setAutoFillBackground(true);
    strip.setStyleSheet(QStringLiteral("background: #ececec;"));
    VEPlistDictionary d = switcherSettings(false);
    auto* switcher = new VEApplicationSwitcherMenuItem(&d);
    switcher->setParent(&strip);
    switcher->setFrameOrigin(VEPoint{6, 0});
    // A dock, as the program's strip is: above the clients.
    VEWindowSystem::shared().makeDockWindow(&strip);
    strip.show();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return switcher->title() == QStringLiteral("X Logo"); }));
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.windowHandle() && strip.windowHandle()->isExposed(); }));
    ASSERT_TRUE(VEXSession::syncWithWindowManager());

    QStringList titles;
    QString checked;
    // Once the menu is up: its entries, a screenshot, and close it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMenu* menu = switcher->menu();
        if (!menu || !menu->isVisible() || !titles.isEmpty())
            return;
        // The menu has painted (for the screenshot).
        VEXSession::syncWithServer();
        VEXSession::syncWithServer();
        for (QAction* action : menu->actions()) {
            titles << action->text();
            if (action->isChecked())
                checked = action->text();
        }
        screenshot(QStringLiteral("menu"));
        menu->close();
    });
    watch.start(100);
    const QPoint centre = switcher->mapToGlobal(switcher->rect().center());
    session().run("xdotool mousemove " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) + " click 1");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return !titles.isEmpty(); }));
    for (const char* name : {"XTerm", "X Logo", "XClock", "Files", "Auto-Hide Others", "Hide X Logo", "Show All"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(name))) << name << " in " << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(checked, QStringLiteral("X Logo"));
}

namespace {

// The window of a client by its exact title, or "".
std::string windowTitled(const std::string& title)
{
    const std::string out = VEXSession::current().output("xdotool search --name '^" + title + "$' | head -1");
    return out.substr(0, out.find('\n'));
}

std::string wmState(const std::string& window)
{
    return VEXSession::current().output("xprop -id " + window + " WM_STATE");
}

bool allInState(const std::vector<std::string>& windows, const char* state)
{
    return std::all_of(windows.begin(), windows.end(),
                       [&](const std::string& w) { return wmState(w).find(state) != std::string::npos; });
}

std::string focusedWindow()
{
    const std::string out = VEXSession::current().output("xdotool getwindowfocus");
    return out.substr(0, out.find('\n'));
}

// The rows of the menu with that title (window rows start with a wide space).
std::vector<QAction*> menuRows(const QMenu* menu, const QString& title)
{
    std::vector<QAction*> found;
    for (QAction* action : menu->actions()) {
        QString text = action->text();
        text.replace(QChar(0x2003), QString());
        if (text == title)
            found.push_back(action);
    }
    return found;
}

int windowRows(const QMenu* menu)
{
    int count = 0;
    for (const QAction* action : menu->actions())
        count += action->property(VEApplicationSwitcherMenuItem::kWindowProperty).isValid() ? 1 : 0;
    return count;
}

} // namespace

class SwitchingIdentityITest : public SwitchingITest {
protected:
    // Three xterms and an xlogo: one XTerm application of three windows, which
    // hides, shows and comes to the front whole. (Under fluxbox the order the
    // restored windows end in is the manager's: only openbox's is checked.)
    void checkApplicationsAreWhole(bool checkStacking = true)
    {
        const std::vector<std::string> titles{"term1", "term2", "term3"};
        for (const std::string& title : titles)
            ASSERT_GT(session().startClient({"xterm", "-T", title, "-geometry", "40x8"}), 0);
        launch({"xlogo"}, gDesktop.logoEntry);
        std::vector<std::string> terms;
        for (const std::string& title : titles) {
            ASSERT_FALSE(session().waitForVisibleWindowNamed("^" + title + "$").empty()) << title;
            terms.push_back(windowTitled(title));
        }
        const std::string logo = windowOfClass("XLogo") ? std::to_string(windowOfClass("XLogo")) : std::string();
        VEApplicationHandle term;
        ASSERT_TRUE(VEXSession::waitUntil([&] {
            VELinuxApplicationTable::shared().invalidate();
            term = desktop().handleForApplication(kXTermEntry);
            return desktop().windowsOfApplicationWithHandle(term).size() == 3;
        }));
        // The count agrees, read from the table alone.
        EXPECT_EQ(desktop().windowCountOfApplicationWithHandle(term), 3u);
        // One XTerm row, whatever its processes.
        const auto applications = desktop().launchedApplications();
        EXPECT_EQ(applications.size(), 2u);
        EXPECT_EQ(std::count_if(applications.begin(), applications.end(),
                                [](const auto& a) { return a.at(kVEApplicationPathKey).toString() == kXTermEntry; }),
                  1);

        // term2 is the xterm used last.
        ASSERT_EQ(session().run("xdotool windowactivate --sync " + terms[1]), 0);
        ASSERT_TRUE(waitFront(kXTermEntry));
        FrontTracker tracker;
        VEPlistDictionary d = switcherSettings(true);
        d[QStringLiteral("HideDesktop")] = false;
        VEApplicationSwitcherMenuItem switcher(&d);
        switcher.updateApplicationList();
        EXPECT_EQ(menuRows(switcher.menu(), QStringLiteral("XTerm")).size(), 1u);
        EXPECT_EQ(windowRows(switcher.menu()), 3);
        for (const std::string& title : titles)
            EXPECT_EQ(menuRows(switcher.menu(), QString::fromStdString(title)).size(), 1u) << title;
        // The focused window's row carries the mark.
        EXPECT_TRUE(menuRows(switcher.menu(), QStringLiteral("term2")).front()->isChecked());

        // Auto-hide with xlogo in front iconifies all three xterms (xlogo was
        // hidden when the switcher came up with an xterm in front).
        ASSERT_EQ(session().run("xdotool windowactivate " + logo), 0);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return allInState(terms, "Iconic"); }, 10))
            << wmState(terms[0]) << wmState(terms[1]) << wmState(terms[2]);
        EXPECT_TRUE(waitVisible(kXTermEntry, false));

        // Choosing XTerm shows all three, the one used last on top with the focus.
        switcher.updateApplicationList();
        menuRows(switcher.menu(), QStringLiteral("XTerm")).front()->trigger();
        EXPECT_TRUE(VEXSession::waitUntil([&] { return allInState(terms, "Normal"); }, 10))
            << wmState(terms[0]) << wmState(terms[1]) << wmState(terms[2]);
        EXPECT_TRUE(waitFront(kXTermEntry));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return focusedWindow() == terms[1]; }))
            << focusedWindow() << " is not " << terms[1];
        EXPECT_TRUE(!checkStacking || VEXSession::waitUntil([&] {
            const int top = stackIndex(std::stoul(terms[1]));
            return top > stackIndex(std::stoul(terms[0])) && top > stackIndex(std::stoul(terms[2]));
        })) << session().output("xprop -root _NET_CLIENT_LIST_STACKING") << terms[0] << " " << terms[1] << " " << terms[2];
        // xlogo is hidden in turn.
        EXPECT_TRUE(VEXSession::waitUntil([&] { return allInState({logo}, "Iconic"); }, 10));

        // One window chosen by its title comes to the front above the others.
        switcher.updateApplicationList();
        menuRows(switcher.menu(), QStringLiteral("term3")).front()->trigger();
        EXPECT_TRUE(VEXSession::waitUntil([&] { return focusedWindow() == terms[2]; }))
            << focusedWindow() << " is not " << terms[2];
        // The switch is over once xlogo is hidden (the program hides it on the
        // front change it sees after the keyboard moved): only then does the
        // user activate it again.
        ASSERT_TRUE(VEXSession::waitUntil([&] { return allInState({logo}, "Iconic"); }, 10));

        // Hidden again behind xlogo; one xterm activated from elsewhere (a
        // task bar, a window manager's key) brings the other two with it.
        ASSERT_EQ(session().run("xdotool windowactivate " + logo), 0);
        ASSERT_TRUE(VEXSession::waitUntil([&] { return allInState(terms, "Iconic"); }, 10));
        ASSERT_EQ(session().run("xdotool windowactivate " + terms[0]), 0);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return allInState(terms, "Normal"); }, 10))
            << wmState(terms[0]) << wmState(terms[1]) << wmState(terms[2]);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return focusedWindow() == terms[0]; }))
            << focusedWindow() << " is not " << terms[0];
        desktop().showAllApplications();
    }
};

TEST_F(SwitchingIdentityITest, ThreeXTermsAreOneApplicationThatHidesAndShowsWholeUnderOpenbox)
{
    checkApplicationsAreWhole();
}

TEST_F(SwitchingIdentityITest, ThreeXTermsAreOneApplicationThatHidesAndShowsWholeUnderFluxbox)
{
    const VEPrivateHome home(VEPrivateHome::Variable::Home);
    VEPrivateHome::writeFile(home.path() + QStringLiteral("/.fluxbox/overlay"), "background: none\n");
    ASSERT_TRUE(session().startWindowManager("fluxbox"));
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        return session()
                   .output("xprop -id $(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{print $5}') _NET_WM_NAME")
                   .find("Fluxbox") != std::string::npos;
    }));
    checkApplicationsAreWhole(false);
}

TEST_F(SwitchingIdentityITest, WindowsAndApplicationsThatGoAwayLeaveTheOpenMenu)
{
    const pid_t first = session().startClient({"xterm", "-T", "first"});
    const pid_t second = session().startClient({"xterm", "-T", "second"});
    const pid_t clock = session().startClient({"xclock"});
    ASSERT_TRUE(first > 0 && second > 0 && clock > 0);
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        VELinuxApplicationTable::shared().invalidate();
        return desktop().windowsOfApplicationWithHandle(desktop().handleForApplication(kXTermEntry)).size() == 2 &&
               desktop().handleForApplication(kXClock) != kVENoApplication;
    }, 10));
    VEPlistDictionary d = switcherSettings(false);
    VEApplicationSwitcherMenuItem switcher(&d);
    switcher.updateApplicationList();
    QMenu* menu = switcher.menu();
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(VEXSession::waitUntil([&] { return menu->isVisible(); }));
    ASSERT_EQ(menuRows(menu, QStringLiteral("second")).size(), 1u);

    // Killed, not asked: the window goes with its process.
    ::kill(second, SIGKILL);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return menuRows(menu, QStringLiteral("second")).empty(); }));
    EXPECT_EQ(menuRows(menu, QStringLiteral("first")).size(), 1u);
    EXPECT_EQ(menuRows(menu, QStringLiteral("XTerm")).size(), 1u);
    ::kill(clock, SIGKILL);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return menuRows(menu, QStringLiteral("XClock")).empty(); }));
    ::kill(first, SIGKILL);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return menuRows(menu, QStringLiteral("XTerm")).empty(); }));
    menu->close();
}

TEST_F(SwitchingIdentityITest, QuittingTheCurrentApplicationClosesEveryWindowOfItAndNothingElse)
{
    const pid_t older = session().startClient({"xterm", "-T", "older"});
    const pid_t newer = session().startClient({"xterm", "-T", "newer"});
    launch({"xlogo"}, gDesktop.logoEntry);
    ASSERT_FALSE(session().waitForVisibleWindowNamed("^newer$").empty());
    ASSERT_FALSE(session().waitForVisibleWindowNamed("^older$").empty());
    ASSERT_EQ(session().run("xdotool windowactivate --sync " + windowTitled("newer")), 0);
    ASSERT_TRUE(waitFront(kXTermEntry));
    VEDesktop::sharedDesktop()._frontApplicationDidChange();
    // What the action button's "Current Application" quits.
    const auto current = desktop().currentVisibleApplication();
    ASSERT_TRUE(current);
    ASSERT_EQ(current->at(kVEApplicationPathKey).toString(), kXTermEntry);
    desktop().quitApplication(current->at(kVEApplicationPathKey).toString());
    auto exited = [](pid_t pid) {
        return VEXSession::waitUntil([pid] {
            int status = 0;
            return waitpid(pid, &status, WNOHANG) == pid;
        });
    };
    EXPECT_TRUE(exited(newer));
    EXPECT_TRUE(exited(older));
    // The manager has carried out every close asked of it.
    ASSERT_TRUE(VEXSession::syncWithWindowManager());
    VELinuxApplicationTable::shared().invalidate();
    EXPECT_NE(desktop().handleForApplication(gDesktop.logoEntry), kVENoApplication);
}

namespace {

// The pixel at the point of a screenshot of the whole screen.
QColor pixelAt(int x, int y)
{
    return screenshot(QStringLiteral("pixel")).pixelColor(x, y);
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 && std::abs(a.blue() - b.blue()) <= 4;
}

std::string describe(const QColor& colour)
{
    return colour.name().toStdString();
}

// A desktop of one colour, as the root window and its picture properties say
// (what compositing managers paint below the windows), for as long as it lives.
struct PlainDesktop {
    explicit PlainDesktop(const QColor& colour)
    {
        xcb_connection_t* c = VEX11::connection();
        const xcb_window_t root = VEX11::rootWindow();
        pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, VEX11::screen()->root_depth, pixmap, root, 16, 16);
        gc = xcb_generate_id(c);
        const uint32_t pixel = colour.rgb() & 0xffffff;
        xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
        const xcb_rectangle_t all{0, 0, 16, 16};
        xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
        xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(c, 0, root, 0, 0, 0, 0);
        for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"})
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, VEX11::atom(name), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        xcb_flush(c);
    }
    ~PlainDesktop()
    {
        xcb_connection_t* c = VEX11::connection();
        const xcb_window_t root = VEX11::rootWindow();
        for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"})
            xcb_delete_property(c, root, VEX11::atom(name));
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &none);
        xcb_free_gc(c, gc);
        xcb_free_pixmap(c, pixmap);
        xcb_flush(c);
    }
    xcb_pixmap_t pixmap = 0;
    xcb_gcontext_t gc = 0;
};

} // namespace

TEST_F(SwitchingITest, TheCoverShowsItsColourAtItsOpacityUnderACompositorAndSolidWithout)
{
    struct Case {
        std::vector<std::string> compositor; // none: empty
    };
    const Case cases[] = {{}, {{"xcompmgr"}}, {{"picom", "--backend", "xrender", "--config", "/dev/null"}}};
    // Half opaque: a compositor blends it with what lies below; without one the
    // colour shows solid.
    const QColor colour(200, 40, 50, 128);
    const double alpha = colour.alphaF();
    const QColor below(20, 60, 120);
    PlainDesktop plain(below);
    for (const Case& test : cases) {
        const std::string name = test.compositor.empty() ? "no compositor" : test.compositor.front();
        SCOPED_TRACE(name);
        pid_t compositor = -1;
        if (!test.compositor.empty()) {
            compositor = session().startClient(test.compositor);
            ASSERT_GT(compositor, 0);
        }
        ASSERT_TRUE(VEXSession::waitUntil(
            [&] { return VEWindowSystem::shared().supportsTranslucentWindows() == (compositor > 0); }, 10));
        // The desktop shows (a compositor paints the root window's picture).
        ASSERT_TRUE(VEXSession::waitUntil([&] { return near(pixelAt(640, 400), below); }, 10))
            << describe(pixelAt(640, 400));
        const QColor expected =
            compositor > 0 ? QColor::fromRgbF(float(colour.redF() * alpha + below.redF() * (1 - alpha)),
                                              float(colour.greenF() * alpha + below.greenF() * (1 - alpha)),
                                              float(colour.blueF() * alpha + below.blueF() * (1 - alpha)))
                           : QColor(colour.red(), colour.green(), colour.blue());
        {
            VEDesktopBlockerWindow cover;
            cover.setBackgroundColor(colour);
            cover.desktopView()->setDrawsDesktopImage(false);
            cover.desktopView()->fadeIn();
            ASSERT_TRUE(VEXSession::waitUntil([&] { return cover.isVisible() && !cover.desktopView()->isFading(); }));
            // Faded in: the window's opacity is no longer the fade's start.
            const std::string opacity =
                session().output("xprop -id " + std::to_string(cover.winId()) + " _NET_WM_WINDOW_OPACITY");
            EXPECT_EQ(opacity.find("= 0\n"), std::string::npos) << opacity;
            QColor shown;
            EXPECT_TRUE(VEXSession::waitUntil([&] {
                shown = pixelAt(640, 400);
                return near(shown, expected);
            })) << describe(shown) << " instead of " << describe(expected) << " over " << describe(below);
            cover.desktopView()->fadeOut();
            ASSERT_TRUE(VEXSession::waitUntil([&] { return !cover.isVisible(); }));
            EXPECT_TRUE(VEXSession::waitUntil([&] {
                shown = pixelAt(640, 400);
                return near(shown, below);
            })) << describe(shown);
        }
        if (compositor > 0) {
            VEXSession::stopProcess(compositor);
            ASSERT_TRUE(VEXSession::waitUntil([] { return !VEWindowSystem::shared().supportsTranslucentWindows(); }, 10));
        }
    }
}

namespace {

const QString kIconClient = QStringLiteral(VELMORA_BINARY_DIR "/tests/switching_iconclient");

QColor middleOf(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// A client without a desktop entry that carries its icon in _NET_WM_ICON shows
// that icon in the switcher, the image nearest to the size shown, and a new
// icon of its window replaces it in the open menu and in the strip.
TEST_F(SwitchingITest, AWindowIconWithoutADesktopEntryIsTheApplicationsIconAndFollowsItsChanges)
{
    launch({kIconClient.toStdString()}, kIconClient);
    ASSERT_TRUE(activate("VEIconClient"));
    ASSERT_TRUE(waitFront(kIconClient));
    FrontTracker tracker;
    VEPlistDictionary d = switcherSettings(false);
    VEApplicationSwitcherMenuItem switcher(&d);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return switcher.title() == QStringLiteral("VEIconClient"); }))
        << switcher.title().value_or(QString()).toStdString();
    EXPECT_EQ(middleOf(switcher.image()), QColor(Qt::red));

    auto rowIcon = [&](int side) {
        for (QAction* action : switcher.menu()->actions())
            if (action->data().toString() == kIconClient)
                return middleOf(action->icon().pixmap(QSize(side, side)));
        return QColor();
    };
    // 16 points: the 16-pixel image; 32 points: the 48-pixel one, as near as
    // the 16-pixel one and larger.
    switcher.updateApplicationList();
    EXPECT_EQ(rowIcon(16), QColor(Qt::red));
    VEPlistDictionary large = switcherSettings(false);
    large[QStringLiteral("LargeIcons")] = true;
    {
        VEApplicationSwitcherMenuItem largeSwitcher(&large);
        largeSwitcher.updateApplicationList();
        for (QAction* action : largeSwitcher.menu()->actions()) {
            if (action->data().toString() == kIconClient) {
                EXPECT_EQ(middleOf(action->icon().pixmap(QSize(32, 32))), QColor(Qt::blue));
            }
        }
    }

    // The client's window gets a new icon: a green 16-pixel square.
    switcher.updateApplicationList();
    switcher.menu()->popup(QPoint(300, 200));
    const unsigned long window = windowOfClass("VEIconClient");
    ASSERT_NE(window, 0u);
    xcb_connection_t* c = VEX11::connection();
    const char name[] = "_NET_WM_ICON";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    ASSERT_TRUE(atom);
    std::vector<uint32_t> green{16, 16};
    green.insert(green.end(), 256, 0xff00ff00);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, uint32_t(window), atom->atom, XCB_ATOM_CARDINAL, 32,
                        uint32_t(green.size()), green.data());
    std::free(atom);
    xcb_flush(c);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return rowIcon(16) == QColor(Qt::green); }, 10));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return middleOf(switcher.image()) == QColor(Qt::green); }, 10));
    switcher.menu()->close();
}

// XLogo gives its icon only as a WM_HINTS bitmap: the switcher shows that
// (black where its X is, clear around it), not the generic icon.
TEST_F(SwitchingITest, AnOlderClientsWMHintsIconIsItsApplicationsIcon)
{
    launch({"xlogo"}, gDesktop.logoEntry);
    VEPlistDictionary d = switcherSettings(false);
    d[QStringLiteral("LargeIcons")] = true;
    VEApplicationSwitcherMenuItem switcher(&d);
    switcher.updateApplicationList();
    QImage icon;
    for (QAction* action : switcher.menu()->actions())
        if (action->data().toString() == gDesktop.logoEntry)
            icon = action->icon().pixmap(QSize(32, 32)).toImage();
    ASSERT_FALSE(icon.isNull());
    int black = 0, clear = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor p = icon.pixelColor(x, y);
            black += p.alpha() > 200 && p.lightness() < 60 ? 1 : 0;
            clear += p.alpha() < 20 ? 1 : 0;
        }
    EXPECT_GT(black, icon.width());
    EXPECT_GT(clear, icon.width());
}
