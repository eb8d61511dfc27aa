#pragma once

#include "platform/VEService.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The sound output: the default output device, its channels' volume scalars and
// its mute flag.
//
// A device is named by a 32-bit identifier. Channels are numbered as the
// device's volume controls: 0 is the master channel (the device as a whole),
// 1 to n the device's own channels in its channel order. A volume scalar is a
// 32-bit float from 0 to 1.
//
// The Linux backend stands on the sound server's default sink through libpulse
// (PulseAudio, or PipeWire's pulse server): the device is the sink's index, the
// stereo pair its front-left and front-right channels, a value above the
// server's normal volume reads as 1. Reads answer the state the server last
// reported and never wait for it; writes are sent and return at once. Whenever
// the default device, its volume or its mute state changes, or the connection
// to the server comes or goes, the backend tells its observers, on the main
// thread.
class VEAudioService : public VEService<VEAudioService> {
public:
    using Observer = std::function<void()>;
    // Calls the observer after every change of the sound settings until the
    // owner is destroyed or removed.
    void addObserver(QObject* owner, Observer observer);
    void removeObserver(QObject* owner);

    // The default output device; none when there is no server or no device.
    virtual std::optional<uint32_t> defaultOutputDevice() const = 0;
    // The device's preferred channels for stereo (left, right); none when the
    // device has no left and right channels (a mono device).
    virtual std::optional<std::pair<uint32_t, uint32_t>> preferredStereoChannels(uint32_t device) const = 0;
    // The volume scalar of one channel; none when the read fails.
    virtual std::optional<float> volumeScalar(uint32_t device, uint32_t channel) const = 0;
    // Sets one channel's volume scalar (clamped to 0..1); false when the device
    // or channel does not exist.
    virtual bool setVolumeScalar(uint32_t device, uint32_t channel, float value) = 0;
    // The device's mute state (the master channel's); none when the read fails.
    virtual std::optional<bool> isMuted(uint32_t device) const = 0;
    virtual bool setMuted(uint32_t device, bool muted) = 0;

protected:
    // Tells every observer that the settings changed.
    void _settingsDidChange();

private:
    struct Observation {
        QPointer<QObject> owner;
        Observer observer;
    };
    std::vector<Observation> mObservers;
};
