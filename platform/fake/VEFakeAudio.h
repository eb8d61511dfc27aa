#pragma once

#include "platform/VEAudioService.h"

#include <map>
#include <vector>

// A sound output whose state is public fields. A channel reads and writes only
// while it is in mChannels; every successful write is logged in mWrites.
// mOutputs lists the outputs; choosing one makes it mDevice and is logged in
// mDefaultWrites. Telling the observers is up to the test (settingsChanged).
class VEFakeAudio final : public VEAudioService {
public:
    std::optional<uint32_t> defaultOutputDevice() const override { return mDevice; }
    std::optional<std::pair<uint32_t, uint32_t>> preferredStereoChannels(uint32_t device) const override;
    std::optional<float> volumeScalar(uint32_t device, uint32_t channel) const override;
    bool setVolumeScalar(uint32_t device, uint32_t channel, float value) override;
    std::optional<bool> isMuted(uint32_t device) const override;
    bool setMuted(uint32_t device, bool muted) override;
    std::vector<Output> outputDevices() const override { return mOutputs; }
    bool setDefaultOutputDevice(uint32_t device) override;

    // Tells the observers, as the real service does when the server reports a
    // change.
    void settingsChanged() { _settingsDidChange(); }

    struct Write {
        uint32_t channel;
        float value;
    };

    std::optional<uint32_t> mDevice = 1;
    std::optional<std::pair<uint32_t, uint32_t>> mStereo = std::pair<uint32_t, uint32_t>{1, 2};
    std::map<uint32_t, float> mChannels{{0, 0.5f}, {1, 0.5f}, {2, 0.5f}};
    std::optional<bool> mMuted = false;
    std::vector<Write> mWrites;
    std::vector<bool> mMuteWrites;
    std::vector<Output> mOutputs{Output{1, QStringLiteral("Fake Output")}};
    std::vector<uint32_t> mDefaultWrites;
};
