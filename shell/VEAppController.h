#pragma once

#include "platform/VEGeometry.h"
#include "platform/VEProcessTypes.h"
#include "services/VEPropertyList.h"
#include "shell/VEControlStripMode.h"
#include "shell/VEFrontProcessTracker.h"
#include "shell/VESingleInstance.h"
#include "shell/VEStatusItemMode.h"
#include "strip/VEStripHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;
class VECustomWindow;
class VEFirstRunSteps;
class VEMenuItem;
class VEMenuView;
class VEPreferencesController;
class VEStateSaver;
class VEStatusItem;
class VEWelcomePanel;
class VEUpdateCheck;

// The application's delegate and the owner of the strip.
//
// It starts the program, restores the item list from the preferences (falling
// back to the "DefaultItems" resource), keeps the built-in items present, shows
// the strip either as the status item of the program's bar at the top of the
// screen or in the floating control strip window, polls which other application
// is in front, decides in status-item mode which items fit into the bar, answers
// the reopen and open-file requests, and saves the strip's state as it changes
// and at quit.
//
// Saving as it changes (VEStateSaver): the strip's list, its items' settings,
// the control strip's place and side, the mode and the collapse settings reach
// the disk at most half a second after a change, so that a kill or a lost
// display loses at most that. A change is noticed when the strip view says its
// state changed (list, side, auto-collapse, collapsed), when a drag of the
// strip ends, when the mode switches, and after every click, key or drop the
// program gets: item settings change only in answer to the user (in the strip,
// its menus or the preferences window), and the state is then compared with
// what is stored, so a click that changed nothing writes nothing. A save that
// fails is shown to the user once (which file, why); later changes try again.
//
// Preferences keys (domain com.Corvane.Velmora), all through
// VEUserDefaults::standardUserDefaults():
//   "MenuItems"           array of item dictionaries, strip order
//   "ControlStrip"        bool, true when missing: control-strip mode
//   "AutoCollapses"       bool, false when missing; applied in control-strip mode
//   "ControlStripOrigin"  "{x, y}": bottom-left of the control strip window
//   "IsFlipped"           bool, stored with the origin
//   "IsCollapsed"         bool, written with the rest, never read (the strip starts expanded)
//   "FirstRun"            integer; 3 once the first-run steps have run
//   "FileViewer"          string, an application path, "" for none
//   "SkipVersion"         string, the version the update check does not offer
//   "UpdateServerURL"     string, the maker's server (VEUpdateServer)
//   "CheckForUpdates"     bool, true when missing: whether the update check runs
//
// The pieces are classes of their own: the item list's restoring and saving
// (VEStripItemList), the two display modes (VEControlStripMode,
// VEStatusItemMode with the clipping pass), the front application's record
// (VEFrontProcessTracker) and the first-run steps (VEFirstRunSteps).
//
// Main thread only, except dialogLock().
class VEAppController final : public QObject, public VEStripHost {
    Q_OBJECT
public:
    using StatusItemFactory = VEStatusItemMode::StatusItemFactory;

    explicit VEAppController(QObject* parent = nullptr);
    ~VEAppController() override;

    // The controller that is the application's delegate (set by prepareToStart),
    // or none.
    static VEAppController* applicationDelegate();
    // The dialog lock: serialises alerts that background threads raise on the
    // main thread.
    static std::mutex& dialogLock();

    // Start-up, part 1: file viewer, observations, delegate, front-process record,
    // first clipping pass, the front-process poll.
    void prepareToStart();
    // Schedules the clipping pass 0.5 seconds later unless one is pending.
    void frontApplicationDidChange() override;
    // The clipping pass (status-item mode): shows as many items as the bar has
    // room for, clipping those at the end of the list first.
    void frontApplicationDidChangeDelayed();
    // The event loop runs: startVelmora.
    void applicationDidFinishLaunching();
    // Start-up, part 2: builds and shows the strip.
    void startVelmora();
    // Restores the item list from "MenuItems" (or the defaults resource) and adds
    // the required items that are missing.
    void loadMenuItems();
    // The update check on a thread of its own (once per launch), and its
    // question on the main thread (both in VEUpdateCheck.cpp).
    void checkForUpdates();
    void showUpdateAlert(const VEPlistDictionary& entry);
    VEUpdateCheck* updateCheck() const { return mUpdateCheck.get(); }

    void setShowsAsControlStrip(bool showsAsControlStrip) override;
    bool showsAsControlStrip() const override { return controlStripWindow() != nullptr; }
    // Re-fits and re-docks the control strip window.
    void updateControlStripWindow();
    // The strip's layout, unless it is collapsed.
    void update() override;
    // Saves at quit. Runs once; later calls do nothing.
    void applicationWillTerminate();
    // The saving of applicationWillTerminate without ending anything: the
    // session manager asks for it before a logout (and at its checkpoints).
    void saveState();
    // Puts the strip's state into the preferences store without writing it.
    void storeState();
    // Something the saved state holds may have changed: it is compared with
    // what is stored and written when it differs, within half a second.
    void noteStateChange();
    VEStateSaver* stateSaver() const { return mStateSaver.get(); }
    bool hasTerminated() const { return mTerminated; }

    VEMenuView* menuView() const override { return mMenuView; }
    QList<VEMenuItem*> menuItems() const override;
    void addMenuItem(VEMenuItem* item) override;
    bool insertMenuItemAtIndex(VEMenuItem* item, qsizetype index) override;
    std::unique_ptr<VEMenuItem> removeMenuItem(VEMenuItem* item) override;

    // The user started the running program again without a file: the
    // preferences window opens.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // The user opened a file with the program: only plugin bundles
    // (extension exactly "vlplug") are taken, and only once the strip exists;
    // the user is asked whether to add the plugin.
    bool applicationOpenFile(const QString& path);
    // showPreferenes: the preferences window (the preferences button's action).
    void showPreferenes() override;

    // The preferences window's controller (the main interface connects it). A
    // controller without one (a strip on its own) runs the first-run steps
    // without the windows.
    void setPreferencesController(VEPreferencesController* controller) { mPreferencesController = controller; }
    VEPreferencesController* preferencesController() const { return mPreferencesController; }

    // The first-run steps: the earlier installation's cleanup and the login
    // item, "FirstRun" = 3, the welcome panel (modal), the preferences window.
    void runFirstRunSteps();
    // The welcome panel while it is shown, or none.
    VEWelcomePanel* welcomePanel() const;
    // Starts a new copy of the program once this one has ended, then quits
    // (saving). Nothing happens when the relaunch script cannot be written.
    bool relaunchSelf() override;
    // What relaunchSelf runs instead of the relaunch script (tests).
    void setRelauncher(std::function<bool()> relauncher) { mRelauncher = std::move(relauncher); }
    // Quits the program the normal way: saving, then leaving the event loop.
    void terminate() override;

    // The command-line actions (VECommandLine), handed over by a later copy
    // or given to this one at its start (in VEAppControllerActions.cpp).
    void performAction(VESingleInstance::Action action);
    // Hides the strip's window, or shows it again. Only the window goes: the
    // items, their hot keys and the saved state stay; a switch of display
    // mode shows the strip first.
    void setStripHidden(bool hidden);
    bool isStripHidden() const { return mStripHidden; }
    // Opens the search field of the strip's first enabled quick launcher,
    // showing and expanding the strip first.
    void showLauncher();
    // Turns the first application switcher's auto-hide-others mode on or off.
    void toggleAutoHideOthers();

    // The chosen file viewer application's path, or "" when none.
    QString fileViewer() const override;
    void setFileViewer(const std::optional<QString>& path) override;

    // The front-process poll.
    void checkCurrentProcess();

    // The last front process other than this program.
    VEApplicationHandle currentProcess() const { return mFrontProcess->currentProcess(); }
    VEStatusItem* statusItem() const { return mStatusItemMode->statusItem(); }
    VECustomWindow* controlStripWindow() const { return mControlStripMode->window(); }
    bool isClippingPassPending() const { return mStatusItemMode->isClippingPassPending(); }
    // How many clipping passes have run in status-item mode.
    int clippingPassCount() const { return mStatusItemMode->clippingPassCount(); }
    // The front-process poll (none while the platform reports changes).
    QTimer* frontProcessPollTimer() const { return mFrontProcess->pollTimer(); }
    bool watchesFrontProcessChanges() const { return mFrontProcess->watchesChanges(); }

    // How status items are made (tests put a bar of their own in).
    void setStatusItemFactory(StatusItemFactory factory);


protected:
    // Every click, key and drop of the program notes a possible change.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stripFrameDidChange();
    // Auto-collapse looks at the pointer only once the window manager has put
    // the control strip's window where it belongs (mapped and exposed).
    void _holdAutoCollapseUntilPlaced();
    // The state saver's save: the state into the store, the store to disk when
    // it holds changes.
    void _saveChanges();

    VEMenuView* mMenuView = nullptr;
    std::unique_ptr<VEControlStripMode> mControlStripMode;
    std::unique_ptr<VEStatusItemMode> mStatusItemMode;
    std::unique_ptr<VEFrontProcessTracker> mFrontProcess;
    std::unique_ptr<VEFirstRunSteps> mFirstRunSteps;
    std::optional<QString> mFileViewer;
    VEPreferencesController* mPreferencesController = nullptr;
    std::function<bool()> mRelauncher;
    bool mTerminated = false;
    bool mStripHidden = false;
    std::unique_ptr<VEUpdateCheck> mUpdateCheck;
    std::unique_ptr<VEStateSaver> mStateSaver;
    QPointer<QWindow> mPlacementWatch;
};
