/*
 * Unit tests of VEDesktop run against the fake platform. Each fixture test installs fresh fakes,
 * adds applications with addApplication, calls desktop methods and then checks what
 * VEFakeProcesses recorded: front requests, (handle, visible) show/hide pairs, quit events and
 * list queries. The tests cover lookup by path (the first match wins), the file manager rules for
 * hiding and quitting, decoding a handle from a dictionary, and the cached current visible
 * application, which only a "VelmoraFrontApplicationDidChange" notification refreshes. The last
 * test instead uses the shared desktop and the default notification center, so it must cope with
 * state left by earlier tests.
 */
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VENotificationCenter.h"
#include "services/VEDesktop.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Paths may be desktop entries or plain executables such as kClock; the desktop treats both as
// application paths.
const QString kFileManager = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
const QString kEditor = QStringLiteral("/usr/share/applications/editor.desktop");
const QString kTerminal = QStringLiteral("/usr/share/applications/debian-xterm.desktop");
const QString kClock = QStringLiteral("/usr/bin/xclock");

class DesktopTest : public ::testing::Test {
protected:
    // Each test gets a new fake platform and a new desktop. mFakes and mProcesses are non-owning
    // pointers into what installFakePlatform returned.
    void SetUp() override
    {
        mFakes = &installFakePlatform();
        mProcesses = mFakes->processes;
        mDesktop = std::make_unique<VEDesktop>();
    }

    // The file manager as the user's default file manager, installed at its entry.
    void installFileManager(bool running)
    {
        // mFileManagerLocation names the default file manager. Adding it to mExistingFiles makes
        // its entry count as installed, which fileManagerApplicationPath requires when no copy is
        // running. With running false, mFileManagerHandle keeps its default value.
        mProcesses->mFileManagerLocation = kFileManager;
        mProcesses->mExistingFiles.insert(kFileManager);
        if (running)
            mFileManagerHandle = mProcesses->addApplication(kFileManager, QStringLiteral("Files"));
    }

    // The second member of each recorded pair is the visibility asked for, so every false counts
    // as one hide request.
    int hideRequests() const
    {
        int n = 0;
        for (const auto& [handle, visible] : mProcesses->mShowHideRequests)
            n += visible ? 0 : 1;
        return n;
    }

    VEFakePlatform* mFakes = nullptr;
    VEFakeProcesses* mProcesses = nullptr;
    std::unique_ptr<VEDesktop> mDesktop;
    // Set only by installFileManager(true).
    VEApplicationHandle mFileManagerHandle;
};

} // namespace

// The dictionary gives the path and name, and its two handle words turn back into the handle that
// addApplication returned. That handle is neither of the two special values.
TEST_F(DesktopTest, ApplicationDictionariesCarryTheFourKeys)
{
    const auto handle = mProcesses->addApplication(kEditor, QStringLiteral("Editor"));
    const auto launched = mDesktop->launchedApplications();
    ASSERT_EQ(launched.size(), 1u);
    const VEApplicationDictionary& app = launched.front();
    EXPECT_EQ(app.at(kVEApplicationPathKey).toString(), kEditor);
    EXPECT_EQ(app.at(kVEApplicationNameKey).toString(), QStringLiteral("Editor"));
    EXPECT_EQ(VEDesktop::handleForApplicationDictionary(app), handle);
    EXPECT_NE(handle, kVENoApplication);
    EXPECT_NE(handle, kVEThisProgram);
}

// A handle is stored as two 32-bit words under separate keys.
TEST_F(DesktopTest, HandleOfADictionaryComesFromItsOwnEntries)
{
    VEApplicationDictionary dictionary;
    // High word 1 with low word 0xFFFFFFFF (the largest low word accepted) decodes to {1,
    // 0xFFFFFFFF}.
    dictionary[kVEApplicationHandleHighKey] = 0x1;
    dictionary[kVEApplicationHandleLowKey] = static_cast<qint64>(0xFFFFFFFFLL);
    EXPECT_EQ(VEDesktop::handleForApplicationDictionary(dictionary), (VEApplicationHandle{1, 0xFFFFFFFFu}));
    // No list query was made, so the decoding read only the dictionary.
    EXPECT_EQ(mProcesses->mListQueries, 0); // the platform is not asked

    // Missing, mistyped or out-of-range words address no process.
    const std::vector<std::pair<VEPlistValue, VEPlistValue>> bad = {
        {VEPlistValue(), VEPlistValue(5)},
        {VEPlistValue(QStringLiteral("1")), VEPlistValue(5)},
        {VEPlistValue(-1), VEPlistValue(5)},
        {VEPlistValue(1), VEPlistValue(static_cast<qint64>(0x100000000LL))},
    };
    // The four bad cases are: high word missing, high word a string, high word -1, and low word
    // 0x100000000 (2^32, one past the 32-bit range).
    for (const auto& [high, low] : bad) {
        VEApplicationDictionary d;
        // A none value stands for the missing key, so the key is left out rather than stored
        // empty.
        if (!high.isNone())
            d[kVEApplicationHandleHighKey] = high;
        d[kVEApplicationHandleLowKey] = low;
        EXPECT_EQ(VEDesktop::handleForApplicationDictionary(d), kVENoApplication);
    }
}

// The editor is added twice with the clock between them. Every path operation must pick the copy
// added first.
TEST_F(DesktopTest, PathOperationsActOnTheFirstEntryWithThePath)
{
    const auto first = mProcesses->addApplication(kEditor);
    mProcesses->addApplication(kClock);
    const auto second = mProcesses->addApplication(kEditor);
    EXPECT_EQ(mDesktop->handleForApplication(kEditor), first);
    // Lookup compares paths exactly, so the upper-case path matches nothing.
    EXPECT_EQ(mDesktop->handleForApplication(kEditor.toUpper()), kVENoApplication); // exact, case-sensitive

    // Each call is recorded once against `first`. Hide and show leave two pairs in call order.
    // After the quit request, `first` is still listed, so hide and show can still find it.
    mDesktop->setFrontApplication(kEditor);
    mDesktop->quitApplication(kEditor);
    mDesktop->hideApplication(kEditor);
    mDesktop->showApplication(kEditor);
    ASSERT_EQ(mProcesses->mFrontRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mFrontRequests[0], first);
    ASSERT_EQ(mProcesses->mQuitEvents.size(), 1u);
    EXPECT_EQ(mProcesses->mQuitEvents[0], first);
    ASSERT_EQ(mProcesses->mShowHideRequests.size(), 2u);
    EXPECT_EQ(mProcesses->mShowHideRequests[0], std::make_pair(first, false));
    EXPECT_EQ(mProcesses->mShowHideRequests[1], std::make_pair(first, true));
    // The second copy was never addressed, so it stays visible.
    EXPECT_TRUE(mProcesses->process(second)->visible);
    mProcesses->process(first)->visible = false;
    // `second` is visible, yet the answer is false: only the first copy with the path is read.
    EXPECT_FALSE(mDesktop->isVisibleApplication(kEditor)); // the first one decides
}

// Unknown paths, the empty path and kVENoApplication send nothing to the platform, and visibility
// queries on them answer false.
TEST_F(DesktopTest, UnknownPathsDoNothing)
{
    mProcesses->addApplication(kEditor);
    const QString missing = QStringLiteral("/nowhere/app.desktop");
    mDesktop->setFrontApplication(missing);
    mDesktop->hideApplication(QString());
    mDesktop->showApplication(missing);
    mDesktop->quitApplication(missing);
    mDesktop->setFrontApplicationWithHandle(kVENoApplication);
    mDesktop->hideApplicationWithHandle(kVENoApplication);
    mDesktop->showApplicationWithHandle(kVENoApplication);
    mDesktop->quitApplicationWithHandle(kVENoApplication);
    EXPECT_FALSE(mDesktop->isVisibleApplication(missing));
    EXPECT_FALSE(mDesktop->isVisibleApplicationWithHandle(kVENoApplication));
    EXPECT_TRUE(mProcesses->mFrontRequests.empty());
    EXPECT_TRUE(mProcesses->mShowHideRequests.empty());
    EXPECT_TRUE(mProcesses->mQuitEvents.empty());
}

// Quitting by path prefers the active application when its path matches. Here `newer` is active,
// so `newer` gets the quit, not the older copy.
TEST_F(DesktopTest, QuittingByPathQuitsTheFrontApplicationWhenItHasThePath)
{
    const auto older = mProcesses->addApplication(kEditor);
    const auto newer = mProcesses->addApplication(kEditor);
    mProcesses->setActive(newer);
    mDesktop->quitApplication(kEditor);
    EXPECT_EQ(mProcesses->mQuitEvents, std::vector<VEApplicationHandle>{newer});
    // Another application in front: the first with the path.
    mProcesses->setActive(mProcesses->addApplication(kClock));
    // The clock is now active and does not match, so the quit goes to the first copy with the
    // path, `older`.
    mDesktop->quitApplication(kEditor);
    EXPECT_EQ(mProcesses->mQuitEvents.back(), older);
}

// The empty path never selects a pathless application, for lookup, quit or hide alike.
TEST_F(DesktopTest, AnApplicationWithoutAPathIsNotNamedByTheEmptyPath)
{
    const auto nameless = mProcesses->addApplication(QString(), QStringLiteral("Remote"));
    EXPECT_EQ(mDesktop->handleForApplication(QString()), kVENoApplication);
    mDesktop->quitApplication(QString());
    mDesktop->hideApplication(QString());
    EXPECT_TRUE(mProcesses->mQuitEvents.empty());
    EXPECT_TRUE(mProcesses->mShowHideRequests.empty());
    // It is still listed and reached by its handle.
    EXPECT_EQ(mDesktop->visibleApplications(), QStringList{QString()});
    mDesktop->hideApplicationWithHandle(nameless);
    EXPECT_EQ(mDesktop->hiddenApplications(), QStringList{QString()});
}

// kVEThisProgram is sent as the handle, and the fake front process records it as front.
TEST_F(DesktopTest, ThisProgramIsBroughtFrontWithItsOwnSerialNumber)
{
    mDesktop->setCurrentApplicationFront();
    ASSERT_EQ(mProcesses->mFrontRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mFrontRequests[0], kVEThisProgram);
    EXPECT_EQ(mFakes->frontProcess->frontProcess(), kVEThisProgram); // the fake front follows
}

// The third argument of addApplication is the initial visibility. Both lists keep the order in
// which applications were added.
TEST_F(DesktopTest, VisibleAndHiddenListsPartitionTheLaunchedApplicationsInOrder)
{
    mProcesses->addApplication(kEditor, {}, true);
    mProcesses->addApplication(kClock, {}, false);
    mProcesses->addApplication(kTerminal, {}, true);
    mProcesses->addApplication(QStringLiteral("/usr/bin/xeyes"), {}, false);
    EXPECT_EQ(mDesktop->visibleApplications(), QStringList({kEditor, kTerminal}));
    EXPECT_EQ(mDesktop->hiddenApplications(), QStringList({kClock, QStringLiteral("/usr/bin/xeyes")}));
}

// This test walks through the rule in four stages and clears the recorded requests between them.
TEST_F(DesktopTest, HidingTheOnlyVisibleApplicationFollowsTheFileManagerRule)
{
    installFileManager(true);
    const auto editor = mProcesses->addApplication(kEditor);

    // Two visible: a plain hide.
    mDesktop->hideApplication(kEditor);
    // The file manager and the editor are both visible, so no front request comes before the hide.
    EXPECT_TRUE(mProcesses->mFrontRequests.empty());
    EXPECT_FALSE(mProcesses->process(editor)->visible);

    // The file manager alone visible: hiding it does nothing.
    mProcesses->mShowHideRequests.clear();
    // The editor is now hidden and the file manager is the only visible application. Hiding it by
    // path sends no request at all.
    mDesktop->hideApplication(kFileManager);
    EXPECT_TRUE(mProcesses->mShowHideRequests.empty());
    EXPECT_TRUE(mProcesses->process(mFileManagerHandle)->visible);

    // Another application alone visible: the file manager comes to the front first.
    mProcesses->process(editor)->visible = true;
    mProcesses->process(mFileManagerHandle)->visible = false;
    mDesktop->hideApplication(kEditor);
    ASSERT_EQ(mProcesses->mFrontRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mFrontRequests[0], mFileManagerHandle);
    ASSERT_EQ(mProcesses->mShowHideRequests.size(), 1u);
    EXPECT_EQ(mProcesses->mShowHideRequests[0], std::make_pair(editor, false));

    // hideApplicationWithHandle applies no file manager rule.
    mProcesses->mShowHideRequests.clear();
    mProcesses->process(mFileManagerHandle)->visible = true;
    mProcesses->process(editor)->visible = false;
    // Hiding by handle skips the rule, so the lone visible file manager gets a hide request.
    mDesktop->hideApplicationWithHandle(mFileManagerHandle);
    EXPECT_EQ(hideRequests(), 1);
}

// With no default file manager there is nothing to bring forward, so the lone visible application
// is simply hidden.
TEST_F(DesktopTest, HidingTheOnlyVisibleApplicationWithoutAFileManagerStillHides)
{
    const auto editor = mProcesses->addApplication(kEditor);
    mDesktop->hideApplication(kEditor);
    EXPECT_TRUE(mProcesses->mFrontRequests.empty());
    EXPECT_FALSE(mProcesses->process(editor)->visible);
}

TEST_F(DesktopTest, HideAllExceptHidesEverythingNotNamed)
{
    const auto editor = mProcesses->addApplication(kEditor);
    const auto clock = mProcesses->addApplication(kClock);
    const auto terminal = mProcesses->addApplication(kTerminal);
    // The terminal is active, which checks that the front application gets no special treatment
    // unless it is named.
    mProcesses->setActive(terminal);

    struct Case {
        QStringList except;
        std::vector<VEApplicationHandle> hidden;
    };
    // Hide requests come in order of adding. An empty list hides everything, the front application
    // included. Names that match no application are ignored.
    const std::vector<Case> cases = {
        {{}, {editor, clock, terminal}},                       // nil / empty: the front one too
        {{kTerminal}, {editor, clock}},                        // the front one named: stays
        {{kTerminal, kEditor, QStringLiteral("/x")}, {clock}}, // unknown names are harmless
    };
    for (const auto& c : cases) {
        mProcesses->mShowHideRequests.clear();
        // Every case starts with all three applications visible and no recorded requests.
        for (auto& p : mProcesses->mProcesses)
            p.visible = true;
        mDesktop->hideAllApplicationsExcept(c.except);
        ASSERT_EQ(mProcesses->mShowHideRequests.size(), c.hidden.size()) << c.except.join(',').toStdString();
        for (size_t i = 0; i < c.hidden.size(); ++i)
            EXPECT_EQ(mProcesses->mShowHideRequests[i], std::make_pair(c.hidden[i], false));
    }
    // The file manager rule does not apply: a lone visible application is hidden without activation.
    installFileManager(true);
    mProcesses->mFrontRequests.clear();
    mDesktop->hideAllApplications();
    EXPECT_TRUE(mDesktop->visibleApplications().isEmpty());
    EXPECT_TRUE(mProcesses->mFrontRequests.empty());
}

// Only the two hidden applications get a show request, in order of adding. The visible editor gets
// none.
TEST_F(DesktopTest, ShowAllUnhidesEachHiddenApplicationOnce)
{
    mProcesses->addApplication(kEditor, {}, true);
    const auto clock = mProcesses->addApplication(kClock, {}, false);
    const auto terminal = mProcesses->addApplication(kTerminal, {}, false);
    mDesktop->showAllApplications();
    ASSERT_EQ(mProcesses->mShowHideRequests.size(), 2u);
    EXPECT_EQ(mProcesses->mShowHideRequests[0], std::make_pair(clock, true));
    EXPECT_EQ(mProcesses->mShowHideRequests[1], std::make_pair(terminal, true));
    EXPECT_TRUE(mDesktop->hiddenApplications().isEmpty());
}

// Quitting by path ignores the file manager's path but still reaches other applications.
TEST_F(DesktopTest, QuitNeverTargetsTheFileManager)
{
    installFileManager(true);
    const auto editor = mProcesses->addApplication(kEditor);
    mDesktop->quitApplication(kFileManager);
    EXPECT_TRUE(mProcesses->mQuitEvents.empty());
    mDesktop->quitApplication(kEditor);
    ASSERT_EQ(mProcesses->mQuitEvents.size(), 1u);
    EXPECT_EQ(mProcesses->mQuitEvents[0], editor);
    // The serial-number form sends to anything, the file manager included.
    mDesktop->quitApplicationWithHandle(mFileManagerHandle);
    EXPECT_EQ(mProcesses->mQuitEvents.size(), 2u);
}

// The running copy is matched by its entry's file name, not its full path. `elsewhere` has the
// same file name in another folder and is found, the editor is skipped, and the default entry is
// not installed here.
TEST_F(DesktopTest, FileManagerPathIsFoundRunningOrInstalledAndThenKept)
{
    // Running: the first launched application whose entry has the file manager's name.
    mProcesses->mFileManagerLocation = kFileManager;
    const QString elsewhere = QStringLiteral("/home/user/.local/share/applications/org.example.Files.desktop");
    mProcesses->addApplication(kEditor);
    mProcesses->addApplication(elsewhere);
    EXPECT_EQ(mDesktop->fileManagerApplicationPath(), elsewhere);

    // Kept even when another copy runs later and the first one quits.
    mProcesses->mProcesses.clear();
    mProcesses->addApplication(kFileManager);
    EXPECT_EQ(mDesktop->fileManagerApplicationPath(), elsewhere);
}

// A failed lookup is not kept, so each call tries again. A found path is kept even after its entry
// file is removed.
TEST_F(DesktopTest, FileManagerPathIsNoneUntilOneExists)
{
    mProcesses->addApplication(kEditor);
    EXPECT_EQ(mDesktop->fileManagerApplicationPath(), std::nullopt); // no default file manager
    mProcesses->mFileManagerLocation = kFileManager;
    EXPECT_EQ(mDesktop->fileManagerApplicationPath(), std::nullopt); // its entry is not installed
    EXPECT_EQ(mDesktop->fileManagerApplicationPath(), std::nullopt);
    mProcesses->mExistingFiles.insert(kFileManager);
    EXPECT_EQ(mDesktop->fileManagerApplicationPath(), kFileManager);
    mProcesses->mExistingFiles.clear();
    EXPECT_EQ(mDesktop->fileManagerApplicationPath(), kFileManager);
}

// The answer is cached on the first call and refreshed only by the notification, and only while
// some application is active.
TEST_F(DesktopTest, CurrentVisibleApplicationFollowsFrontChangesOtherThanThisProgram)
{
    const auto editor = mProcesses->addApplication(kEditor);
    const auto clock = mProcesses->addApplication(kClock);
    auto& center = VENotificationCenter::defaultCenter();
    QObject poster;
    auto path = [&] {
        const auto app = mDesktop->currentVisibleApplication();
        return app ? app->at(kVEApplicationPathKey).toString() : QString();
    };

    // The first call finds the active clock.
    mProcesses->setActive(clock);
    EXPECT_EQ(path(), kClock);
    const auto first = mDesktop->currentVisibleApplication();

    // This program in front: no active application; the answer stays.
    mProcesses->setActive(kVEThisProgram);
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), &poster);
    EXPECT_EQ(mDesktop->currentVisibleApplication(), first);

    // Changing the active application without a notification leaves the cached clock.
    mProcesses->setActive(editor);
    EXPECT_EQ(path(), kClock); // only the notification refreshes it
    // A notification with a null poster still refreshes the answer.
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), nullptr);
    EXPECT_EQ(path(), kEditor);
}

// When no application exists the call returns none, and that result is not cached. Once
// applications exist and none has been made active, the first one added is returned.
TEST_F(DesktopTest, CurrentVisibleApplicationFallsBackToTheFirstLaunchedOne)
{
    EXPECT_EQ(mDesktop->currentVisibleApplication(), std::nullopt);
    mProcesses->addApplication(kTerminal);
    mProcesses->addApplication(kEditor);
    const auto app = mDesktop->currentVisibleApplication(); // tried again after none
    ASSERT_TRUE(app);
    EXPECT_EQ(app->at(kVEApplicationPathKey).toString(), kTerminal);
}

// The observer is registered on the first call only and removed when the desktop is destroyed. The
// post after reset checks that a notification reaching no desktop is harmless.
TEST_F(DesktopTest, ObserverGoesWithTheDesktop)
{
    auto& center = VENotificationCenter::defaultCenter();
    const size_t before = center.observationCount();
    mDesktop->currentVisibleApplication();
    mDesktop->currentVisibleApplication();
    EXPECT_EQ(center.observationCount(), before + 1); // registered once
    mDesktop.reset();
    EXPECT_EQ(center.observationCount(), before);
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), nullptr);
}

// Successful calls return true and are recorded. openFile with an empty path and openURL with an
// empty URL return false, and mOpened shows that no empty path was passed on. With mOpenSucceeds
// false, openFile reports the platform's failure.
TEST_F(DesktopTest, DesktopOperationsReachThePlatform)
{
    EXPECT_TRUE(mDesktop->launchApplication(kEditor));
    EXPECT_TRUE(mDesktop->openFile(QStringLiteral("/tmp/a.txt")));
    EXPECT_TRUE(mDesktop->openURL(QUrl(QStringLiteral("https://example.org/velmora/"))));
    EXPECT_TRUE(mDesktop->selectFileInFileViewerRootedAtPath(QStringLiteral("/tmp/a.txt"), QString()));
    EXPECT_FALSE(mDesktop->openFile(QString()));
    EXPECT_FALSE(mDesktop->openURL(QUrl()));
    EXPECT_EQ(mProcesses->mLaunched, QStringList{kEditor});
    EXPECT_EQ(mProcesses->mOpened, QStringList{QStringLiteral("/tmp/a.txt")});
    EXPECT_EQ(mProcesses->mSelected, QStringList{QStringLiteral("/tmp/a.txt")});
    mProcesses->mOpenSucceeds = false;
    EXPECT_FALSE(mDesktop->openFile(QStringLiteral("/tmp/missing")));
}

// What the shared desktop is for: one answer for every item. The current
// visible application one use found is what another use gets, until a front
// change is reported, which every use then sees.
TEST(DesktopShared, EveryUseSharesTheCurrentVisibleApplication)
{
    // The shared desktop outlives this test's fresh fakes, so its cache may hold an answer from an
    // earlier test.
    VEFakeProcesses* processes = installFakePlatform().processes;
    const auto editor = processes->addApplication(kEditor);
    const auto clock = processes->addApplication(kClock);
    auto& center = VENotificationCenter::defaultCenter();
    const auto path = [] {
        const auto app = VEDesktop::sharedDesktop().currentVisibleApplication();
        return app ? app->at(kVEApplicationPathKey).toString() : QString();
    };
    processes->setActive(clock);
    // Whatever an earlier test left in it, a reported change refreshes it.
    path();
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), nullptr);
    EXPECT_EQ(path(), kClock);

    processes->setActive(editor);
    // Without a notification, every use still sees the clock.
    EXPECT_EQ(path(), kClock);
    center.postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), nullptr);
    EXPECT_EQ(path(), kEditor);
}
