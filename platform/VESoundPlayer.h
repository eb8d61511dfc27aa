#pragma once

#include "platform/VEService.h"

#include <QString>

// Sounds through the desktop's sound server.
//
// The Linux backend plays through libcanberra (PulseAudio or PipeWire's pulse
// server); the fake records what was asked. Playing returns at once; the sound
// continues in the background.
class VESoundPlayer : public VEService<VESoundPlayer> {
public:
    // Starts playing a sound file (WAV or Ogg Vorbis). False when it cannot be
    // played: no such file, a format the player cannot read, no sound server.
    virtual bool playFile(const QString& path) = 0;
    // The desktop's bell (the system beep).
    virtual void beep() = 0;
    // Starts playing a freedesktop event sound of the desktop's sound theme
    // ("audio-volume-change", "bell", ...). False when it cannot be played.
    virtual bool playEventSound(const QString& eventId) = 0;
};
