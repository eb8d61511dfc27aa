#pragma once

#include "platform/fake/VEFakeDesktopPicture.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VENotificationCenter.h"
#include "services/VEDesktop.h"

#include <QString>
#include <memory>
#include <gtest/gtest.h>

// Running applications on the fake platform, with the file manager installed.
class SwitchingTest : public ::testing::Test {
protected:
    static inline const QString kFileManager = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
    static inline const QString kTerminal = QStringLiteral("/usr/share/applications/debian-xterm.desktop");
    static inline const QString kLogo = QStringLiteral("/usr/bin/xlogo");
    static inline const QString kClock = QStringLiteral("/usr/bin/xclock");

    void SetUp() override
    {
        // Fresh processes, front process and keyboard; the other fakes stay, as
        // the shared hot key manager holds on to the installed hot key service.
        mFakes = &fakePlatform();
        auto processes = std::make_unique<VEFakeProcesses>();
        mProcesses = mFakes->processes = processes.get();
        VEProcessService::install(std::move(processes));
        auto front = std::make_unique<VEFakeFrontProcess>();
        mFakes->frontProcess = front.get();
        VEFrontProcessService::install(std::move(front));
        mFakes->input->mModifiers = 0;
        mFakes->toolkit->mVersion = kVELinuxToolkitVersion;
        mFakes->desktopPicture->mPicture = {};
        mProcesses->mFileManagerLocation = kFileManager;
        mProcesses->mExistingFiles.insert(kFileManager);
        // The process services follow the front application from the start, as
        // in the program (they observe the notification before any item).
        VEDesktop::sharedDesktop().currentVisibleApplication();
    }

    // Brings the application to the front and tells everybody, as the
    // controller's front-application tracking does.
    void activate(VEApplicationHandle handle)
    {
        mProcesses->setActive(handle);
        VENotificationCenter::defaultCenter().postNotificationName(kVelmoraFrontApplicationDidChangeNotification,
                                                                   nullptr);
    }

    // The handles asked to hide since the last call.
    std::vector<VEApplicationHandle> takeHidden()
    {
        std::vector<VEApplicationHandle> hidden;
        for (const auto& [handle, visible] : mProcesses->mShowHideRequests) {
            if (!visible)
                hidden.push_back(handle);
        }
        mProcesses->mShowHideRequests.clear();
        return hidden;
    }

    VEFakePlatform* mFakes = nullptr;
    VEFakeProcesses* mProcesses = nullptr;
};
