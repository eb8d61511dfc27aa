/*
 * Tests VEWorkspace against a fake process list; SetUp installs a fake platform and makes a new
 * workspace for every test. A test adds applications to VEFakeProcesses, calls one workspace
 * operation, then checks what the fake recorded: front requests, show and hide requests, quit
 * events or list queries. Operations that take a path act on the first launched entry with exactly
 * that path, while the serial-number forms act on any process. Hiding by path follows a rule
 * around the file manager (kFinder): hiding the only visible application brings kFinder forward
 * first, and hiding kFinder when it alone is visible does nothing. The current visible application
 * is kept until a front-change notification arrives, and a last test checks this through the
 * shared workspace.
 */
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VENotificationCenter.h"
#include "services/VEWorkspaceAdditions.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Paths double as application identities: the workspace matches them exactly and case-sensitively,
// and kFinder counts as the file manager only once installFinder names it the default.
const QString kFinder = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
const QString kEditor = QStringLiteral("/usr/share/applications/editor.desktop");
const QString kTerminal = QStringLiteral("/usr/share/applications/debian-xterm.desktop");
const QString kClock = QStringLiteral("/usr/bin/xclock");

class WorkspaceTest : public ::testing::Test {
protected:
    // Only pointers into the installed fake platform are kept, and the fixture does not own the
    // fakes; the workspace is made last, once the fake platform is in place.
    void SetUp() override
    {
        mFakes = &installFakePlatform();
        mProcesses = mFakes->processes;
        mWorkspace = std::make_unique<VEWorkspace>();
    }

    // The Finder as the user's default file manager, installed at its entry.
    void installFinder(bool running)
    {
        // Both steps are needed for finderApplicationPath to answer when nothing is running:
        // naming the default location gives no path until its entry exists (see
        // FinderPathIsNoneUntilOneExists).
        mProcesses->mFileManagerLocation = kFinder;
        mProcesses->mExistingFiles.insert(kFinder);
        // mFinderPSN is set only when running is true; otherwise it keeps its default value.
        if (running)
            mFinderPSN = mProcesses->addApplication(kFinder, QStringLiteral("Files"));
    }

    // Counts only the hide requests (visible == false) among the recorded show and hide requests;
    // for example [(a,false),(b,true),(c,false)] gives 2.
    int hideRequests() const
    {
        int n = 0;
        for (const auto& [psn, visible] : mProcesses->mShowHideRequests)
            n += visible ? 0 : 1;
        return n;
    }

    VEFakePlatform* mFakes = nullptr;
    VEFakeProcesses* mProcesses = nullptr;
    std::unique_ptr<VEWorkspace> mWorkspace;
    VEProcessSerialNumber mFinderPSN;
};

} // namespace

// The listed entry carries the path, the name and the two serial-number words, and the words
// decode back to the serial number addApplication returned, which is neither of the two reserved
// values.
TEST_F(WorkspaceTest, ApplicationDictionariesCarryTheFourKeys)
{
    const auto psn = mProcesses->addApplication(kEditor, QStringLiteral("Editor"));
    const auto launched = mWorkspace->launchedApplications();
    ASSERT_EQ(launched.size(), 1u);
    const VEApplicationDictionary& app = launched.front();
    EXPECT_EQ(app.at(kVEApplicationPathKey).toString(), kEditor);
    EXPECT_EQ(app.at(kVEApplicationNameKey).toString(), QStringLiteral("Editor"));
    EXPECT_EQ(VEWorkspace::PSNForApplicationDictionary(app), psn);
    EXPECT_NE(psn, kVENoProcess);
    EXPECT_NE(psn, kVECurrentProcess);
}

// The serial number is decoded from the dictionary's high and low words alone: high 1 with low
// 0xFFFFFFFF, the largest low word, gives {1, 0xFFFFFFFF}.
TEST_F(WorkspaceTest, PSNOfADictionaryComesFromItsOwnEntries)
{
    VEApplicationDictionary dictionary;
    dictionary[kVEApplicationPSNHighKey] = 0x1;
    dictionary[kVEApplicationPSNLowKey] = static_cast<qint64>(0xFFFFFFFFLL);
    EXPECT_EQ(VEWorkspace::PSNForApplicationDictionary(dictionary), (VEProcessSerialNumber{1, 0xFFFFFFFFu}));
    EXPECT_EQ(mProcesses->mListQueries, 0); // the platform is not asked

    // Missing, mistyped or out-of-range words address no process.
    const std::vector<std::pair<VEPlistValue, VEPlistValue>> bad = {
        {VEPlistValue(), VEPlistValue(5)},
        {VEPlistValue(QStringLiteral("1")), VEPlistValue(5)},
        {VEPlistValue(-1), VEPlistValue(5)},
        {VEPlistValue(1), VEPlistValue(static_cast<qint64>(0x100000000LL))},
    };
    // Each pair holds one fault: a missing high word, a string, a negative word, or a low word of
    // 0x100000000, one past the 32-bit range; every one of them decodes to kVENoProcess.
    for (const auto& [high, low] : bad) {
        VEApplicationDictionary d;
        // A none high value stands for a missing key, so the key is left out of the dictionary
        // rather than stored as none.
        if (!high.isNone())
            d[kVEApplicationPSNHighKey] = high;
        d[kVEApplicationPSNLowKey] = low;
        EXPECT_EQ(VEWorkspace::PSNForApplicationDictionary(d), kVENoProcess);
    }
}

// Two entries share kEditor with kClock between them; every path-based call below must pick the
// first one, launched earliest.
TEST_F(WorkspaceTest, PathOperationsActOnTheFirstEntryWithThePath)
{
    const auto first = mProcesses->addApplication(kEditor);
    mProcesses->addApplication(kClock);
    const auto second = mProcesses->addApplication(kEditor);
    EXPECT_EQ(mWorkspace->PSNForApplication(kEditor), first);
    EXPECT_EQ(mWorkspace->PSNForApplication(kEditor.toUpper()), kVENoProcess); // exact, case-sensitive

    // Each call records one request against the first entry; show and hide requests are kept in
    // call order, so the hide comes before the show.
    mWorkspace->setFrontApplication(kEditor);
    mWorkspace->quitApplication(kEditor);
    mWorkspace->hideApplication(kEditor);
    mWorkspace->showApplication(kEditor);
    ASSERT_EQ(mProcesses->mFrontRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mFrontRequests[0], first);
    ASSERT_EQ(mProcesses->mQuitEvents.size(), 1u);
    EXPECT_EQ(mProcesses->mQuitEvents[0], first);
    ASSERT_EQ(mProcesses->mShowHideRequests.size(), 2u);
    EXPECT_EQ(mProcesses->mShowHideRequests[0], std::make_pair(first, false));
    EXPECT_EQ(mProcesses->mShowHideRequests[1], std::make_pair(first, true));
    // The second entry was never addressed, so it keeps the visible state it was added with.
    EXPECT_TRUE(mProcesses->process(second)->visible);
    // Hiding only the first entry by hand, with the second still visible, shows that
    // isVisibleApplication reads the first match and not any match.
    mProcesses->process(first)->visible = false;
    EXPECT_FALSE(mWorkspace->isVisibleApplication(kEditor)); // the first one decides
}

// Neither an unknown or empty path nor kVENoProcess reaches the fake: every request list stays
// empty and both visibility queries answer false.
TEST_F(WorkspaceTest, UnknownPathsDoNothing)
{
    mProcesses->addApplication(kEditor);
    const QString missing = QStringLiteral("/nowhere/app.desktop");
    mWorkspace->setFrontApplication(missing);
    mWorkspace->hideApplication(QString());
    mWorkspace->showApplication(missing);
    mWorkspace->quitApplication(missing);
    mWorkspace->setFrontApplicationWithPSN(kVENoProcess);
    mWorkspace->hideApplicationWithPSN(kVENoProcess);
    mWorkspace->showApplicationWithPSN(kVENoProcess);
    mWorkspace->quitApplicationWithPSN(kVENoProcess);
    EXPECT_FALSE(mWorkspace->isVisibleApplication(missing));
    EXPECT_FALSE(mWorkspace->isVisibleApplicationWithPSN(kVENoProcess));
    EXPECT_TRUE(mProcesses->mFrontRequests.empty());
    EXPECT_TRUE(mProcesses->mShowHideRequests.empty());
    EXPECT_TRUE(mProcesses->mQuitEvents.empty());
}

// An entry with an empty path is never matched by the empty path, so path-based calls skip it; the
// serial-number forms and the visible and hidden lists still include it, its path given as an
// empty string.
TEST_F(WorkspaceTest, AnApplicationWithoutAPathIsNotNamedByTheEmptyPath)
{
    const auto nameless = mProcesses->addApplication(QString(), QStringLiteral("Remote"));
    EXPECT_EQ(mWorkspace->PSNForApplication(QString()), kVENoProcess);
    mWorkspace->quitApplication(QString());
    mWorkspace->hideApplication(QString());
    EXPECT_TRUE(mProcesses->mQuitEvents.empty());
    EXPECT_TRUE(mProcesses->mShowHideRequests.empty());
    // It is still listed and reached by its serial number.
    EXPECT_EQ(mWorkspace->visibleApplications(), QStringList{QString()});
    mWorkspace->hideApplicationWithPSN(nameless);
    EXPECT_EQ(mWorkspace->hiddenApplications(), QStringList{QString()});
}

// setCurrentApplicationFront addresses this program through kVECurrentProcess rather than a
// looked-up serial number, and the fake front process takes that value.
TEST_F(WorkspaceTest, ThisProgramIsBroughtFrontWithItsOwnSerialNumber)
{
    mWorkspace->setCurrentApplicationFront();
    ASSERT_EQ(mProcesses->mFrontRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mFrontRequests[0], kVECurrentProcess);
    EXPECT_EQ(mFakes->frontProcess->frontProcess(), kVECurrentProcess); // the fake front follows
}

// The third argument of addApplication sets the visible flag; both lists keep launch order, so
// together they split the four paths without reordering them.
TEST_F(WorkspaceTest, VisibleAndHiddenListsPartitionTheLaunchedApplicationsInOrder)
{
    mProcesses->addApplication(kEditor, {}, true);
    mProcesses->addApplication(kClock, {}, false);
    mProcesses->addApplication(kTerminal, {}, true);
    mProcesses->addApplication(QStringLiteral("/usr/bin/xeyes"), {}, false);
    EXPECT_EQ(mWorkspace->visibleApplications(), QStringList({kEditor, kTerminal}));
    EXPECT_EQ(mWorkspace->hiddenApplications(), QStringList({kClock, QStringLiteral("/usr/bin/xeyes")}));
}

// Four steps, each starting from the visibility left or set just before it; mFrontRequests is
// never cleared here, so the single front request in the third step also shows the first two made
// none.
TEST_F(WorkspaceTest, HidingTheOnlyVisibleApplicationFollowsTheFinderRule)
{
    installFinder(true);
    const auto editor = mProcesses->addApplication(kEditor);

    // Two visible: a plain hide.
    mWorkspace->hideApplication(kEditor);
    EXPECT_TRUE(mProcesses->mFrontRequests.empty());
    EXPECT_FALSE(mProcesses->process(editor)->visible);

    // The Finder alone visible: hiding it does nothing.
    mProcesses->mShowHideRequests.clear();
    // kEditor was hidden by the first step, so kFinder is the only visible application and hiding
    // it sends nothing.
    mWorkspace->hideApplication(kFinder);
    EXPECT_TRUE(mProcesses->mShowHideRequests.empty());
    EXPECT_TRUE(mProcesses->process(mFinderPSN)->visible);

    // Another application alone visible: the Finder comes to the front first.
    mProcesses->process(editor)->visible = true;
    // Now kEditor is the only visible application: the workspace brings kFinder to the front
    // before it hides kEditor.
    mProcesses->process(mFinderPSN)->visible = false;
    mWorkspace->hideApplication(kEditor);
    ASSERT_EQ(mProcesses->mFrontRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mFrontRequests[0], mFinderPSN);
    ASSERT_EQ(mProcesses->mShowHideRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mShowHideRequests[0], std::make_pair(editor, false));

    // hideApplicationWithPSN applies no Finder rule.
    mProcesses->mShowHideRequests.clear();
    // kFinder is the only visible application again, yet the serial-number form hides it, as
    // hideRequests counts.
    mProcesses->process(mFinderPSN)->visible = true;
    mProcesses->process(editor)->visible = false;
    mWorkspace->hideApplicationWithPSN(mFinderPSN);
    EXPECT_EQ(hideRequests(), 1);
}

// With no default file manager there is nothing to bring forward, so the lone visible application
// is hidden and no front request is made.
TEST_F(WorkspaceTest, HidingTheOnlyVisibleApplicationWithoutAFinderStillHides)
{
    const auto editor = mProcesses->addApplication(kEditor);
    mWorkspace->hideApplication(kEditor);
    EXPECT_TRUE(mProcesses->mFrontRequests.empty());
    EXPECT_FALSE(mProcesses->process(editor)->visible);
}

// kTerminal is made active to show that the active application gets no exemption: only a named
// path keeps an application visible.
TEST_F(WorkspaceTest, HideAllExceptHidesEverythingNotNamed)
{
    const auto editor = mProcesses->addApplication(kEditor);
    const auto clock = mProcesses->addApplication(kClock);
    const auto terminal = mProcesses->addApplication(kTerminal);
    mProcesses->setActive(terminal);

    struct Case {
        QStringList except;
        std::vector<VEProcessSerialNumber> hidden;
    };
    // Hide requests come in launch order, so each expected list is written in that order.
    const std::vector<Case> cases = {
        {{}, {editor, clock, terminal}},                       // nil / empty: the front one too
        {{kTerminal}, {editor, clock}},                        // the front one named: stays
        {{kTerminal, kEditor, QStringLiteral("/x")}, {clock}}, // unknown names are harmless
    };
    for (const auto& c : cases) {
        mProcesses->mShowHideRequests.clear();
        // Every entry is made visible again so each case starts alike and its expected hides come
        // from this call alone.
        for (auto& p : mProcesses->mProcesses)
            p.visible = true;
        mWorkspace->hideAllApplicationsExcept(c.except);
        ASSERT_EQ(mProcesses->mShowHideRequests.size(), c.hidden.size()) << c.except.join(',').toStdString();
        for (size_t i = 0; i < c.hidden.size(); ++i)
            EXPECT_EQ(mProcesses->mShowHideRequests[i], std::make_pair(c.hidden[i], false));
    }
    // The Finder rule does not apply: a lone visible application is hidden without activation.
    installFinder(true);
    // Cleared so that the empty check below covers hideAllApplications alone.
    mProcesses->mFrontRequests.clear();
    mWorkspace->hideAllApplications();
    EXPECT_TRUE(mWorkspace->visibleApplications().isEmpty());
    EXPECT_TRUE(mProcesses->mFrontRequests.empty());
}

// Only the two hidden entries get a show request, each once and in launch order; kEditor, already
// visible, gets none.
TEST_F(WorkspaceTest, ShowAllUnhidesEachHiddenApplicationOnce)
{
    mProcesses->addApplication(kEditor, {}, true);
    const auto clock = mProcesses->addApplication(kClock, {}, false);
    const auto terminal = mProcesses->addApplication(kTerminal, {}, false);
    mWorkspace->showAllApplications();
    ASSERT_EQ(mProcesses->mShowHideRequests.size(), 2u);
    EXPECT_EQ(mProcesses->mShowHideRequests[0], std::make_pair(clock, true));
    EXPECT_EQ(mProcesses->mShowHideRequests[1], std::make_pair(terminal, true));
    EXPECT_TRUE(mWorkspace->hiddenApplications().isEmpty());
}

TEST_F(WorkspaceTest, QuitNeverTargetsTheFinder)
{
    installFinder(true);
    const auto editor = mProcesses->addApplication(kEditor);
    // Quitting by path leaves out the process whose path is the file manager's, while kEditor
    // still gets its quit event below.
    mWorkspace->quitApplication(kFinder);
    EXPECT_TRUE(mProcesses->mQuitEvents.empty());
    mWorkspace->quitApplication(kEditor);
    ASSERT_EQ(mProcesses->mQuitEvents.size(), 1u);
    EXPECT_EQ(mProcesses->mQuitEvents[0], editor);
    // The serial-number form sends to anything, the Finder included.
    mWorkspace->quitApplicationWithPSN(mFinderPSN);
    // The serial-number form sends a second quit event, this time to the file manager.
    EXPECT_EQ(mProcesses->mQuitEvents.size(), 2u);
}

// The file manager is matched by its entry's file name, not by the full path: an entry of that
// name in another folder counts, and the first such entry launched is the one found.
TEST_F(WorkspaceTest, FinderPathIsFoundRunningOrInstalledAndThenKept)
{
    // Running: the first launched application whose entry has the file manager's name.
    mProcesses->mFileManagerLocation = kFinder;
    const QString elsewhere = QStringLiteral("/home/user/.local/share/applications/org.example.Files.desktop");
    mProcesses->addApplication(kEditor);
    mProcesses->addApplication(elsewhere);
    EXPECT_EQ(mWorkspace->finderApplicationPath(), elsewhere);

    // Kept even when another copy runs later and the first one quits.
    mProcesses->mProcesses.clear();
    // The path found first is kept: with that entry gone and kFinder itself running, the answer is
    // still the other folder's path.
    mProcesses->addApplication(kFinder);
    EXPECT_EQ(mWorkspace->finderApplicationPath(), elsewhere);
}

TEST_F(WorkspaceTest, FinderPathIsNoneUntilOneExists)
{
    mProcesses->addApplication(kEditor);
    EXPECT_EQ(mWorkspace->finderApplicationPath(), std::nullopt); // no default file manager
    mProcesses->mFileManagerLocation = kFinder;
    // The default location is named but its entry is not installed, so there is still no path.
    EXPECT_EQ(mWorkspace->finderApplicationPath(), std::nullopt); // its entry is not installed
    // Asked a second time, still none: a missing answer is not kept, which is why the lookup after
    // the entry is installed succeeds.
    EXPECT_EQ(mWorkspace->finderApplicationPath(), std::nullopt);
    mProcesses->mExistingFiles.insert(kFinder);
    EXPECT_EQ(mWorkspace->finderApplicationPath(), kFinder);
    // Once found, the path is kept even after its entry is removed.
    mProcesses->mExistingFiles.clear();
    EXPECT_EQ(mWorkspace->finderApplicationPath(), kFinder);
}

// The answer is recomputed only when the front-change notification is posted, and a post while
// this program is in front leaves it unchanged; between notifications the same dictionary comes
// back.
TEST_F(WorkspaceTest, CurrentVisibleApplicationFollowsFrontChangesOtherThanThisProgram)
{
    const auto editor = mProcesses->addApplication(kEditor);
    const auto clock = mProcesses->addApplication(kClock);
    auto& center = VENotificationCenter::defaultCenter();
    // A posting object and a null poster both refresh the answer, so the observer does not filter
    // by sender.
    QObject poster;
    auto path = [&] {
        const auto app = mWorkspace->currentVisibleApplication();
        return app ? app->at(kVEApplicationPathKey).toString() : QString();
    };

    // The first call computes the answer from the active application and registers the workspace's
    // observer.
    mProcesses->setActive(clock);
    EXPECT_EQ(path(), kClock);
    const auto first = mWorkspace->currentVisibleApplication();

    // This program in front: no active application; the answer stays.
    mProcesses->setActive(kVECurrentProcess);
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), &poster);
    EXPECT_EQ(mWorkspace->currentVisibleApplication(), first);

    mProcesses->setActive(editor);
    EXPECT_EQ(path(), kClock); // only the notification refreshes it
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), nullptr);
    EXPECT_EQ(path(), kEditor);
}

TEST_F(WorkspaceTest, CurrentVisibleApplicationFallsBackToTheFirstLaunchedOne)
{
    // With no applications there is no answer; with none active, the first launched application is
    // used.
    EXPECT_EQ(mWorkspace->currentVisibleApplication(), std::nullopt);
    mProcesses->addApplication(kTerminal);
    mProcesses->addApplication(kEditor);
    const auto app = mWorkspace->currentVisibleApplication(); // tried again after none
    ASSERT_TRUE(app);
    EXPECT_EQ(app->at(kVEApplicationPathKey).toString(), kTerminal);
}

// The observer is added on the first call to currentVisibleApplication, once however often it is
// called, and removed when the workspace is destroyed.
TEST_F(WorkspaceTest, ObserverGoesWithTheWorkspace)
{
    auto& center = VENotificationCenter::defaultCenter();
    const size_t before = center.observationCount();
    mWorkspace->currentVisibleApplication();
    mWorkspace->currentVisibleApplication();
    EXPECT_EQ(center.observationCount(), before + 1); // registered once
    mWorkspace.reset();
    EXPECT_EQ(center.observationCount(), before);
    // With the observer removed, this post after destruction reaches nothing of the destroyed
    // workspace.
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), nullptr);
}

// Each call is passed to the fake and reports its result; the recorded lists show that the refused
// calls below never reached it.
TEST_F(WorkspaceTest, WorkspaceOperationsReachThePlatform)
{
    EXPECT_TRUE(mWorkspace->launchApplication(kEditor));
    EXPECT_TRUE(mWorkspace->openFile(QStringLiteral("/tmp/a.txt")));
    EXPECT_TRUE(mWorkspace->openURL(QUrl(QStringLiteral("https://example.org/velmora/"))));
    EXPECT_TRUE(mWorkspace->selectFileInFileViewerRootedAtPath(QStringLiteral("/tmp/a.txt"), QString()));
    // An empty path and an empty URL are refused without a platform call: mOpened holds only the
    // one path opened above.
    EXPECT_FALSE(mWorkspace->openFile(QString()));
    EXPECT_FALSE(mWorkspace->openURL(QUrl()));
    EXPECT_EQ(mProcesses->mLaunched, QStringList{kEditor});
    EXPECT_EQ(mProcesses->mOpened, QStringList{QStringLiteral("/tmp/a.txt")});
    EXPECT_EQ(mProcesses->mSelected, QStringList{QStringLiteral("/tmp/a.txt")});
    // With the fake made to fail, openFile reports the failure as false.
    mProcesses->mOpenSucceeds = false;
    EXPECT_FALSE(mWorkspace->openFile(QStringLiteral("/tmp/missing")));
}

// What the shared workspace is for: one answer for every item. The current
// visible application one use found is what another use gets, until a front
// change is reported, which every use then sees.
TEST(WorkspaceShared, EveryUseSharesTheCurrentVisibleApplication)
{
    // The shared workspace lives across tests and may hold an answer from an earlier one, so a
    // notification is posted before the answer is relied on.
    VEFakeProcesses* processes = installFakePlatform().processes;
    const auto editor = processes->addApplication(kEditor);
    const auto clock = processes->addApplication(kClock);
    auto& center = VENotificationCenter::defaultCenter();
    const auto path = [] {
        const auto app = VEWorkspace::sharedWorkspace().currentVisibleApplication();
        return app ? app->at(kVEApplicationPathKey).toString() : QString();
    };
    processes->setActive(clock);
    // Whatever an earlier test left in it, a reported change refreshes it.
    path();
    // The path() call just above registers the shared workspace's observer if no earlier use did,
    // so this notification is seen and refreshes the answer to kClock.
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), nullptr);
    EXPECT_EQ(path(), kClock);

    processes->setActive(editor);
    // The active application changed without a notification, so the shared answer stays kClock.
    EXPECT_EQ(path(), kClock);
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), nullptr);
    EXPECT_EQ(path(), kEditor);
}
