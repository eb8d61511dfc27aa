/*
 * Runs the first launch's one-time work: run cleans up the earlier installation and turns on the
 * login item, marks the steps done, then shows the welcome panel modally before the preferences
 * window.
 */
#include "shell/VEFirstRunSteps.h"

#include "preferences/VEGeneralPane.h"
#include "preferences/VEPreferencesController.h"
#include "services/VEOldVelmora.h"
#include "services/VEUserDefaults.h"
#include "shell/VEWelcomePanel.h"

namespace {

const QString kFirstRunKey = QStringLiteral("FirstRun");

} // namespace

VEFirstRunSteps::VEFirstRunSteps(QObject* parent) : QObject(parent) {}

bool VEFirstRunSteps::haveRun()
{
    // run writes 3, so any value above 2 means the steps finished.
    return VEUserDefaults::standardUserDefaults().integerForKey(kFirstRunKey) > 2;
}

void VEFirstRunSteps::run(VEPreferencesController* preferences)
{
    if (preferences) {
        VEOldVelmora::quitOldVelmora();
        VEOldVelmora::removeOldAutoLaunches();
        preferences->generalPane()->loginItem().setAutoLaunches(true);
    }
    VEUserDefaults::standardUserDefaults().setIntegerForKey(3, kFirstRunKey);
    if (preferences) {
        showWelcomePanel();
        preferences->showPrefs();
    }
}

void VEFirstRunSteps::showWelcomePanel()
{
    // The panel and its two connections are made once and reused on later calls.
    if (!mWelcomePanel) {
        mWelcomePanel = new VEWelcomePanel;
        connect(mWelcomePanel, &VEWelcomePanel::nextClicked, this, [this] { welcomeNext(); });
        connect(mWelcomePanel, &VEWelcomePanel::backClicked, this, [this] { welcomeBack(); });
    }
    // Blocks until welcomeNext stops the modal run.
    mWelcomePanel->runModal();
}

void VEFirstRunSteps::welcomeNext()
{
    if (mWelcomePanel)
        mWelcomePanel->stopModal();
}

void VEFirstRunSteps::welcomeBack()
{
    if (mWelcomePanel)
        mWelcomePanel->showPreviousPage();
}
