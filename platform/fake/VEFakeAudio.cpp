/*
 * Implements the fake output's calls over its public fields. Each read or write first checks that
 * the device asked for is mDevice, and each successful write appends to the logs that tests
 * inspect.
 */
#include "platform/fake/VEFakeAudio.h"

#include <algorithm>

std::optional<std::pair<uint32_t, uint32_t>> VEFakeAudio::preferredStereoChannels(uint32_t device) const
{
    if (device != mDevice)
        return std::nullopt;
    // May itself be nullopt when a test clears mStereo.
    return mStereo;
}

std::optional<float> VEFakeAudio::volumeScalar(uint32_t device, uint32_t channel) const
{
    const auto it = mChannels.find(channel);
    if (device != mDevice || it == mChannels.end())
        return std::nullopt;
    return it->second;
}

bool VEFakeAudio::setVolumeScalar(uint32_t device, uint32_t channel, float value)
{
    const auto it = mChannels.find(channel);
    if (device != mDevice || it == mChannels.end())
        return false;
    // The stored and logged value is the clamped one, so a write of -0.2 records 0.0.
    it->second = std::clamp(value, 0.0f, kMaximumVolumeScalar);
    mWrites.push_back(Write{channel, it->second});
    return true;
}

std::optional<bool> VEFakeAudio::isMuted(uint32_t device) const
{
    if (device != mDevice)
        return std::nullopt;
    return mMuted;
}

bool VEFakeAudio::setMuted(uint32_t device, bool muted)
{
    // Also fails while the mute state is unknown (mMuted empty); a write that leaves the state as
    // it was is still logged.
    if (device != mDevice || !mMuted)
        return false;
    mMuted = muted;
    mMuteWrites.push_back(muted);
    return true;
}

bool VEFakeAudio::setDefaultOutputDevice(uint32_t device)
{
    // Only outputs listed in mOutputs can become the default; choosing the current one again
    // succeeds and is logged again.
    if (std::none_of(mOutputs.begin(), mOutputs.end(), [device](const Output& o) { return o.device == device; }))
        return false;
    mDevice = device;
    mDefaultWrites.push_back(device);
    return true;
}
