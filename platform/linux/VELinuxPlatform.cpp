/*
 * Installs one Linux backend for each platform service and removes them again. The toolkit and
 * time source are small classes defined here; the other backends come from their own headers.
 * uninstallLinuxPlatform removes the services in exactly the reverse order of installation, so the
 * screen service, installed first, is removed last.
 */
#include "platform/linux/VELinuxPlatform.h"

#include "platform/VETimeSource.h"
#include "platform/VEToolkit.h"
#include "platform/linux/VELinuxInput.h"
#include "platform/linux/VELinuxScreens.h"
#include "platform/linux/VELinuxSoundPlayer.h"
#include "platform/linux/VELinuxHotKeys.h"
#include "platform/linux/VELinuxProcesses.h"
#include "platform/linux/VELinuxWindowSystem.h"
#include "platform/linux/VELinuxIconTheme.h"
#include "platform/linux/VELinuxAudio.h"
#include "platform/linux/VELinuxDesktopPicture.h"

#include <memory>

namespace {

class VELinuxToolkit final : public VEToolkit {
public:
    double versionNumber() const override { return kVELinuxToolkitVersion; }
};

class VELinuxTimeSource final : public VETimeSource {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Milliseconds on Qt's steady clock, counted from an arbitrary origin rather than from the
    // wall clock. Setting the system clock does not move it, so it only suits differences between
    // two readings.
    qint64 monotonicMilliseconds() const override { return QDeadlineTimer::current().deadline(); }
};

} // namespace

void installLinuxPlatform()
{
    VEScreenService::install(std::make_unique<VELinuxScreens>());
    VEToolkit::install(std::make_unique<VELinuxToolkit>());
    VETimeSource::install(std::make_unique<VELinuxTimeSource>());
    VESoundPlayer::install(std::make_unique<VELinuxSoundPlayer>());
    VEInputService::install(std::make_unique<VELinuxInput>());
    VEProcessService::install(std::make_unique<VELinuxProcesses>());
    VEFrontProcessService::install(std::make_unique<VELinuxFrontProcess>());
    VEHotKeyService::install(std::make_unique<VELinuxHotKeys>());
    VEWindowSystem::install(std::make_unique<VELinuxWindowSystem>());
    VEIconTheme::install(std::make_unique<VELinuxIconTheme>());
    VEAudioService::install(std::make_unique<VELinuxAudio>());
    VEDesktopPictureService::install(std::make_unique<VELinuxDesktopPicture>());
}

void uninstallLinuxPlatform()
{
    VEDesktopPictureService::uninstall();
    VEAudioService::uninstall();
    VEWindowSystem::uninstall();
    VEHotKeyService::uninstall();
    VEFrontProcessService::uninstall();
    VEProcessService::uninstall();
    VEInputService::uninstall();
    VESoundPlayer::uninstall();
    VETimeSource::uninstall();
    VEToolkit::uninstall();
    VEScreenService::uninstall();
}
