#pragma once

#include "platform/VESoundPlayer.h"

#include <QStringList>

// Records every sound asked for; answers mResult (files that do not exist fail
// as on the real player).
class VEFakeSoundPlayer final : public VESoundPlayer {
public:
    bool playFile(const QString& path) override;
    void beep() override { ++mBeeps; }
    bool playEventSound(const QString& eventId) override
    {
        mEventSounds << eventId;
        return mResult;
    }

    QStringList mPlayed;
    QStringList mEventSounds;
    int mBeeps = 0;
    bool mResult = true;
};
