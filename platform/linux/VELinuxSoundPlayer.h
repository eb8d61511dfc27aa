#pragma once

#include "platform/VESoundPlayer.h"

struct ca_context;

// Sounds through libcanberra. The context connects to the sound server on the
// first sound and is made again when the connection has gone.
class VELinuxSoundPlayer final : public VESoundPlayer {
public:
    VELinuxSoundPlayer() = default;
    ~VELinuxSoundPlayer() override;
    VELinuxSoundPlayer(const VELinuxSoundPlayer&) = delete;
    VELinuxSoundPlayer& operator=(const VELinuxSoundPlayer&) = delete;

    bool playFile(const QString& path) override;
    void beep() override;
    bool playEventSound(const QString& eventId) override;

private:
    ca_context* context();
    // Plays with the given properties (two key and value pairs, the role "event"
    // added), making a new connection once when the old one has gone.
    bool play(const char* firstKey, const char* firstValue, const char* secondKey, const char* secondValue);
    void dropContext();

    ca_context* mContext = nullptr;
};
