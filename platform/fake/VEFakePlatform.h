#pragma once

#include "platform/VEFrontProcessService.h"
#include "platform/VEInputService.h"
#include "platform/VEScreenService.h"
#include "platform/VETimeSource.h"
#include "platform/VEToolkit.h"

#include <functional>
#include <map>
#include <vector>

// Deterministic stand-ins for the platform services, for unit tests. Every answer
// is a public field that the test sets.

class VEFakeScreens final : public VEScreenService {
public:
    // One 1440 x 900 screen with a 22-point band reserved at its top.
    VEFakeScreens();
    std::vector<VEScreen> screens() const override { return mScreens; }
    int mainScreenIndex() const override { return mMainScreenIndex; }
    QRectF firstScreenQtGeometry() const override;

    // Replaces the screens with plain frames (visible frame = frame).
    void setFrames(const std::vector<VERect>& frames);

    std::vector<VEScreen> mScreens;
    int mMainScreenIndex = 0;
};

class VEFakeInput final : public VEInputService {
public:
    VEPoint mouseLocation() const override { return mMouseLocation; }
    bool button() const override { return mButton; }
    uint32_t currentKeyModifiers() const override { return mModifiers; }
    float menuBarHeight() const override { return mMenuBarHeight; }
    // Watchers are taken only while mWatchesPointer is set (as a display
    // server that reports pointer events); movePointer() plays the event.
    int addPointerWatcher(std::function<void()> callback) override;
    void removePointerWatcher(int identifier) override { mWatchers.erase(identifier); }
    // Moves the pointer (and sets the button) and tells every watcher.
    void movePointer(VEPoint location, bool button = false);

    VEPoint mMouseLocation;
    bool mButton = false;
    uint32_t mModifiers = 0;
    float mMenuBarHeight = 22;
    bool mWatchesPointer = false;
    std::map<int, std::function<void()>> mWatchers;
    int mNextWatcher = 1;
};

class VEFakeFrontProcess final : public VEFrontProcessService {
public:
    VEApplicationHandle frontProcess() const override { return mFrontProcess; }
    // Observers are taken only while mReportsChanges is set; setFrontProcess()
    // plays the change event.
    int addChangeObserver(std::function<void()> callback) override;
    void removeChangeObserver(int identifier) override { mObservers.erase(identifier); }
    void setFrontProcess(VEApplicationHandle handle);

    VEApplicationHandle mFrontProcess = kVENoApplication;
    bool mReportsChanges = false;
    std::map<int, std::function<void()>> mObservers;
    int mNextObserver = 1;
};

class VEFakeToolkit final : public VEToolkit {
public:
    double versionNumber() const override { return mVersion; }
    double mVersion = kVELinuxToolkitVersion;
};

class VEFakeTimeSource final : public VETimeSource {
public:
    QDateTime now() const override { return mNow; }
    qint64 monotonicMilliseconds() const override { return mMonotonicMs; }
    // Lets time pass: both clocks move on by the given milliseconds.
    void advanceMilliseconds(qint64 milliseconds)
    {
        mMonotonicMs += milliseconds;
        mNow = mNow.addMSecs(milliseconds);
    }

    QDateTime mNow = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0));
    qint64 mMonotonicMs = 0;
};

// The fakes currently installed; installFakePlatform() replaces every service
// with a fresh fake and returns them.
struct VEFakePlatform {
    VEFakeScreens* screens = nullptr;
    VEFakeInput* input = nullptr;
    VEFakeFrontProcess* frontProcess = nullptr;
    VEFakeToolkit* toolkit = nullptr;
    VEFakeTimeSource* time = nullptr;
    class VEFakeSoundPlayer* sounds = nullptr;
    class VEFakeProcesses* processes = nullptr;
    class VEFakeHotKeys* hotKeys = nullptr;
    class VEFakeWindowSystem* windowSystem = nullptr;
    class VEFakeIconTheme* iconTheme = nullptr;
    class VEFakeAudio* audio = nullptr;
    class VEFakeDesktopPicture* desktopPicture = nullptr;
};

VEFakePlatform& installFakePlatform();
VEFakePlatform& fakePlatform();
