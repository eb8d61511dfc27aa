// The "General" pane on the fake platform: the display mode and auto-collapse,
// the file viewer pop-up, the login box, and the first run's welcome panel
// followed by the window and the login item.
#include "tests/preferences/preferences_test_support.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VELoginItems.h"
#include "services/VEUpdateServer.h"
#include "services/VEUserDefaults.h"
#include "shell/VEWelcomePanel.h"
#include "strip/VEMenuView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

using namespace preferences_test;

// The first button of the display options matrix leaves the control strip for a status item, and
// the second returns to it. Auto-collapse applies only to the strip, so its box is cleared and
// disabled while the status item shows.
TEST_F(PreferencesTest, GeneralPaneSwitchesTheDisplayModeAndAutoCollapse)
{
    mPrefs->showPrefs();
    ASSERT_TRUE(mController->showsAsControlStrip());
    mController->menuView()->setAutoCollapses(true);
    // Auto-collapse was turned on after the pane was built, so the pane is refreshed to read the
    // menu view again.
    general()->refreshGeneralPane();
    EXPECT_TRUE(general()->autoCollapseCheckBox()->isChecked());
    EXPECT_TRUE(general()->autoCollapseCheckBox()->isEnabled());

    general()->displayOptionsMatrix()->button(0)->click();
    EXPECT_FALSE(mController->showsAsControlStrip());
    EXPECT_TRUE(mController->statusItem());
    EXPECT_FALSE(general()->autoCollapseCheckBox()->isChecked());
    EXPECT_FALSE(general()->autoCollapseCheckBox()->isEnabled());
    // Leaving the strip leaves a clipping pass scheduled on the controller.
    EXPECT_TRUE(mController->isClippingPassPending());

    general()->displayOptionsMatrix()->button(1)->click();
    EXPECT_TRUE(mController->showsAsControlStrip());
    EXPECT_TRUE(general()->autoCollapseCheckBox()->isEnabled());
    // Back on the strip, the box follows whatever the menu view now holds rather than a value of
    // its own.
    EXPECT_EQ(general()->autoCollapseCheckBox()->isChecked(), mController->menuView()->autoCollapses());

    general()->autoCollapseCheckBox()->click();
    EXPECT_EQ(mController->menuView()->autoCollapses(), general()->autoCollapseCheckBox()->isChecked());
    // Turning auto-collapse off must not leave the view collapsed.
    if (!mController->menuView()->autoCollapses()) {
        EXPECT_FALSE(mController->menuView()->isCollapsed());
    }
}

TEST_F(PreferencesTest, FileViewerPopUp)
{
    mPrefs->showPrefs();
    QComboBox* popUp = general()->fileViewerPopUp();
    ASSERT_EQ(popUp->count(), 2);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("File Manager"));
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("Select Application..."));
    EXPECT_EQ(popUp->currentIndex(), 0);

    QString chosen = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
    // The chooser stands in for the application dialog and returns whatever chosen holds when
    // called. An empty string acts as a cancel.
    general()->setApplicationChooser([&chosen] { return chosen; });
    // The test calls changeFileViewer itself after each selection, as the pane's handler for a
    // user's choice.
    auto choose = [&](int index) {
        popUp->setCurrentIndex(index);
        general()->changeFileViewer();
    };
    // Inserted under "File Manager", then replaced rather than added again.
    choose(1);
    ASSERT_EQ(popUp->count(), 3);
    // The entry is named from the path's base name without its suffix, so
    // ".../org.example.Files.desktop" gives "org.example.Files" and "/opt/Viewer.app" gives
    // "Viewer".
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("org.example.Files"));
    EXPECT_EQ(popUp->currentIndex(), 1);
    EXPECT_EQ(mController->fileViewer(), chosen);
    chosen = QStringLiteral("/opt/Viewer.app");
    // With the chosen entry inserted, "Select Application..." has moved to index 2.
    choose(2);
    ASSERT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("Viewer"));
    // The choice is stored in the user defaults under "FileViewer", not only on the controller.
    EXPECT_EQ(*VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("FileViewer")), chosen);
    // "File Manager" stores no viewer; the chosen one can be chosen again.
    choose(0);
    EXPECT_EQ(mController->fileViewer(), QString());
    choose(1);
    EXPECT_EQ(mController->fileViewer(), chosen);
    // A cancelled chooser resets to "File Manager".
    chosen.clear();
    choose(2);
    EXPECT_EQ(popUp->currentIndex(), 0);
    EXPECT_EQ(mController->fileViewer(), QString());
    EXPECT_EQ(*VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("FileViewer")), QString());

    // A stored viewer is shown and selected when the window is built.
    VEPreferencesController other(mController.get());
    mController->setFileViewer(QStringLiteral("/opt/Viewer.app"));
    other.showPrefs();
    EXPECT_EQ(other.generalPane()->fileViewerPopUp()->currentText(), QStringLiteral("Viewer"));
}

// The first entry names the user's default file manager, by its desktop
// entry's name and icon, and stores no viewer as before; the other installed
// file managers follow it, each stored by its path when chosen.
TEST_F(PreferencesTest, FileViewerPopUpNamesTheDefaultFileManagerAndOffersTheOthers)
{
    VEFakeProcesses* processes = fakePlatform().processes;
    const QString files = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
    const QString thunar = QStringLiteral("/usr/share/applications/thunar.desktop");
    const QString nemo = QStringLiteral("/usr/local/share/applications/nemo.desktop");
    // The fake platform's values are saved here and restored at the end, so later tests see them
    // as before.
    const auto savedLocation = processes->mFileManagerLocation;
    processes->mFileManagerLocation = files;
    processes->mExistingFiles.insert(files);
    // The default also appears in the list of installed file managers, so the pane must not offer
    // it twice.
    processes->mFileManagerLocations = {thunar, files, nemo};
    processes->mDisplayNames = {{files, QStringLiteral("Files")}, {thunar, QStringLiteral("Thunar")},
                                {nemo, QStringLiteral("Nemo")}};
    mPrefs->showPrefs();
    QComboBox* popUp = general()->fileViewerPopUp();
    QStringList texts;
    for (int i = 0; i < popUp->count(); ++i)
        texts << popUp->itemText(i);
    // The default comes first with " (default)" added. The others keep their listed order with the
    // default left out: {thunar, files, nemo} gives Thunar then Nemo.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Files (default)"), QStringLiteral("Thunar"), QStringLiteral("Nemo"),
                                  QStringLiteral("Select Application...")}));
    EXPECT_EQ(popUp->currentIndex(), 0);
    EXPECT_FALSE(popUp->itemIcon(0).isNull());
    EXPECT_FALSE(popUp->itemIcon(1).isNull());

    // Index 2 is Nemo, stored by its desktop entry's path.
    popUp->setCurrentIndex(2);
    general()->changeFileViewer();
    EXPECT_EQ(mController->fileViewer(), nemo);
    // Going back to the default entry stores an empty viewer again.
    popUp->setCurrentIndex(0);
    general()->changeFileViewer();
    EXPECT_EQ(mController->fileViewer(), QString());
    EXPECT_EQ(*VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("FileViewer")), QString());

    // A stored file manager is selected in its own entry, not added again.
    mController->setFileViewer(thunar);
    VEPreferencesController other(mController.get());
    other.showPrefs();
    QComboBox* again = other.generalPane()->fileViewerPopUp();
    // Four entries: the stored Thunar is matched to its existing entry rather than inserted as a
    // chosen application.
    EXPECT_EQ(again->count(), 4);
    EXPECT_EQ(again->currentText(), QStringLiteral("Thunar"));
    EXPECT_EQ(mController->fileViewer(), thunar);
    // The stored viewer and the fake platform's lists are reset so later tests start from the
    // plain pop-up.
    mController->setFileViewer(std::nullopt);
    processes->mFileManagerLocation = savedLocation;
    processes->mExistingFiles.erase(files);
    processes->mFileManagerLocations.clear();
    processes->mDisplayNames.clear();
}

TEST_F(PreferencesTest, LoginCheckBoxWritesTheAutostartEntryAndKeepsOthers)
{
    // The configuration home is redirected into the test's private home, so the autostart folder
    // written here is the test's own.
    mData.use(VEPrivateHome::Variable::ConfigHome);
    const QString folder = VELoginItems::autostartFolder();
    QDir().mkpath(folder);
    // Another program's entry sits in the same folder, to show that toggling the box touches only
    // the player's own entry.
    QFile other(folder + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    const QByteArray otherText = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
    other.write(otherText);
    other.close();

    mPrefs->showPrefs();
    EXPECT_FALSE(general()->autoLaunchCheckBox()->isChecked());
    general()->autoLaunchCheckBox()->click();
    EXPECT_TRUE(general()->loginItem().autoLaunches());
    // Two entries: the other program's and the one just written.
    EXPECT_EQ(VELoginItems::autoLaunchedApplications().size(), 2);
    general()->autoLaunchCheckBox()->click();
    EXPECT_FALSE(general()->loginItem().autoLaunches());
    const auto loginItems = VELoginItems::autoLaunchedApplications();
    ASSERT_EQ(loginItems.size(), 1);
    EXPECT_EQ(loginItems.front().path, QStringLiteral("/usr/bin/other"));
    QFile check(folder + QStringLiteral("/other.desktop"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The other entry must come through byte for byte, not rewritten.
    EXPECT_EQ(check.readAll(), otherText);
    // The window shows a change made elsewhere when it opens again.
    general()->loginItem().setAutoLaunches(true);
    mPrefs->showPrefs();
    EXPECT_TRUE(general()->autoLaunchCheckBox()->isChecked());
    // Without an earlier installation, uninstalling only says so.
    mAlerts.clear();
    general()->uninstallOldVelmora();
    EXPECT_EQ(mAlerts, QStringList{QStringLiteral("Velmora Not Found | No previous installations of Velmora could be "
                                                  "found.")});
    EXPECT_TRUE(general()->loginItem().autoLaunches());
}

// Checking for updates is on by default. The box writes an explicit false to the defaults when
// turned off.
TEST_F(PreferencesTest, UpdateCheckBoxTurnsTheCheckOffAndOn)
{
    mPrefs->showPrefs();
    QCheckBox* box = general()->checkForUpdatesCheckBox();
    ASSERT_NE(box, nullptr);
    // On until the user turns it off.
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(VEUpdateServer::checksForUpdates());
    EXPECT_EQ(VEUserDefaults::standardUserDefaults().objectForKey(VEUpdateServer::kCheckForUpdatesKey), VEPlistValue(false));
    box->click();
    EXPECT_TRUE(VEUpdateServer::checksForUpdates());
    // The window shows a change made elsewhere when it opens again.
    VEUpdateServer::setChecksForUpdates(false);
    mPrefs->showPrefs();
    // The box fetched before the window reopened is checked, so the test expects the reopened
    // window to refresh that same box.
    EXPECT_FALSE(box->isChecked());
}

TEST_F(PreferencesTest, FirstRunShowsTheWelcomePanelThenThePreferencesAndSetsTheLoginItem)
{
    // The fixture's controller and preferences are rebuilt with the FirstRun key removed, so
    // startVelmora takes its first-run path from scratch.
    mData.use(VEPrivateHome::Variable::ConfigHome);
    mPrefs.reset();
    mController = std::make_unique<VEAppController>();
    mController->setStatusItemFactory([] { return std::make_unique<FakeBar>(); });
    VEUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("FirstRun"));
    mPrefs = std::make_unique<VEPreferencesController>(mController.get());
    mController->setPreferencesController(mPrefs.get());
    // A bundle path is given so the login item set at the end of the first run has something to
    // point at.
    general()->loginItem().setBundlePath(kBundle);
    bool welcomeShown = false;
    bool prefsHiddenMeanwhile = false;
    // The panel is modal: the steps wait for it.
    QTimer::singleShot(50, [&] {
        welcomeShown = mController->welcomePanel() && mController->welcomePanel()->isVisible();
        prefsHiddenMeanwhile = !mPrefs->window() || !mPrefs->window()->isVisible();
        if (mController->welcomePanel())
            mController->welcomePanel()->nextButton()->click();
    });
    mController->startVelmora();
    // Both flags were recorded while the panel was up. The preferences window opens only after the
    // panel has closed.
    EXPECT_TRUE(welcomeShown);
    EXPECT_TRUE(prefsHiddenMeanwhile);
    EXPECT_FALSE(mController->welcomePanel()->isVisible());
    ASSERT_TRUE(mPrefs->window());
    EXPECT_TRUE(mPrefs->window()->isVisible());
    EXPECT_EQ(VEUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("FirstRun")), 3);
    // The first run also turns on launching at login.
    EXPECT_TRUE(general()->loginItem().autoLaunches());
}
