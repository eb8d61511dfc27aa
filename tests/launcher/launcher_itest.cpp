// The quick launcher on a real X server with openbox: F8 opens the field, typed
// text (xdotool) shows the results, Return launches a desktop entry, Alt+Return
// reveals a document, Escape closes both windows, and a private
// recently-used.xbel feeds the recent documents. Over a terminal the user types
// in, the field takes the keyboard and gives it back.
#include "tests/launcher/launcher_test_support.h"
#include "launcher/VESearchBarMenuItem.h"
#include "platform/VECoordinates.h"
#include "platform/VEFrontProcessService.h"
#include "platform/VEScreenService.h"
#include "shell/VEFrontProcessTracker.h"
#include "strip/VECustomWindow.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

namespace {


// A home of its own: an applications folder with one entry whose command leaves
// a mark, a documents folder, and a recently-used.xbel naming a document
// outside every scanned folder.
struct LauncherHome {
    LauncherHome()
    {
        root = dir.path();
        apps = root + "/apps";
        docs = root + "/docs";
        marker = root + "/launched";
        writeFile(apps + "/probe-tool.desktop",
                  "[Desktop Entry]\nType=Application\nName=Probe Gadget\nExec=touch " + QFile::encodeName(marker) + "\n");
        writeFile(docs + "/Quarterly Figures.txt", "figures\n");
        recent = root + "/elsewhere/Zanzibar Notes.txt";
        writeFile(recent, "notes\n");
        const QByteArray uri = QUrl::fromLocalFile(recent).toEncoded();
        writeFile(root + "/data/recently-used.xbel",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\""
                  " xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
                  "<bookmark href=\"" + uri + "\" added=\"2026-01-01T10:00:00Z\" modified=\"2026-01-01T10:00:00Z\""
                  " visited=\"2026-01-01T10:00:00Z\"/>\n</xbel>\n");
    }
    VEPlistDictionary dictionary() const
    {
        VEPlistDictionary d;
        d[QStringLiteral("Enabled")] = VEPlistValue(true);
        d[QStringLiteral("ApplicationSearchPaths")] = VEPlistValue(VEPlistValue::Array{VEPlistValue(apps), VEPlistValue(true)});
        d[QStringLiteral("FileSearchPaths")] = VEPlistValue(VEPlistValue::Array{VEPlistValue(docs), VEPlistValue(true)});
        return d;
    }
    VEPrivateHome dir{VEPrivateHome::Variable::DataHome};
    QString root, apps, docs, marker, recent;
};

// A stand-in for the strip's window holding one quick launcher, at the top
// right of the first screen.
struct Strip {
    explicit Strip(const VEPlistDictionary& dictionary) : item(&dictionary)
    {
        const VERect screen = VEScreenService::shared().screens().front().frame;
        window = std::make_unique<VECustomWindow>(VERect(screen.maxX() - 200, screen.maxY() - 22, 100, 22));
        window->setAttribute(Qt::WA_TranslucentBackground, false);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor(60, 60, 60));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        item.setParent(window.get());
        item.setFrameOrigin(VEPoint{20, 0});
        window->show();
        VEXSession::waitUntil([this] { return window->windowHandle() && window->windowHandle()->isExposed() && item.fieldWindow(); });
        item.searchIndex().waitUntilIdle();
    }
    ~Strip()
    {
        item.hideSearchFieldWindow();
        item.setParent(nullptr);
    }
    bool fieldHasKeyboard() const
    {
        return item.fieldWindow() && item.fieldWindow()->isVisible() && QApplication::focusWidget() == item.searchField();
    }
    std::unique_ptr<VECustomWindow> window;
    VESearchBarMenuItem item;
};

void type(const std::string& text)
{
    VEXSession::current().run("xdotool type --delay 20 '" + text + "'");
}

// A click on the item's picture, as the user makes it.
void click(const VESearchBarMenuItem& item)
{
    const QPoint at = item.mapToGlobal(QPoint(item.width() / 2, item.height() / 2));
    VEXSession::current().run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
}

void key(const std::string& keys)
{
    VEXSession::current().run("xdotool key " + keys);
}

} // namespace

TEST(LauncherIntegration, F8OpensTheFieldTypingFindsAndReturnLaunches)
{
    LauncherHome home;
    Strip strip(home.dictionary());
    key("F8");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.fieldHasKeyboard(); })) << "F8 did not open the field";
    // The field lies over the picture in the strip.
    const VERect field = strip.item.fieldWindow()->frame();
    const VERect stripFrame = strip.window->frame();
    EXPECT_EQ(field.x(), stripFrame.x() + 20 + 1);
    EXPECT_EQ(field.y(), stripFrame.y() + 1);

    type("gadget");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.item.isResultsWindowVisible(); })) << "no results window";
    EXPECT_EQ(strip.item.searchField()->text(), QStringLiteral("gadget"));
    ASSERT_EQ(strip.item.filteredPaths(), QStringList({home.apps + "/probe-tool.desktop"}));
    // The results hang below the item, inside the screen.
    const VERect results = strip.item.resultsWindow()->frame();
    EXPECT_EQ(results.maxY(), stripFrame.y() + 1 - 1);
    // One row in the rounded pane, 3 points of rim above and below it.
    EXPECT_EQ(results.height(), 16 + 2 * 3);
    // The field keeps the keyboard while the results show.
    EXPECT_TRUE(strip.fieldHasKeyboard());

    VEXSession::syncWithServer();
    const QString shot = QStringLiteral(VELMORA_BINARY_DIR "/launcher-results.png");
    QFile::remove(shot);
    EXPECT_EQ(VEXSession::current().run("import -window root '" + shot.toStdString() + "'"), 0);

    key("Return");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return QFile::exists(home.marker); }, 10)) << "the entry's command never ran";
    EXPECT_FALSE(strip.item.fieldWindow()->isVisible());
    EXPECT_FALSE(strip.item.isResultsWindowVisible());
    EXPECT_EQ(strip.item.recentApplicationPaths().value(0), home.apps + "/probe-tool.desktop");
}

TEST(LauncherIntegration, AltReturnRevealsEscapeClosesAndRecentItemsTakePart)
{
    LauncherHome home;
    Strip strip(home.dictionary());
    // The private recently-used.xbel fed the recent documents.
    EXPECT_EQ(strip.item.recentFilePaths(), QStringList({home.recent}));

    // A click opens the field too.
    click(strip.item);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.fieldHasKeyboard(); }));
    type("zanzibar");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.item.isResultsWindowVisible(); }));
    EXPECT_EQ(strip.item.filteredPaths(), QStringList({home.recent}));
    key("Escape");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !strip.item.fieldWindow()->isVisible(); }));
    EXPECT_FALSE(strip.item.isResultsWindowVisible());

    // Alt+Return reveals the document: nothing is opened, the windows close and
    // the document heads the recent documents.
    click(strip.item);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.fieldHasKeyboard(); }));
    type("quarterly");
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.item.isResultsWindowVisible(); }));
    key("Down");
    EXPECT_EQ(strip.item.searchField()->text(), QStringLiteral("quarterly"));
    key("alt+Return");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !strip.item.fieldWindow()->isVisible(); }));
    EXPECT_FALSE(strip.item.isResultsWindowVisible());
    EXPECT_EQ(strip.item.recentFilePaths().value(0), home.docs + "/Quarterly Figures.txt");
}

TEST(LauncherIntegration, F8OverATerminalTakesTheTypingEveryTimeAndEscapeGivesTheKeyboardBack)
{
    LauncherHome home;
    VEXSession& x = VEXSession::current();
    const std::string terminal = x.startFocusedTerminal("Typing Here");
    ASSERT_FALSE(terminal.empty());
    Strip strip(home.dictionary());
    // The program follows the front application as it runs: the field closes
    // when another application comes to the front, never for its own window.
    QObject sender;
    VEFrontProcessTracker tracker(&sender);
    tracker.recordFrontProcess();
    tracker.watchChanges();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return tracker.currentProcess() == VEFrontProcessService::shared().frontProcess(); }));
    const VEApplicationHandle terminalApplication = tracker.currentProcess();
    ASSERT_NE(terminalApplication, kVENoApplication);

    int typed = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(x.focusWindow(terminal));
        key("F8");
        const bool open = VEXSession::waitUntil([&] {
            return strip.fieldHasKeyboard() && x.focusedWindow() == std::to_string(strip.item.fieldWindow()->winId());
        });
        EXPECT_TRUE(open) << "the keyboard is with " << x.focusedWindow();
        if (!open) {
            strip.item.hideSearchFieldWindow();
            continue;
        }
        type("gad");
        // Tab leaves the keyboard in the field.
        key("Tab");
        type("get");
        const bool took = VEXSession::waitUntil([&] { return strip.item.searchField()->text() == QStringLiteral("gadget"); }) &&
                          strip.fieldHasKeyboard() && strip.item.isResultsWindowVisible();
        EXPECT_TRUE(took) << strip.item.searchField()->text().toStdString();
        // The front application is still the terminal: nothing closed the field.
        EXPECT_EQ(tracker.currentProcess(), terminalApplication);
        key("Escape");
        EXPECT_TRUE(VEXSession::waitUntil([&] { return !strip.item.fieldWindow()->isVisible(); }));
        const bool back = VEXSession::waitUntil([&] { return x.focusedWindow() == terminal; });
        EXPECT_TRUE(back) << "focus on " << x.focusedWindow();
        typed += took && back ? 1 : 0;
    }
    EXPECT_EQ(typed, 20);
    RecordProperty("TypedOfTwenty", typed);
}
