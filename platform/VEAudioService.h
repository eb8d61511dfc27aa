#pragma once

#include "platform/VEService.h"

#include <QObject>
#include <QPointer>
#include <QString>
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
// 32-bit float, 1 being the device's normal full volume; a device boosted
// beyond it reads above 1.
//
// The Linux backend stands on the sound server's sinks through libpulse
// (PulseAudio, or PipeWire's pulse server): the device is the sink's index.
// The sink as a whole is its volume control: it offers no stereo pair, its
// master channel reads as its loudest channel and writing it scales every
// channel so that the loudest gets the value, keeping the balance. Reads
// answer the state the server last reported and never wait for it; writes are
// sent and return at once. Whenever the outputs, the default one, a volume or
// a mute state change, or the connection to the server comes or goes, the
// backend tells its observers, on the main thread.
class VEAudioService : public VEService<VEAudioService> {
public:
    // Writes go no higher than this (150 %, the server's own limit for user
    // interfaces).
    static constexpr float kMaximumVolumeScalar = 1.5f;

    // An output the user can choose.
    struct Output {
        uint32_t device = 0;
        // What the user knows it by ("Built-in Audio Analog Stereo").
        QString name;
        bool operator==(const Output&) const = default;
    };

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
    // Sets one channel's volume scalar (clamped to 0..kMaximumVolumeScalar);
    // false when the device or channel does not exist.
    virtual bool setVolumeScalar(uint32_t device, uint32_t channel, float value) = 0;
    // The device's mute state (the master channel's); none when the read fails.
    virtual std::optional<bool> isMuted(uint32_t device) const = 0;
    virtual bool setMuted(uint32_t device, bool muted) = 0;

    // Every output, in the server's order; empty without a server.
    virtual std::vector<Output> outputDevices() const = 0;
    // Makes the device the default output and moves the streams playing
    // elsewhere to it; false when there is no such device.
    virtual bool setDefaultOutputDevice(uint32_t device) = 0;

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
