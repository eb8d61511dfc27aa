/*
 * Builds the fake platform. installFakePlatform creates a fresh fake for each service, hands it to
 * that service's install, and keeps a raw pointer in one file-level VEFakePlatform so that tests
 * can steer the fakes; fakePlatform returns those pointers without installing anything. The input
 * and front-process fakes keep maps of callbacks by identifier and replay them when a test moves
 * the pointer or changes the front application.
 */
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "platform/fake/VEFakeHotKeys.h"
#include "platform/fake/VEFakeProcesses.h"
#include "platform/fake/VEFakeWindowSystem.h"
#include "platform/fake/VEFakeIconTheme.h"
#include "platform/fake/VEFakeAudio.h"
#include "platform/fake/VEFakeDesktopPicture.h"

#include <memory>

VEFakeScreens::VEFakeScreens()
{
    mScreens = {VEScreen{VERect(0, 0, 1440, 900), VERect(0, 0, 1440, 878)}};
}

QRectF VEFakeScreens::firstScreenQtGeometry() const
{
    // The first fake screen stands at Qt's origin.
    if (mScreens.empty())
        return {};
    // Only the size is taken: a first frame of (100, 50, 800, 600) gives (0, 0, 800, 600).
    return {0, 0, mScreens.front().frame.width(), mScreens.front().frame.height()};
}

void VEFakeScreens::setFrames(const std::vector<VERect>& frames)
{
    mScreens.clear();
    // An empty list leaves no screens, and firstScreenQtGeometry then answers an empty rectangle.
    for (const auto& frame : frames)
        mScreens.push_back(VEScreen{frame, frame});
}

namespace {
VEFakePlatform gFakes;

template <class Interface, class Fake>
Fake* installFake()
{
    auto fake = std::make_unique<Fake>();
    Fake* raw = fake.get();
    // Ownership passes to the service; the raw pointer stays usable only while that fake remains
    // installed.
    Interface::install(std::move(fake));
    return raw;
}
} // namespace

VEFakePlatform& installFakePlatform()
{
    // Every call replaces all twelve services, so pointers kept from an earlier call no longer
    // name the installed fakes.
    gFakes.screens = installFake<VEScreenService, VEFakeScreens>();
    gFakes.input = installFake<VEInputService, VEFakeInput>();
    gFakes.frontProcess = installFake<VEFrontProcessService, VEFakeFrontProcess>();
    gFakes.toolkit = installFake<VEToolkit, VEFakeToolkit>();
    gFakes.time = installFake<VETimeSource, VEFakeTimeSource>();
    gFakes.sounds = installFake<VESoundPlayer, VEFakeSoundPlayer>();
    gFakes.processes = installFake<VEProcessService, VEFakeProcesses>();
    gFakes.hotKeys = installFake<VEHotKeyService, VEFakeHotKeys>();
    gFakes.windowSystem = installFake<VEWindowSystem, VEFakeWindowSystem>();
    gFakes.iconTheme = installFake<VEIconTheme, VEFakeIconTheme>();
    gFakes.audio = installFake<VEAudioService, VEFakeAudio>();
    gFakes.desktopPicture = installFake<VEDesktopPictureService, VEFakeDesktopPicture>();
    return gFakes;
}

VEFakePlatform& fakePlatform()
{
    return gFakes;
}

int VEFakeInput::addPointerWatcher(std::function<void()> callback)
{
    // Identifiers start at 1, so 0 tells the caller that the watcher was refused.
    if (!mWatchesPointer || !callback)
        return 0;
    const int identifier = mNextWatcher++;
    mWatchers.emplace(identifier, std::move(callback));
    return identifier;
}

void VEFakeInput::movePointer(VEPoint location, bool button)
{
    mMouseLocation = location;
    mButton = button;
    // Copied: a watcher may remove itself.
    const auto watchers = mWatchers;
    // Because the copy is taken first, a watcher removed by an earlier one in the same round is
    // still called once.
    for (const auto& [identifier, callback] : watchers)
        callback();
}

int VEFakeFrontProcess::addChangeObserver(std::function<void()> callback)
{
    // Same rule as for pointer watchers: 0 means refused.
    if (!mReportsChanges || !callback)
        return 0;
    const int identifier = mNextObserver++;
    mObservers.emplace(identifier, std::move(callback));
    return identifier;
}

void VEFakeFrontProcess::setFrontProcess(VEApplicationHandle handle)
{
    mFrontProcess = handle;
    // Copied, as with the pointer watchers, so that callbacks may remove themselves while the loop
    // runs.
    const auto observers = mObservers;
    for (const auto& [identifier, callback] : observers)
        callback();
}
