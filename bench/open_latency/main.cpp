// How long a user waits for a menu or pop-up window: the time from a click (or
// a key) sent through XTest to the MapNotify of the window it opens, measured on
// a private Xvfb with openbox, a private sound server and a private home, for
//   switcher        the application switcher's menu with 50 applications running
//   calendar        the clock's calendar
//   volume          the volume item's pop-up
//   list_menu       a list menu showing the contents of a folder of 1,000 entries
//   launcher        the quick launcher's results for a first key, over an index
//                   of 1,000,000 documents
//   bare_qmenu      the peer: a plain QMenu popped up by the minimal Qt program
//                   (bench/bare_qt) on a press in its window
// each ROUNDS times (50 unless given). Velmora runs once per item, with that item
// alone enabled in its control strip, so that the item is the strip's first one.
// The pointer rests on the item for kDwell before the press, as a hand's does.
// Prints, in scripts/bench's format:
//   NAME_open_ms              the median
//   NAME_open_worst_ms        the worst
//   NAME_open_vs_bare_qmenu   the median over the bare QMenu's median
//
// Usage: ve_open_latency VELMORA BARE_QT [ROUNDS] [ITEMS...]
#include "tests/support/VEPulseServer.h"
#include "tests/support/VEXSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDwell = std::chrono::milliseconds(100);
constexpr int kApplications = 50;
constexpr int kFolderEntries = 1000;
constexpr int kIndexEntries = 1000000;
// Xvfb's default key map.
constexpr uint8_t kEscapeKey = 9;
constexpr uint8_t kKeyA = 38;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// ---- X: one connection of the bench's own, watching the root's children ----

class VEBenchDisplay {
public:
    bool open()
    {
        mConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(mConnection))
            return false;
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(mConnection, mRoot, XCB_CW_EVENT_MASK, &mask);
        xcb_aux_sync();
        return true;
    }
    ~VEBenchDisplay()
    {
        if (mConnection)
            xcb_disconnect(mConnection);
    }

    void move(int x, int y)
    {
        xcb_test_fake_input(mConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, mRoot, int16_t(x), int16_t(y), 0);
        xcb_flush(mConnection);
    }
    void button(bool down)
    {
        xcb_test_fake_input(mConnection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, mRoot, 0,
                            0, 0);
        xcb_flush(mConnection);
    }
    void key(uint8_t code, bool down)
    {
        xcb_test_fake_input(mConnection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, mRoot, 0, 0,
                            0);
        xcb_flush(mConnection);
    }
    void click(int x, int y)
    {
        move(x, y);
        button(true);
        button(false);
    }

    // Drops the events that came so far.
    void drain()
    {
        xcb_aux_sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
            std::free(event);
    }

    // Waits for a MapNotify (or UnmapNotify) of a child of the root; the
    // window, or none when none came within the limit.
    std::optional<xcb_window_t> waitFor(uint8_t type, std::chrono::milliseconds limit,
                                        std::optional<xcb_window_t> window = std::nullopt)
    {
        const auto end = Clock::now() + limit;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection)) {
                const uint8_t kind = event->response_type & 0x7f;
                std::optional<xcb_window_t> found;
                if (kind == type && type == XCB_MAP_NOTIFY)
                    found = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                else if (kind == type && type == XCB_UNMAP_NOTIFY)
                    found = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
                std::free(event);
                if (found && (!window || *window == *found))
                    return found;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(mConnection))
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(mConnection), POLLIN, 0};
            ::poll(&fd, 1, int(left));
        }
    }

    xcb_window_t focus()
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr);
        const xcb_window_t window = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return window;
    }

    // A window's frame on the root: x, y, width, height.
    std::optional<std::array<int, 4>> frame(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr);
        if (!g)
            return std::nullopt;
        xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
            mConnection, xcb_translate_coordinates(mConnection, window, mRoot, 0, 0), nullptr);
        std::optional<std::array<int, 4>> result;
        if (t)
            result = std::array<int, 4>{t->dst_x, t->dst_y, g->width, g->height};
        std::free(g);
        std::free(t);
        return result;
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr)); }

    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mRoot = XCB_NONE;
};

// ---- Running applications of the switcher: one small X client each ----

// A process with one mapped window of WM_CLASS "bench-app-N", "BenchAppN"; it
// ends with the bench.
pid_t startApplication(int number)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        ::_exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(200 + number * 10),
                      int16_t(300 + number * 5), 120, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                      nullptr);
    const std::string instance = "bench-app-" + std::to_string(number);
    const std::string className = "BenchApp" + std::to_string(number);
    std::string wmClass = instance;
    wmClass.push_back('\0');
    wmClass += className;
    wmClass.push_back('\0');
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());
    const std::string title = "Bench Application " + std::to_string(number);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                        title.data());
    xcb_intern_atom_reply_t* pidAtom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
    if (pidAtom) {
        const uint32_t self = uint32_t(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &self);
        std::free(pidAtom);
    }
    // WM_HINTS: takes the keyboard (input), shown normally.
    const uint32_t hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_map_window(c, window);
    xcb_flush(c);
    // Answers the server until it goes away.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c))
        std::free(event);
    ::_exit(0);
}

// ---- Files: the home, the folders, the settings ----

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The settings of a control strip that shows `item` (a dictionary's inner XML)
// and nothing else but its drag bar: the items every strip has are there,
// turned off.
QByteArray settingsWithItem(const QByteArray& item)
{
    QByteArray items = "<dict>" + item + "<key>Enabled</key><true/></dict>";
    for (const char* required : {"VEApplicationSwitcherMenuItem", "VEHideToggleMenuItem", "VESearchBarMenuItem",
                                 "VEVolumeMenuItem", "VEPreferencesMenuItem"}) {
        if (item.contains(QByteArray("<string>") + required + "</string>"))
            continue;
        items += QByteArray("<dict><key>ClassName</key><string>") + required +
                 "</string><key>Enabled</key><false/></dict>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>"
           "<key>ControlStrip</key><true/><key>AutoCollapses</key><false/><key>FirstRun</key><integer>3</integer>"
           "<key>MenuItems</key><array>" +
           items + "</array></dict></plist>\n";
}

// A folder of `count` empty documents.
bool makeFolder(const QString& path, int count)
{
    if (!QDir().mkpath(path))
        return false;
    static const char* const kExtensions[] = {"txt", "pdf", "png", "odt", "md"};
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1/Document %2.%3").arg(path).arg(i, 4, 10, QLatin1Char('0')).arg(
            QLatin1String(kExtensions[i % 5]));
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// A tree of `count` documents: folders of 1,000 names, each name of a folder a
// hard link to one file of its own (the names are what the index holds; one
// inode a folder keeps the tree light and within a file system's link limit).
bool makeIndexTree(const QString& root, int count)
{
    static const char* const kWords[] = {"report", "Holiday", "notes", "Invoice", "draft", "photo", "Budget",
                                         "letter", "thesis", "Music", "backup", "slides", "summary"};
    if (!QDir().mkpath(root))
        return false;
    for (int folder = 0; folder * 1000 < count; ++folder) {
        const QByteArray folderPath =
            QFile::encodeName(root + QStringLiteral("/%1 %2").arg(QLatin1String(kWords[folder % 13])).arg(folder));
        if (::mkdir(folderPath.constData(), 0755) != 0 && errno != EEXIST)
            return false;
        const std::string target = folderPath.toStdString() + "/.target";
        const int fd = ::open(target.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        for (int i = folder * 1000; i < std::min(count, folder * 1000 + 1000); ++i) {
            const std::string name = folderPath.toStdString() + "/" + kWords[i % 13] + " " + kWords[(i / 3) % 13] +
                                     " " + std::to_string(i) + ".txt";
            if (::link(target.c_str(), name.c_str()) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

// The run time (user and system, in clock ticks) of a process so far.
long long cpuTicks(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Waits until a process has used no processor time for a second (at most `limit`).
void waitUntilQuiet(pid_t pid, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    long long last = cpuTicks(pid);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long long now = cpuTicks(pid);
        if (now == last)
            return;
        last = now;
    }
}

struct Figures {
    std::vector<double> samples;
    int misses = 0;
    double median() const
    {
        if (samples.empty())
            return -1;
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double worst() const { return samples.empty() ? -1 : *std::max_element(samples.begin(), samples.end()); }
};

// Closes what a round opened: a click away from every window, then Escape,
// until the window is unmapped.
void closeWindow(VEBenchDisplay& display, xcb_window_t window)
{
    display.click(640, 700);
    if (display.waitFor(XCB_UNMAP_NOTIFY, std::chrono::milliseconds(1000), window))
        return;
    display.key(kEscapeKey, true);
    display.key(kEscapeKey, false);
    display.waitFor(XCB_UNMAP_NOTIFY, std::chrono::milliseconds(1000), window);
}

// Presses at (x, y) `rounds` times and times each press to the map of a window.
Figures timeClicks(VEBenchDisplay& display, int x, int y, int rounds)
{
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        display.move(x, y);
        std::this_thread::sleep_for(kDwell);
        display.drain();
        const auto start = Clock::now();
        display.button(true);
        const std::optional<xcb_window_t> window = display.waitFor(XCB_MAP_NOTIFY, std::chrono::milliseconds(3000));
        const auto end = Clock::now();
        display.button(false);
        if (!window) {
            ++figures.misses;
            continue;
        }
        figures.samples.push_back(milliseconds(end - start));
        if (std::getenv("VELMORA_BENCH_VERBOSE")) {
            const auto f = display.frame(*window);
            std::fprintf(stderr, "  %.2f ms: window %u at %d,%d %dx%d\n", figures.samples.back(), *window,
                         f ? (*f)[0] : -1, f ? (*f)[1] : -1, f ? (*f)[2] : -1, f ? (*f)[3] : -1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        closeWindow(display, *window);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return figures;
}

// The launcher: a click on the item puts the field up and gives it the
// keyboard; the time runs from the first key to the map of the results.
Figures timeFirstKey(VEBenchDisplay& display, int x, int y, int rounds)
{
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        display.move(x, y);
        std::this_thread::sleep_for(kDwell);
        const xcb_window_t before = display.focus();
        display.drain();
        display.button(true);
        display.button(false);
        const std::optional<xcb_window_t> field = display.waitFor(XCB_MAP_NOTIFY, std::chrono::milliseconds(3000));
        const auto focusEnd = Clock::now() + std::chrono::seconds(3);
        while (display.focus() == before && Clock::now() < focusEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!field || display.focus() == before) {
            ++figures.misses;
            display.key(kEscapeKey, true);
            display.key(kEscapeKey, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display.drain();
        const auto start = Clock::now();
        display.key(kKeyA, true);
        const std::optional<xcb_window_t> results = display.waitFor(XCB_MAP_NOTIFY, std::chrono::milliseconds(3000));
        const auto end = Clock::now();
        display.key(kKeyA, false);
        if (results)
            figures.samples.push_back(milliseconds(end - start));
        else
            ++figures.misses;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display.key(kEscapeKey, true);
        display.key(kEscapeKey, false);
        display.waitFor(XCB_UNMAP_NOTIFY, std::chrono::milliseconds(1000), *field);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return figures;
}

struct Scenario {
    std::string name;
    QByteArray item;    // the item's dictionary (inner XML)
    bool firstKey = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s VELMORA BARE_QT [ROUNDS] [ITEMS...]\n", argv[0]);
        return 2;
    }
    const std::string velmora = argv[1];
    const std::string bareQt = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;
    std::vector<std::string> wanted;
    for (int i = 4; i < argc; ++i)
        wanted.emplace_back(argv[i]);
    auto isWanted = [&](const std::string& name) {
        return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
    };

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QString home = work.path() + QStringLiteral("/home");
    for (const char* sub : {"/config/Velmora", "/data", "/cache", "/runtime"})
        QDir().mkpath(home + QLatin1String(sub));
    ::chmod(QFile::encodeName(home + QStringLiteral("/runtime")).constData(), 0700);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + QStringLiteral("/runtime")));
    qputenv("GSETTINGS_BACKEND", "memory");
    const QString settingsPath = home + QStringLiteral("/config/Velmora/com.Corvane.Velmora.plist");

    VEXSession session;
    if (!session.startServer() || !session.startWindowManager()) {
        std::fprintf(stderr, "open_latency: no X session\n");
        return 1;
    }
    VEPulseServer sound;
    if (!sound.start()) {
        std::fprintf(stderr, "open_latency: no sound server\n");
        return 1;
    }
    qputenv("PULSE_SERVER", sound.serverAddress().toUtf8());
    VEBenchDisplay display;
    if (!display.open())
        return 1;
    display.move(640, 700);

    std::map<std::string, Figures> results;

    // The peer: a bare QMenu.
    if (isWanted("bare_qmenu")) {
        const pid_t bare = session.startClient({bareQt});
        const std::string id = session.waitForVisibleWindowNamed("^Bare Qt$");
        if (bare > 0 && !id.empty()) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (const auto frame = display.frame(xcb_window_t(std::stoul(id))))
                results["bare_qmenu"] = timeClicks(display, (*frame)[0] + 60, (*frame)[1] + 60, rounds);
        }
        VEXSession::stopProcess(bare);
    }

    std::vector<Scenario> scenarios = {
        {"switcher", "<key>ClassName</key><string>VEApplicationSwitcherMenuItem</string><key>ShowIcon</key><true/>"
                     "<key>ShowText</key><true/><key>DimHiddenApps</key><true/><key>ShowAutoHideOption</key><true/>"
                     "<key>ShowHideOptions</key><true/>"},
        {"calendar", "<key>ClassName</key><string>VEClockMenuItem</string>"},
        {"volume", "<key>ClassName</key><string>VEVolumeMenuItem</string>"},
        {"list_menu", {}},
        {"launcher", {}, true},
    };
    const QString folder = work.path() + QStringLiteral("/Folder of 1000");
    const QString tree = work.path() + QStringLiteral("/Index");
    scenarios[3].item = "<key>ClassName</key><string>VEListMenuItem</string><key>Title</key><string>Folder</string>"
                        "<key>ShowFolderContents</key><true/>"
                        "<key>ItemList</key><array><string>" +
                        escaped(folder) + "</string></array>";
    scenarios[4].item = "<key>ClassName</key><string>VESearchBarMenuItem</string>"
                        "<key>FileSearchPaths</key><array><string>" +
                        escaped(tree) + "</string><true/></array>";

    std::vector<pid_t> applications;
    for (const Scenario& scenario : scenarios) {
        if (!isWanted(scenario.name))
            continue;
        if (scenario.name == "switcher") {
            for (int i = 0; i < kApplications; ++i)
                applications.push_back(startApplication(i));
            // The last one in front.
            const std::string last = session.waitForVisibleWindowNamed(
                "^Bench Application " + std::to_string(kApplications - 1) + "$");
            if (!last.empty())
                session.run("xdotool windowactivate --sync " + last + " >/dev/null 2>&1");
        }
        if (scenario.name == "list_menu" && !makeFolder(folder, kFolderEntries)) {
            std::fprintf(stderr, "open_latency: cannot make the folder\n");
            continue;
        }
        if (scenario.name == "launcher" && !makeIndexTree(tree, kIndexEntries)) {
            std::fprintf(stderr, "open_latency: cannot make the index tree\n");
            continue;
        }
        writeFile(settingsPath, settingsWithItem(scenario.item));
        const pid_t pid = session.startClient({velmora});
        // The strip: Velmora's window 36 pixels high (22 and the shadow bands).
        std::optional<std::array<int, 4>> strip;
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!strip && Clock::now() < end) {
            for (const std::string& id : session.visibleWindows("--class Velmora")) {
                const auto frame = display.frame(xcb_window_t(std::stoul(id)));
                if (frame && (*frame)[3] == 36)
                    strip = frame;
            }
            if (!strip)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!strip) {
            std::fprintf(stderr, "open_latency: no strip for %s\n", scenario.name.c_str());
            VEXSession::stopProcess(pid);
            continue;
        }
        waitUntilQuiet(pid, std::chrono::seconds(scenario.name == "launcher" ? 300 : 10));
        if (std::getenv("VELMORA_BENCH_VERBOSE")) {
            std::fprintf(stderr, "%s: strip at %d,%d %dx%d\n", scenario.name.c_str(), (*strip)[0], (*strip)[1],
                         (*strip)[2], (*strip)[3]);
            session.run("import -window root /tmp/open_latency_" + scenario.name + ".png");
        }
        // The item is the strip's first: 7 points of margin, then the item.
        const int x = (*strip)[0] + 7 + 8;
        const int y = (*strip)[1] + 18;
        results[scenario.name] =
            scenario.firstKey ? timeFirstKey(display, x, y, rounds) : timeClicks(display, x, y, rounds);
        VEXSession::stopProcess(pid);
        if (scenario.name == "switcher") {
            for (pid_t application : applications) {
                ::kill(application, SIGKILL);
                ::waitpid(application, nullptr, 0);
            }
            applications.clear();
        }
    }

    const double bare = results.count("bare_qmenu") ? results["bare_qmenu"].median() : -1;
    for (const auto& [name, figures] : results) {
        if (figures.samples.empty()) {
            std::fprintf(stderr, "open_latency: %s never opened\n", name.c_str());
            continue;
        }
        if (figures.misses)
            std::fprintf(stderr, "open_latency: %s did not open %d times\n", name.c_str(), figures.misses);
        if (name == "bare_qmenu") {
            std::printf("bare_qmenu_open_ms: %.2f ms (target none, the peer; worst %.2f ms)\n", figures.median(),
                        figures.worst());
            continue;
        }
        std::printf("%s_open_ms: %.2f ms (target median <= 1.2 x bare_qmenu)\n", name.c_str(), figures.median());
        std::printf("%s_open_worst_ms: %.2f ms (target <= 16)\n", name.c_str(), figures.worst());
        if (bare > 0)
            std::printf("%s_open_vs_bare_qmenu: %.2f x (target <= 1.2)\n", name.c_str(), figures.median() / bare);
    }
    return 0;
}
