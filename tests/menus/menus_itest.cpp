// List menus and action buttons on a real X server with openbox: folder
// submenus, opening with the default application, launching and hiding real
// clients, and scripts whose paths a shell would misread.
#include "menus/VEActionMenuItem.h"
#include "menus/VEFolderListView.h"
#include "menus/VEListMenuItem.h"
#include "platform/VEProcessService.h"
#include "platform/VEScreenService.h"
#include "platform/linux/VELinuxApplicationTable.h"
#include "services/VEDesktop.h"
#include "strip/VECustomWindow.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <utime.h>

namespace {

// A private desktop, set up before anything asks GLib for its folders: text
// files open with a recorder entry that writes the path it was given to a
// file; "Logo" starts xlogo.
struct PrivateDesktop {
    // Declared first because members are initialised in declaration order, and recordFile and
    // logoEntry below are built from home's path.
    VEPrivateHome home{VEPrivateHome::Variable::ConfigHome | VEPrivateHome::Variable::DataHome};
    // The recorder appends each path it receives to this file, one per line.
    QString recordFile = home.path() + QStringLiteral("/opened.txt");
    // The entry's file path; the action-button test launches it and later expects it among the
    // launched application paths.
    QString logoEntry = home.writeApplicationEntry(
        QStringLiteral("org.example.Logo.desktop"), "[Desktop Entry]\nType=Application\nName=Logo\nExec=xlogo\nStartupWMClass=XLogo\n");
    PrivateDesktop()
    {
        const QString recorder = home.path() + QStringLiteral("/recorder");
        // printf '%s\n' "$1" writes the argument exactly as received, each on its own line, so the
        // tests can compare it with the path they chose.
        VEPrivateHome::writeFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + recordFile.toUtf8() + "\n");
        // The Exec line runs the script directly, so it needs the owner execute bit.
        QFile::setPermissions(recorder, QFile::permissions(recorder) | QFile::ExeOwner);
        home.writeApplicationEntry(QStringLiteral("org.example.Recorder.desktop"),
                                   "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.toUtf8() +
                                       " %f\nMimeType=text/plain;\n");
        // Makes the recorder the default for text/plain, so opening any .txt entry reaches it with
        // %f.
        home.setDefaultApplications("text/plain=org.example.Recorder.desktop\n");
    }
};

PrivateDesktop& desktop()
{
    // A function-local static is built only once, on the first call.
    static PrivateDesktop instance;
    return instance;
}
// Calling desktop() at namespace scope builds the private desktop during static initialisation,
// ahead of every test.
const PrivateDesktop& gDesktop = desktop();

// Compared with the path of each launched application to find these clients.
const QString kXEyes = QStringLiteral("/usr/bin/xeyes");
const QString kXClock = QStringLiteral("/usr/bin/xclock");

// A window standing in for the strip, holding one item.
struct StripWindow {
    // The window becomes the item's Qt parent and so owns it; tests therefore create items with
    // new and never delete them.
    explicit StripWindow(VEMenuItem* item, const VERect& frame = VERect(300, 500, 120, 22)) : window(frame)
    {
        window.setAttribute(Qt::WA_TranslucentBackground, false);
        window.setAutoFillBackground(true);
        item->setParent(&window);
        item->setFrameOrigin(VEPoint{8, 0});
        item->show();
        window.show();
        // Waits until the window is exposed, so the real pointer clicks that follow land on a
        // drawn item.
        VEXSession::waitUntil([this] { return window.isVisible() && window.windowHandle()->isExposed(); });
    }
    VECustomWindow window;
};

VEXSession& session()
{
    return VEXSession::current();
}

// Clicks the item with the real pointer; once its menu is open, runs the steps
// (from inside the menu's own event loop), then waits for the menu to close.
void clickAndWhileOpen(QWidget* item, const std::function<void(QMenu*)>& steps)
{
    // The menu's exec() blocks the caller, so a 30 ms poll running inside that loop spots the
    // popup. It stops itself before running the steps, so they run exactly once, and sets done so
    // the final wait can tell steps that ran from a menu that never opened.
    bool done = false;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        steps(menu);
        done = true;
    });
    poll.start();
    // A point inside the item's area, given in screen coordinates for xdotool.
    const QPoint at = item->mapToGlobal(QPoint(6, 11));
    session().run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    // Passes only when the steps ran and no popup is left open afterwards.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return done && !QApplication::activePopupWidget(); }, 15));
}

// Sends one named key through xdotool to whatever has the keyboard focus, here the open menu.
void key(const char* name)
{
    session().run(std::string("xdotool key ") + name);
}

// Hidden actions and separators are skipped, so a separator entry in the list never appears among
// the titles.
QStringList titles(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            result << action->text();
    return result;
}

// A missing file gives an empty list, which the tests read as nothing recorded yet. Removing empty
// strings drops the piece after the final newline.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

} // namespace

TEST(MenusIntegration, FolderSubmenuRefreshesAndEntriesOpenWithTheDefaultApplication)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Projects");
    QDir().mkpath(folder);
    VEPrivateHome::writeFile(folder + QStringLiteral("/plan.txt"), "plan");
    // A path a shell would misread: it must reach the application as it stands.
    const QString notes = dir.path() + QStringLiteral("/my 'notes' $(touch pwned).txt");
    VEPrivateHome::writeFile(notes, "notes");

    auto* item = new VEListMenuItem(nullptr);
    item->setTitle(QStringLiteral("Work"));
    // A folder, a separator and a document; the titles check expects only the folder and the
    // document, because titles() skips separators.
    item->setItemList({folder, QStringLiteral("<SeparatorItem>"), notes});
    StripWindow strip(item);

    QStringList firstListing;
    clickAndWhileOpen(item, [&](QMenu* menu) {
        EXPECT_EQ(titles(menu),
                  (QStringList{QStringLiteral("Projects"), QStringLiteral("my 'notes' $(touch pwned).txt")}));
        // Down highlights the folder entry and Right opens its submenu; the two Escapes close the
        // submenu, then the menu.
        key("Down");
        key("Right");
        QMenu* submenu = menu->actions().at(1)->menu();
        ASSERT_NE(submenu, nullptr);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return submenu->isVisible(); }));
        firstListing = titles(submenu);
        key("Escape");
        key("Escape");
    });
    EXPECT_EQ(firstListing, QStringList{QStringLiteral("plan.txt")});

    // A file added to the folder shows at the next opening.
    VEPrivateHome::writeFile(folder + QStringLiteral("/todo.txt"), "todo");
    // Moves the folder's modification time to a fixed value, so the folder no longer has the time
    // it had when it was first listed.
    struct utimbuf later {1000000000, 1000000000};
    ::utime(QFile::encodeName(folder).constData(), &later);
    QStringList secondListing;
    clickAndWhileOpen(item, [&](QMenu* menu) {
        key("Down");
        key("Right");
        QMenu* submenu = menu->actions().at(1)->menu();
        EXPECT_TRUE(VEXSession::waitUntil([&] { return submenu->isVisible(); }));
        secondListing = titles(submenu);
        // Sorted, since the order of the two files in the listing is not what is tested.
        secondListing.sort();
        key("Escape");
        key("Escape");
    });
    EXPECT_EQ(secondListing, (QStringList{QStringLiteral("plan.txt"), QStringLiteral("todo.txt")}));

    // Choosing the document opens it with the desktop's default application.
    clickAndWhileOpen(item, [&](QMenu*) {
        // Two Downs pass the folder and land on the document, the separator being skipped; Return
        // opens it.
        key("Down");
        key("Down");
        key("Return");
    });
    // The recorder runs as a separate process, so the test waits for its line to appear.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !linesOf(gDesktop.recordFile).isEmpty(); }, 10));
    EXPECT_EQ(linesOf(gDesktop.recordFile), QStringList{notes});
    // The $(touch pwned) in the name must not have run, in the document's folder or in the working
    // directory.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
}

// A list menu opens below its item; on a strip at the bottom of the screen,
// where it does not fit below, it opens above the item instead of being pushed
// up over it. Either way the item stays uncovered.
TEST(MenusIntegration, ListMenuOpensBelowItsItemOrAboveItWhenThereIsNoRoomBelow)
{
    QTemporaryDir dir;
    QStringList list;
    // Eight files give the menu enough height to test where it is placed.
    for (int i = 0; i < 8; ++i) {
        list << dir.path() + QStringLiteral("/file %1.txt").arg(i);
        VEPrivateHome::writeFile(list.last(), "text");
    }
    const std::vector<VEScreen> screens = VEScreenService::shared().screens();
    ASSERT_FALSE(screens.empty());
    const VERect visible = screens.front().visibleFrame;
    const struct {
        const char* where;
        float y;
        bool above;
    } rows[] = {{"top", visible.maxY() - 22, false}, {"bottom", visible.minY(), true}};
    for (const auto& row : rows) {
        auto* item = new VEListMenuItem(nullptr);
        item->setTitle(QStringLiteral("Work"));
        item->setItemList(list);
        StripWindow strip(item, VERect(visible.minX() + 40, row.y, 120, 22));
        QRect menuRect;
        clickAndWhileOpen(item, [&](QMenu* menu) {
            menuRect = menu->geometry();
            key("Escape");
        });
        const QRect itemRect(item->mapToGlobal(QPoint(0, 0)), item->size());
        ASSERT_FALSE(menuRect.isEmpty()) << row.where;
        EXPECT_FALSE(menuRect.intersects(itemRect)) << row.where;
        // Above, the menu's bottom edge meets the item's top exactly; below, the menu starts one
        // pixel under the item's bottom edge.
        if (row.above)
            EXPECT_EQ(menuRect.top() + menuRect.height(), itemRect.top()) << row.where;
        else
            EXPECT_EQ(menuRect.top(), itemRect.top() + itemRect.height() + 1) << row.where;
        // In both cases the menu starts 4 pixels left of the item.
        EXPECT_EQ(menuRect.left(), itemRect.left() - 4) << row.where;
    }
}

TEST(MenusIntegration, LargeFolderListsInOneScrollingSubmenuAndOpensTheEntryUnderThePointer)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Archive");
    QDir().mkpath(folder + QStringLiteral("/Sub"));
    VEPrivateHome::writeFile(folder + QStringLiteral("/Sub/inside.txt"), "inside");
    // 2000 files plus the Sub folder, so the listing should hold 2001 rows in one list.
    for (int i = 0; i < 2000; ++i)
        VEPrivateHome::writeFile(folder + QStringLiteral("/note %1.txt").arg(i), "note");

    auto* item = new VEListMenuItem(nullptr);
    item->setTitle(QStringLiteral("Archive"));
    item->setItemList({folder});
    StripWindow strip(item);
    // Moves the pointer without clicking, so resting on a row can open or highlight it.
    const auto pointTo = [](const QPoint& at) {
        session().run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()));
    };

    int rows = 0;
    QStringList inside;
    QString chosen;
    clickAndWhileOpen(item, [&](QMenu* menu) {
        // The pointer on the folder's entry opens its submenu: one list.
        QAction* entry = menu->actions().at(1);
        pointTo(menu->mapToGlobal(menu->actionGeometry(entry).center()));
        QMenu* submenu = entry->menu();
        ASSERT_NE(submenu, nullptr);
        // inMenu() finds the list view inside the submenu; the wait lasts until both the submenu
        // and its list exist.
        ASSERT_TRUE(VEXSession::waitUntil([&] { return submenu->isVisible() && VEFolderListView::inMenu(submenu); }));
        VEFolderListView* list = VEFolderListView::inMenu(submenu);
        rows = list->rowCount();
        // The long list must end on screen, not run past the bottom of it.
        EXPECT_LE(submenu->frameGeometry().bottom(), submenu->screen()->geometry().bottom());
        const auto centre = [list](int row) { return list->viewport()->mapToGlobal(list->visualRowRect(row).center()); };

        // Resting on the folder's row opens its own submenu beside the list.
        int sub = 0;
        // Finds the first folder row, Sub; the assertion below fails the test if there is none.
        while (sub < rows && !list->rowAt(sub).folder)
            ++sub;
        ASSERT_LT(sub, rows);
        // Scrolls the row into view first, so the pointer can reach it.
        list->scrollToRow(sub);
        pointTo(centre(sub));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return list->openSubmenu() && list->openSubmenu()->isVisible(); }));
        if (QMenu* open = list->openSubmenu())
            inside = titles(open);

        // The pointer on a file row highlights it; a click opens that file.
        const int file = sub > 0 ? sub - 1 : sub + 1;
        pointTo(centre(file));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return list->currentRow() == file; }));
        chosen = list->rowAt(file).path;
        // Clicks wherever the pointer now is, on the highlighted file row.
        session().run("xdotool click 1");
        EXPECT_TRUE(VEXSession::waitUntil([] { return !QApplication::activePopupWidget(); }));
    });
    EXPECT_EQ(rows, 2001);
    EXPECT_EQ(inside, QStringList{QStringLiteral("inside.txt")});
    ASSERT_FALSE(chosen.isEmpty());
    // The recorder must have received the exact path of the clicked row.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return linesOf(gDesktop.recordFile).contains(chosen); }, 10))
        << linesOf(gDesktop.recordFile).join(QLatin1Char(' ')).toStdString();

    // The keyboard: Right enters the list at its first row, Down moves, Return
    // opens the highlighted file.
    QString keyed;
    clickAndWhileOpen(item, [&](QMenu* menu) {
        key("Down");
        key("Right");
        QMenu* submenu = menu->actions().at(1)->menu();
        ASSERT_TRUE(VEXSession::waitUntil([&] { return submenu->isVisible(); }));
        VEFolderListView* list = VEFolderListView::inMenu(submenu);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return list->currentRow() == 0; }));
        // Starting at row 1, skips folder rows; one Down per row moves the highlight from row 0 to
        // the target.
        int target = 1;
        while (target < list->rowCount() && list->rowAt(target).folder)
            ++target;
        for (int i = 0; i < target; ++i)
            key("Down");
        EXPECT_TRUE(VEXSession::waitUntil([&] { return list->currentRow() == target; }));
        keyed = list->rowAt(target).path;
        key("Return");
    });
    ASSERT_FALSE(keyed.isEmpty());
    EXPECT_TRUE(VEXSession::waitUntil([&] { return linesOf(gDesktop.recordFile).contains(keyed); }, 10));
}

TEST(MenusIntegration, ActionButtonLaunchesThenHidesAllVisibleApplications)
{
    VEProcessService& processes = VEProcessService::shared();
    // The application table is invalidated before each read, so every poll sees the current set of
    // clients.
    const auto paths = [&] {
        VELinuxApplicationTable::shared().invalidate();
        QStringList result;
        for (const VELaunchedApplication& application : processes.launchedApplications())
            result << application.path;
        return result;
    };
    // False when no launched application has the given path.
    const auto visible = [&](const QString& path) {
        VELinuxApplicationTable::shared().invalidate();
        for (const VELaunchedApplication& application : processes.launchedApplications())
            if (application.path == path)
                return processes.isProcessVisible(application.handle);
        return false;
    };
    const pid_t eyes = session().startClient({"xeyes"});
    const pid_t clock = session().startClient({"xclock"});
    ASSERT_TRUE(VEXSession::waitUntil([&] { return paths().contains(kXEyes) && paths().contains(kXClock); }, 10));
    ASSERT_TRUE(visible(kXEyes) && visible(kXClock));

    auto* item = new VEActionMenuItem(nullptr);
    // Action 0 launches the Logo entry; the second action then hides every visible application.
    item->setActionFilesAtIndex({gDesktop.logoEntry}, 0);
    item->addActionForFiles(kVEHideAction, {kVEAllVisibleApplications});
    StripWindow strip(item);
    const QPoint at = item->actionButton()->mapToGlobal(QPoint(11, 11));
    session().run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");

    // The launched Logo application is listed under its entry file's path.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return paths().contains(gDesktop.logoEntry); }, 10))
        << paths().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !visible(kXEyes) && !visible(kXClock); }, 10));
    // Beyond the visibility check, the xeyes window must be in the X iconic state.
    EXPECT_NE(session().output("xprop -name xeyes WM_STATE").find("Iconic"), std::string::npos);
    EXPECT_TRUE(strip.window.isVisible()) << "the program's own windows are not hidden";

    // Quits every launched application and waits for the list to empty, then stops the two clients
    // started above.
    for (const VELaunchedApplication& application : processes.launchedApplications())
        processes.sendQuitEvent(application.handle);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return paths().isEmpty(); }, 10));
    VEXSession::stopProcess(eyes);
    VEXSession::stopProcess(clock);
}

TEST(MenusIntegration, ScriptsWithHostilePathsRunAsTheyStand)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/odd dir 'q' $(touch pwned)");
    QDir().mkpath(folder);
    // An executable script with a "#!" line, a plain ".sh" file run by /bin/sh,
    // and names with quotes, backticks, a leading dash and a newline.
    const QString executable = folder + QStringLiteral("/run me \"$(touch pwned)\" `touch pwned`.sh");
    VEPrivateHome::writeFile(executable, "#!/bin/sh\ntouch ran-executable\n");
    QFile::setPermissions(executable, QFile::permissions(executable) | QFile::ExeOwner);
    // Not executable, so it is run through /bin/sh; its name starts with a dash and contains a
    // newline.
    const QString plain = folder + QStringLiteral("/-n plain\n$(touch pwned).sh");
    VEPrivateHome::writeFile(plain, "touch ran-plain\n");
    // Run from the list menu with run-scripts on; its name contains a semicolon.
    const QString listed = folder + QStringLiteral("/listed; touch pwned.sh");
    VEPrivateHome::writeFile(listed, "touch ran-listed\n");

    VEActionMenuItem button(nullptr);
    button.setActionTypeAtIndex(kVERunScriptAction, 0);
    button.setActionFilesAtIndex({executable, plain}, 0);
    // Runs both of action 0's files.
    button.doAction();

    VEListMenuItem list(nullptr);
    list.setItemList({listed});
    list.setRunsScripts(true);
    list.updateListMenu();
    // Triggers the entry whose data is the script's path, as choosing it in the menu would.
    for (QAction* action : list.menu()->actions())
        if (action->data().toString() == listed)
            action->trigger();

    // Each script touches a relative path, and every marker is expected inside the scripts'
    // folder.
    for (const char* marker : {"ran-executable", "ran-plain", "ran-listed"}) {
        const QString made = folder + QLatin1Char('/') + QLatin1String(marker);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return QFile::exists(made); }, 5)) << marker;
    }
    // Not one of the names' embedded commands may have created a file in any of these places.
    for (const QString& place : {folder, dir.path(), QDir::currentPath(), QDir::homePath()})
        EXPECT_FALSE(QFile::exists(place + QStringLiteral("/pwned"))) << place.toStdString();
}

TEST(MenusIntegration, ItemsSurviveQuitAndRelaunchOfTheProgram)
{
    // A private settings and runtime folder for the program (no other copy is found).
    const VEPrivateHome home(VEPrivateHome::Variable::ConfigHome | VEPrivateHome::Variable::RuntimeDir);
    const std::string settings = home.settingsPath().toStdString();
    // The list item stored in settings, with a path containing a space and a separator marker.
    const std::string list =
        "{'ClassName':'VEListMenuItem','Enabled':True,'DropShadow':False,'Title':'Work',"
        "'ItemList':['/tmp','<SeparatorItem>','/etc/host name'],'UseLargeIcons':True,'ShowFolderContents':False,"
        "'ShowPathExtension':False,'RunScripts':True}";
    const std::string action =
        "{'ClassName':'VEActionMenuItem','Enabled':True,'DropShadow':False,'ActionName':'Tidy',"
        "'ActionTypeList':['VELaunchAction','VEHideAction'],"
        "'ActionFilesList':[['/usr/share/applications/debian-xterm.desktop'],['VEAllVisibleApplications']],"
        "'ImageIndex':3,'ImageColorName':'Pink'}";
    // A Python one-liner that loads the settings plist and prints the list and action items as
    // sorted-key JSON, so two dumps can be compared as text.
    const std::string dump = "import plistlib,json,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                             "print(json.dumps([i for i in d['MenuItems'] if i['ClassName'] in "
                             "('VEListMenuItem','VEActionMenuItem')], sort_keys=True))";
    home.writeSettings("{'MenuItems':[" + list + "," + action + "]}");
    // The dump taken before any launch; each launch must leave the settings exactly like this.
    const std::string before = session().output("python3 -c \"" + dump + "\" '" + settings + "'");
    ASSERT_NE(before.find("\"Tidy\""), std::string::npos) << before;
    ASSERT_NE(before.find("/etc/host name"), std::string::npos) << before;

    // Two launches, so the file written when the first run quits must itself survive a second run.
    for (int launch = 0; launch < 2; ++launch) {
        const pid_t pid = session().startClient({VELMORA_BUNDLE_DIR "/Velmora"});
        ASSERT_GT(pid, 0);
        // Waits until a visible window of the program's class appears.
        EXPECT_TRUE(VEXSession::waitUntil(
            [] { return !session().output("xdotool search --onlyvisible --class Velmora 2>/dev/null").empty(); }, 10));
        ::kill(pid, SIGTERM);
        int status = 0;
        ASSERT_TRUE(VEXSession::waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(session().output("python3 -c \"" + dump + "\" '" + settings + "'"), before) << "launch " << launch;
    }
}
