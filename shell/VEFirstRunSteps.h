#pragma once

#include <QObject>

class VEPreferencesController;
class VEWelcomePanel;

// The first launch's steps ("FirstRun" below 3): the earlier installation's
// cleanup and the login item, "FirstRun" = 3, then the welcome panel (modal)
// and the preferences window. Without a preferences controller (a strip on its
// own) only "FirstRun" is written. Main thread only.
class VEFirstRunSteps final : public QObject {
    Q_OBJECT
public:
    explicit VEFirstRunSteps(QObject* parent = nullptr);

    // Whether the steps ran at an earlier launch.
    static bool haveRun();
    // Runs the steps.
    void run(VEPreferencesController* preferences);
    // The welcome panel, run modally; returns once it is closed.
    void showWelcomePanel();
    // The panel's Next (closes it) and Back (the page before).
    void welcomeNext();
    void welcomeBack();
    VEWelcomePanel* welcomePanel() const { return mWelcomePanel; }

private:
    VEWelcomePanel* mWelcomePanel = nullptr;
};
