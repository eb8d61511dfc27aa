/*
 * Unit tests for the application switcher menu item and its desktop cover window and view. They
 * run against the fake processes, desktop picture, input, screens and toolkit that the
 * SwitchingTest fixture provides. Each test builds a switcher from a settings dictionary, or from
 * nullptr for a new item's defaults. It then drives the switcher through the fakes by activating
 * applications, posting front-change notifications by hand and stepping fades one at a time. The
 * checks read the menu as text through entries(), the hides the fake recorded, the title, and the
 * cover's visibility and opacity. The plist test also starts python3 to read the saved file with
 * plistlib, so that test needs python3 on the path.
 */
#include "services/VEColorArchive.h"
#include "switching/VEApplicationSwitcherMenuItem.h"
#include "switching/VEDesktopView.h"
#include "tests/switching/switching_test_support.h"

#include "clock/VEClockMenuItem.h"
#include "platform/fake/VEFakeDesktopPicture.h"
#include "platform/fake/VEFakeProcesses.h"

#include <QAction>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

using Switcher = VEApplicationSwitcherMenuItem;

// Every key but the class name is missing, so the switcher falls back to its stored-item defaults.
// Comparing with a nullptr item separates those from the new-item defaults.
VEPlistDictionary classNameOnly()
{
    VEPlistDictionary d;
    d[QStringLiteral("ClassName")] = QStringLiteral("VEApplicationSwitcherMenuItem");
    return d;
}

// The visible entries of a menu: titles, "-" for separators, a leading "*" when checked.
QStringList entries(const QMenu* menu)
{
    QStringList list;
    for (const QAction* action : menu->actions()) {
        // Skipping invisible actions drops the hidden title entry the switcher keeps first, so
        // every expected list starts at the first row the user sees.
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            list << QStringLiteral("-");
        else
            list << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
    }
    return list;
}

// The empty subclass only gives these tests their own suite name; mProcesses, mFakes, activate and
// takeHidden come from SwitchingTest.
class SwitcherTest : public SwitchingTest {};

} // namespace

TEST_F(SwitcherTest, DictionaryWithOnlyTheClassNameAndNewItemDefaults)
{
    // A missing key and a new item do not default alike. For example, hidesDesktop is true for a
    // stored dictionary without the key but false for a nullptr item.
    const VEPlistDictionary d = classNameOnly();
    Switcher stored(&d);
    EXPECT_TRUE(stored.noAutoHideList().isEmpty());
    EXPECT_TRUE(stored.noAutoHideOthersList().isEmpty());
    EXPECT_FALSE(stored.autoHidesOthers());
    EXPECT_TRUE(stored.hidesDesktop());
    EXPECT_TRUE(stored.finderShouldHideOthers());
    EXPECT_FALSE(stored.showsIcon());
    EXPECT_FALSE(stored.showsText());
    EXPECT_FALSE(stored.usesLargeIcons());
    EXPECT_FALSE(stored.sortsAlphabetically());
    EXPECT_FALSE(stored.dimsHiddenApps());
    EXPECT_FALSE(stored.showsAutoHideOption());
    EXPECT_FALSE(stored.showsHideOptions());
    EXPECT_FALSE(stored.hideDesktopColor());
    // Without a stored colour the cover draws the desktop picture over the default colour. The
    // next test shows that a stored colour turns the picture off.
    EXPECT_TRUE(stored.desktopBlockerWindow()->desktopView()->drawsDesktopImage());
    EXPECT_EQ(stored.desktopBlockerWindow()->backgroundColor(), VEDesktopBlockerWindow::defaultColor());

    // nullptr means nothing was stored, so the item takes the new-item defaults, which put the
    // file manager on the no-auto-hide-others list.
    Switcher fresh(nullptr);
    EXPECT_EQ(fresh.noAutoHideOthersList(), QStringList{kFileManager});
    EXPECT_FALSE(fresh.hidesDesktop());
    EXPECT_FALSE(fresh.finderShouldHideOthers());
    EXPECT_TRUE(fresh.showsIcon());
    EXPECT_TRUE(fresh.showsText());
    EXPECT_TRUE(fresh.dimsHiddenApps());
    EXPECT_TRUE(fresh.showsAutoHideOption());
    EXPECT_TRUE(fresh.showsHideOptions());
    EXPECT_EQ(fresh.preferencesName(), QStringLiteral("Application Switcher"));
}

TEST_F(SwitcherTest, SavingWritesEveryKeyAndReadsBackInPlistlib)
{
    VEPlistDictionary d = classNameOnly();
    // Both the number 7 and the relative path are dropped, which leaves exactly the two kTerminal
    // entries the check below expects.
    d[QStringLiteral("NoAutoHideList")] = VEPlistArray{kTerminal, kTerminal, QStringLiteral("relative/x"), 7};
    d[QStringLiteral("NoAutoHideOthersList")] = VEPlistArray{kLogo};
    d[QStringLiteral("ShowIcon")] = true;
    d[QStringLiteral("SortAlphabetically")] = true;
    // The colour is stored as archived data with alpha 128. Reading it must keep the alpha and
    // hand the same colour to the cover.
    d[QStringLiteral("HideDesktopColor")] = VEColorArchive::archiveColor(QColor(10, 200, 30, 128));
    Switcher item(&d);
    // Duplicates are kept; what is not an absolute path is not an application.
    EXPECT_EQ(item.noAutoHideList(), (QStringList{kTerminal, kTerminal}));
    ASSERT_TRUE(item.hideDesktopColor());
    EXPECT_EQ(*item.hideDesktopColor(), QColor(10, 200, 30, 128));
    EXPECT_FALSE(item.desktopBlockerWindow()->desktopView()->drawsDesktopImage());
    EXPECT_EQ(item.desktopBlockerWindow()->backgroundColor(), QColor(10, 200, 30, 128));

    // Every key is written even when it holds its default. This is why loading the saved
    // dictionary and saving again gives an equal dictionary.
    const VEPlistDictionary saved = item.saveDictionary();
    for (const char* key : {"NoAutoHideList", "NoAutoHideOthersList", "AutoHide", "HideDesktop",
                            "FinderShouldHideOthers", "ShowIcon", "ShowText", "LargeIcons", "SortAlphabetically",
                            "DimHiddenApps", "ShowAutoHideOption", "ShowHideOptions", "HideDesktopColor"})
        EXPECT_TRUE(saved.count(QString::fromLatin1(key))) << key;
    // The flag must stay a plist boolean, not a number, for plistlib to print it as True.
    EXPECT_TRUE(saved.at(QStringLiteral("ShowIcon")).isBoolean());
    Switcher again(&saved);
    EXPECT_EQ(again.saveDictionary(), saved);

    // Without a colour the key is left out; data that is no colour reads as none.
    Switcher plain(nullptr);
    EXPECT_FALSE(plain.saveDictionary().count(QStringLiteral("HideDesktopColor")));
    VEPlistDictionary junk = classNameOnly();
    junk[QStringLiteral("HideDesktopColor")] = QByteArray("not a colour");
    EXPECT_FALSE(Switcher(&junk).hideDesktopColor());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("switcher.plist"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Writes the saved dictionary as an XML plist to a temporary file, so a reader outside this
    // code can check the format.
    out.write(VEPlistValue(saved).toXml());
    out.close();
    QProcess python;
    // The script prints the second NoAutoHideList entry, ShowIcon, AutoHide and the byte length of
    // the colour. The output is expected to read like "<kTerminal> True False N", where N equals
    // the archived data's size, so the colour must survive as plist data.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                 "print(d['NoAutoHideList'][1], d['ShowIcon'], d['AutoHide'], len(d['HideDesktopColor']))"),
                  file});
    // Waits at most 10 seconds for the script; a missing python3 or a parse error fails here or at
    // the output comparison.
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("%1 True False %2").arg(kTerminal).arg(saved.at(QStringLiteral("HideDesktopColor")).toData().size()));
}

TEST_F(SwitcherTest, MenuLayoutForEachOptionCombination)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    mProcesses->addApplication(kLogo, QStringLiteral("xlogo"), false);
    // Only XTerm is activated, so its row alone carries the "*" in every case below.
    activate(terminal);
    struct Case {
        bool autoHideOption;
        bool hideOptions;
        QStringList expected;
    };
    // The four cases cover every combination of the two options. The auto-hide toggle and its
    // separator come first, then the three hide commands and their separator, then the application
    // rows; the first hide command names the front application.
    const Case cases[] = {
        {false, false, {QStringLiteral("*XTerm"), QStringLiteral("xlogo")}},
        {true, false, {QStringLiteral("Auto-Hide Others"), QStringLiteral("-"), QStringLiteral("*XTerm"), QStringLiteral("xlogo")}},
        {false, true, {QStringLiteral("Hide XTerm"), QStringLiteral("Hide Others"), QStringLiteral("Show All"),
                       QStringLiteral("-"), QStringLiteral("*XTerm"), QStringLiteral("xlogo")}},
        {true, true, {QStringLiteral("Auto-Hide Others"), QStringLiteral("-"), QStringLiteral("Hide XTerm"),
                      QStringLiteral("Hide Others"), QStringLiteral("Show All"), QStringLiteral("-"),
                      QStringLiteral("*XTerm"), QStringLiteral("xlogo")}},
    };
    for (const Case& c : cases) {
        VEPlistDictionary d = classNameOnly();
        d[QStringLiteral("ShowAutoHideOption")] = c.autoHideOption;
        d[QStringLiteral("ShowHideOptions")] = c.hideOptions;
        // A new switcher per case, because the options are read from the dictionary when the item
        // is made.
        Switcher item(&d);
        item.updateApplicationList();
        ASSERT_TRUE(item.menu());
        EXPECT_EQ(entries(item.menu()), c.expected);
        // The hidden title entry comes first; no entry has a key equivalent.
        EXPECT_FALSE(item.menu()->actions().first()->isVisible());
        for (const QAction* action : item.menu()->actions())
            EXPECT_TRUE(action->shortcut().isEmpty());
    }
    // One menu, kept and filled again at every click, only when what it shows
    // changed: an application, a window, the front one, a setting.
    Switcher item(nullptr);
    item.updateApplicationList();
    const QMenu* first = item.menu();
    ASSERT_TRUE(first);
    const QList<QAction*> firstEntries = first->actions();
    // With nothing changed, a second update must keep the same QMenu and the very same QAction
    // pointers rather than building equal ones.
    item.updateApplicationList();
    EXPECT_EQ(item.menu(), first);
    EXPECT_EQ(item.menu()->actions(), firstEntries);
    // A new application counts as a change, so the next update refills the same menu object with
    // its row.
    mProcesses->addApplication(QStringLiteral("/apps/new.desktop"), QStringLiteral("Newcomer"));
    item.updateApplicationList();
    EXPECT_EQ(item.menu(), first);
    EXPECT_TRUE(entries(item.menu()).contains(QStringLiteral("Newcomer")));
    // A changed setting also counts, so after the next update the hide commands are gone.
    item.setShowsHideOptions(false);
    item.updateApplicationList();
    EXPECT_FALSE(entries(item.menu()).contains(QStringLiteral("Show All")));
}

// Filling the menu lists the windows (their titles asked of the window system)
// only of the applications that have several.
TEST_F(SwitcherTest, OnlyApplicationsOfSeveralWindowsHaveTheirWindowsListed)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    mProcesses->setWindows(terminal, {QStringLiteral("one"), QStringLiteral("two")}, 0);
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    mProcesses->setWindows(logo, {QStringLiteral("logo")});
    activate(terminal);
    Switcher item(nullptr);
    // Resetting the counter makes the check count only this fill: one window listing, for XTerm,
    // the one application with several windows.
    mProcesses->mWindowListings = 0;
    item.updateApplicationList();
    EXPECT_EQ(mProcesses->mWindowListings, 1);
    const QStringList shown = entries(item.menu());
    // Window rows are titles indented by an em space (U+2003). xlogo has one window, so it gets no
    // window row.
    EXPECT_TRUE(shown.contains(QStringLiteral("*\u2003one"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("\u2003logo")));
}

// The pointer coming to the item fills the menu, before any click.
TEST_F(SwitcherTest, ThePointerComingToTheItemFillsTheMenu)
{
    activate(mProcesses->addApplication(kTerminal, QStringLiteral("XTerm")));
    Switcher item(nullptr);
    // Before any event the menu either does not exist yet or does not yet show the checked XTerm
    // row.
    ASSERT_FALSE(item.menu() && entries(item.menu()).contains(QStringLiteral("*XTerm")));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // sendEvent delivers the enter event synchronously, so the menu is already filled when the
    // call returns.
    QCoreApplication::sendEvent(&item, &enter);
    ASSERT_TRUE(item.menu());
    EXPECT_TRUE(entries(item.menu()).contains(QStringLiteral("*XTerm")));
}

TEST_F(SwitcherTest, SortingByDisplayNameIgnoresCase)
{
    mProcesses->addApplication(QStringLiteral("/apps/b.desktop"), QStringLiteral("Beta"));
    mProcesses->addApplication(QStringLiteral("/apps/a.desktop"), QStringLiteral("alpha"));
    mProcesses->addApplication(QStringLiteral("/apps/c.desktop"), QStringLiteral("Gamma"));
    VEPlistDictionary d = classNameOnly();
    Switcher unsorted(&d);
    unsorted.updateApplicationList();
    // Unsorted, the rows follow the order the applications were added. Sorted, case is ignored, so
    // "alpha" comes before "Beta"; an ordering by character code would put "Beta" first.
    EXPECT_EQ(entries(unsorted.menu()), (QStringList{QStringLiteral("Beta"), QStringLiteral("alpha"), QStringLiteral("Gamma")}));
    d[QStringLiteral("SortAlphabetically")] = true;
    Switcher sorted(&d);
    sorted.updateApplicationList();
    EXPECT_EQ(entries(sorted.menu()), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
}

TEST_F(SwitcherTest, MenuCommandsReachTheProcesses)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    const auto clock = mProcesses->addApplication(kClock, QStringLiteral("xclock"));
    VEPlistDictionary d = classNameOnly();
    d[QStringLiteral("NoAutoHideList")] = VEPlistArray{kClock};
    d[QStringLiteral("ShowHideOptions")] = true;
    Switcher item(&d);
    // With nothing saved yet: nothing is hidden.
    item.hideFrontApplication();
    item.hideOtherApplications();
    EXPECT_TRUE(takeHidden().empty());

    // Activating the terminal and updating gives the switcher a saved front application for the
    // hide commands to act on.
    activate(terminal);
    item.updateApplicationList();
    QAction* logoEntry = nullptr;
    // Application rows carry the application's path as their data, which is how xlogo's row is
    // found and how triggering it reaches the processes as a front request.
    for (QAction* action : item.menu()->actions())
        if (action->data() == kLogo)
            logoEntry = action;
    ASSERT_TRUE(logoEntry);
    logoEntry->trigger();
    EXPECT_EQ(mProcesses->mFrontRequests.back(), logo);

    item.hideOtherApplications(); // the saved front application is still the terminal
    EXPECT_EQ(takeHidden(), std::vector<VEApplicationHandle>{logo});
    item.hideFrontApplication();
    EXPECT_EQ(takeHidden(), std::vector<VEApplicationHandle>{terminal});
    // Show All makes every application visible again, the clock of the NoAutoHideList included.
    item.showAllApplications();
    EXPECT_TRUE(mProcesses->process(terminal)->visible);
    EXPECT_TRUE(mProcesses->process(logo)->visible);
    EXPECT_TRUE(mProcesses->process(clock)->visible);
}

TEST_F(SwitcherTest, AutoHideDecisions)
{
    struct Case {
        const char* name;
        // Going by the case names, the fields in order are: mode on, front path, no-trigger list,
        // front is the file manager, the file manager's own setting, and shift held.
        Switcher::AutoHideInputs in;
        bool hides;
    };
    const QStringList noTrigger{kFileManager, kClock};
    // Only "another application" and "fileManager with its setting on" hide. Each other case
    // changes one input from a hiding case; for example, "no-trigger list" differs only in the
    // path being kClock, which is on the list.
    const Case cases[] = {
        {"mode off", {false, kLogo, noTrigger, false, true, false}, false},
        {"another application", {true, kLogo, noTrigger, false, true, false}, true},
        {"no-trigger list", {true, kClock, noTrigger, false, true, false}, false},
        {"fileManager with its setting on", {true, kFileManager, {}, true, true, false}, true},
        {"fileManager with its setting off", {true, kFileManager, {}, true, false, false}, false},
        {"shift held", {true, kLogo, noTrigger, false, true, true}, false},
        {"empty path", {true, QString(), noTrigger, false, true, false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Switcher::shouldHideOthers(c.in), c.hides) << c.name;

    // The cover is up for one combination only, with the first two arguments true and the third
    // false. Each following line flips a single argument.
    EXPECT_TRUE(Switcher::coverShouldBeUp(true, true, false));
    EXPECT_FALSE(Switcher::coverShouldBeUp(true, true, true));
    EXPECT_FALSE(Switcher::coverShouldBeUp(false, true, false));
    EXPECT_FALSE(Switcher::coverShouldBeUp(true, false, false));
}

TEST_F(SwitcherTest, FollowingTheFrontApplicationHidesTheOthers)
{
    const auto terminal = mProcesses->addApplication(kTerminal, QStringLiteral("XTerm"));
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    const auto clock = mProcesses->addApplication(kClock, QStringLiteral("xclock"));
    const auto fileManager = mProcesses->addApplication(kFileManager, QStringLiteral("Files"));
    VEPlistDictionary d = classNameOnly();
    d[QStringLiteral("AutoHide")] = true;
    d[QStringLiteral("ShowText")] = true;
    d[QStringLiteral("HideDesktop")] = false;
    d[QStringLiteral("FinderShouldHideOthers")] = false;
    d[QStringLiteral("NoAutoHideList")] = VEPlistArray{kClock};
    d[QStringLiteral("NoAutoHideOthersList")] = VEPlistArray{kTerminal};
    Switcher item(&d);
    // Making the switcher can already hide applications. Taking them here leaves only what each
    // activation causes for the checks below.
    takeHidden();

    activate(logo);
    EXPECT_EQ(item.title(), QStringLiteral("xlogo"));
    // The clock stays because it is on NoAutoHideList. The file manager is hidden because it is on
    // neither list in this dictionary, and xlogo, the front application, is never hidden.
    EXPECT_EQ(takeHidden(), (std::vector<VEApplicationHandle>{terminal, fileManager}));
    // The same application again changes nothing.
    activate(logo);
    EXPECT_TRUE(takeHidden().empty());
    // An application of the no-trigger list hides nothing.
    activate(terminal);
    EXPECT_EQ(item.title(), QStringLiteral("XTerm"));
    EXPECT_TRUE(takeHidden().empty());
    // The file manager with its setting off hides nothing.
    activate(fileManager);
    EXPECT_TRUE(takeHidden().empty());
    // Shift held: nothing hidden, but the strip follows.
    mFakes->input->mModifiers = 0x0200;
    activate(logo);
    EXPECT_TRUE(takeHidden().empty());
    EXPECT_EQ(item.title(), QStringLiteral("xlogo"));
    mFakes->input->mModifiers = 0;
    // This program in front: the visible application stands for it.
    mProcesses->setActive(kVEThisProgram);
    // The notification is posted by hand after setActive; the title stays xlogo rather than naming
    // this program.
    VENotificationCenter::defaultCenter().postNotificationName(kVelmoraFrontApplicationDidChangeNotification, nullptr);
    EXPECT_EQ(item.title(), QStringLiteral("xlogo"));
    (void)clock;
}

TEST_F(SwitcherTest, CoverFadesWithTheModeAndTheFileManager)
{
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    const auto fileManager = mProcesses->addApplication(kFileManager, QStringLiteral("Files"));
    activate(logo);
    VEPlistDictionary d = classNameOnly();
    // Without the HideDesktop key the stored default keeps the cover option on, while AutoHide is
    // off, so the cover starts hidden.
    Switcher item(&d); // the cover option is on
    VEDesktopBlockerWindow* window = item.desktopBlockerWindow();
    VEDesktopView* view = window->desktopView();
    EXPECT_FALSE(window->isVisible());

    int toggles = 0;
    QObject observer;
    // The observer counts the item's mode-change notifications: one per toggle.
    VENotificationCenter::defaultCenter().addObserver(&observer, kVEAutoHideOthersModeDidChangeNotification, &item,
                                                      [&](const VENotification&) { ++toggles; });
    item.toggleAutoHideOthers();
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->fadeDirection(), 1);
    // A fade in starts at opacity 0. Each _fadeStep adds 0.3 up to a ceiling of 1.0, giving 0.3,
    // 0.6, 0.9, 1.0, after which the view stops fading.
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 0.0);
    const double upSteps[] = {0.3, 0.6, 0.9, 1.0};
    for (double expected : upSteps) {
        view->_fadeStep();
        EXPECT_NEAR(window->windowOpacity(), expected, 0.01);
    }
    EXPECT_FALSE(view->isFading());

    // The file manager in front: the cover fades out (0.7, 0.4, 0.1, off).
    activate(fileManager);
    EXPECT_EQ(view->fadeDirection(), -1);
    for (double expected : {0.7, 0.4, 0.1}) {
        view->_fadeStep();
        EXPECT_NEAR(window->windowOpacity(), expected, 0.01);
        EXPECT_TRUE(window->isVisible());
    }
    // Stepping 0.3 down from 0.1 would go below zero, so this fourth step hides the window and
    // ends the fade.
    view->_fadeStep();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(view->isFading());

    // Back to another application: up again; turning the mode off fades it out
    // and shows nothing.
    activate(logo);
    EXPECT_EQ(view->fadeDirection(), 1);
    takeHidden();
    item.toggleAutoHideOthers();
    EXPECT_EQ(view->fadeDirection(), -1); // turned round mid-fade
    EXPECT_TRUE(std::none_of(mProcesses->mShowHideRequests.begin(), mProcesses->mShowHideRequests.end(),
                             [](const auto& r) { return r.second; }));
    // Runs the turned-round fade to its end, however many steps remain.
    while (view->isFading())
        view->_fadeStep();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(toggles, 2);
}

TEST(DesktopViewTest, PlacementRectangles)
{
    const VESize view{1024, 768};
    auto same = [](const VERect& a, const VERect& b) {
        return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
    };
    // Scaling 0 fills the view and keeps the proportions. 1600 x 1000 scales by the larger ratio,
    // 768 / 1000 = 0.768, giving 1228 x 768 centred at (1024 - 1228) / 2 = -102. 1024 x 900 keeps
    // scale 1 and is centred at y = (768 - 900) / 2 = -66.
    EXPECT_TRUE(same(VEDesktopView::destinationRect(view, {1600, 1000}, 0), VERect(-102, 0, 1228, 768)));
    EXPECT_TRUE(same(VEDesktopView::destinationRect(view, {1024, 900}, 0), VERect(0, -66, 1024, 900)));
    // Scaling 1 stretches the image to the whole view, whatever its proportions.
    EXPECT_TRUE(same(VEDesktopView::destinationRect(view, {800, 600}, 1), VERect(0, 0, 1024, 768)));
    // Scaling 2 and 3 both centre the image at its own size: (1024 - 801) / 2 = 111.5 gives 112,
    // and (768 - 601) / 2 = 83.5 gives 84.
    EXPECT_TRUE(same(VEDesktopView::destinationRect(view, {801, 601}, 2), VERect(112, 84, 801, 601)));
    EXPECT_TRUE(same(VEDesktopView::destinationRect(view, {801, 601}, 3), VERect(112, 84, 801, 601)));
    EXPECT_TRUE(VEDesktopView::destinationRect(view, {0, 0}, 0).isEmpty());
}

TEST_F(SwitcherTest, CoverDrawsTheDesktopPictureAndReadsItAgainWhenItChanges)
{
    VEFakeDesktopPicture* desktop = mFakes->desktopPicture;
    QImage red(64, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture is given scaling 2, which centres it at its own size in the screen.
    desktop->mPicture = VEDesktopPicture{red, 2};
    VEDesktopBlockerWindow window;
    VEDesktopView* view = window.desktopView();
    view->setDrawsDesktopImage(true);
    // grab paints the window, and painting is what makes the view read and cache the picture.
    QImage shot = window.grab().toImage();
    EXPECT_TRUE(view->hasCachedImage());
    EXPECT_EQ(view->scalingType(), 2);
    // Centred in the 1440 x 900 screen; the cover's colour around it.
    EXPECT_EQ(shot.pixelColor(720, 450), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(10, 10), VEDesktopBlockerWindow::defaultColor());

    // The settings change: the view forgets the picture and reads the new one
    // when it draws next.
    const int reads = desktop->mReads;
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(Qt::green);
    // setPicture tells the listeners of the change. The view only drops its cache, so the read
    // count stays the same until the next paint.
    desktop->setPicture(green, 1);
    EXPECT_FALSE(view->hasCachedImage());
    EXPECT_EQ(desktop->mReads, reads);
    shot = window.grab().toImage();
    EXPECT_EQ(desktop->mReads, reads + 1);
    EXPECT_EQ(view->scalingType(), 1);
    // Scaling 1 stretches the 16 x 16 green picture over the screen, so even a corner pixel is
    // green.
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::green));
}

// A cover that never draws the desktop picture (most never go up) does not
// follow the desktop's settings: the real service loads their machinery only
// for a listener.
TEST_F(SwitcherTest, TheDesktopSettingsAreFollowedOnlyOnceTheCoverDrawsThePicture)
{
    VEFakeDesktopPicture* desktop = mFakes->desktopPicture;
    QImage red(64, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    desktop->mPicture = VEDesktopPicture{red, 2};
    const int before = desktop->changeListeners();
    Switcher item(nullptr);
    VEDesktopBlockerWindow window;
    // Neither the switcher nor a cover that has not drawn the picture adds a change listener.
    EXPECT_EQ(desktop->changeListeners(), before);
    window.desktopView()->setDrawsDesktopImage(true);
    window.grab();
    EXPECT_EQ(desktop->changeListeners(), before + 1);
    window.grab();
    // A second paint does not register again; the view listens once.
    EXPECT_EQ(desktop->changeListeners(), before + 1);
}

TEST_F(SwitcherTest, ClickOnTheCoverBringsTheFileManagerToTheFront)
{
    const auto fileManager = mProcesses->addApplication(kFileManager, QStringLiteral("Files"));
    const auto logo = mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    activate(logo);
    VEDesktopBlockerWindow window;
    // A press on the view asks the processes to bring the file manager to the front, even though
    // xlogo is active.
    window.desktopView()->mouseDown();
    ASSERT_FALSE(mProcesses->mFrontRequests.empty());
    EXPECT_EQ(mProcesses->mFrontRequests.back(), fileManager);

    // The window takes the menu-bar screen's frame, and again when it changes.
    EXPECT_EQ(window.geometry().size(), QSize(1440, 900));
    ASSERT_FALSE(mFakes->screens->mScreens.empty());
    const VEScreen saved = mFakes->screens->mScreens.front();
    mFakes->screens->mScreens.front().frame = VERect(0, 0, 800, 600);
    // The window does not follow the screen by itself here: updateFrame reads the first screen's
    // frame again.
    window.updateFrame();
    EXPECT_EQ(window.geometry().size(), QSize(800, 600));
    mFakes->screens->mScreens.front() = saved;
}

TEST_F(SwitcherTest, AFadeAskedForMidwayTurnsRound)
{
    VEDesktopBlockerWindow window;
    VEDesktopView* view = window.desktopView();
    view->fadeIn();
    view->_fadeStep(); // 0.3
    view->fadeOut();   // turns round from 0.3
    EXPECT_EQ(view->fadeDirection(), -1);
    view->_fadeStep();
    // Turned round at 0.3, one step down of 0.3 reaches 0, which hides the window and ends the
    // fade.
    EXPECT_NEAR(window.windowOpacity(), 0.0, 0.01);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(view->isFading());
    // The oldest toolkits step by 0.7.
    mFakes->toolkit->mVersion = 600;
    view->fadeIn();
    // At a step of 0.7 a fade in takes two steps: 0.7, then 1.4 held to 1.0.
    view->_fadeStep();
    EXPECT_NEAR(window.windowOpacity(), 0.7, 0.01);
    view->_fadeStep();
    EXPECT_NEAR(window.windowOpacity(), 1.0, 0.01);
    EXPECT_FALSE(view->isFading());
}

TEST_F(SwitcherTest, WithNothingInFrontTheStripNeverShowsAPlaceholder)
{
    mProcesses->addApplication(kLogo, QStringLiteral("xlogo"));
    // No application is in front, so the switcher has no saved application dictionary to take a
    // title from.
    mProcesses->setActive(kVENoApplication);
    Switcher item(nullptr);
    EXPECT_FALSE(item.savedAppDict());
    EXPECT_NE(item.title().value_or(QString()), QStringLiteral("No Title"));
    // The first real change takes over.
    activate(mProcesses->mProcesses.front().application.handle);
    EXPECT_EQ(item.title(), QStringLiteral("xlogo"));
}
