#pragma once

#include "platform/VESoundPlayer.h"

#include <cstddef>
#include <memory>
#include <thread>

// Sounds through libcanberra, loaded (dlopen) on the player's thread by the
// first sound, so that a program that sounds none never maps it. libcanberra waits for the sound server while it
// connects and plays, so all of its work runs on a thread of the player's own,
// made on the first sound: the calls queue a request and return at once, and the
// thread plays the requests in order. The thread owns the one context; it
// connects on the first sound and is made again when the connection has gone.
// A failure is learnt only on that thread, so the calls answer whether the
// request could be made; an event sound the server cannot play rings the bell
// in its place, and a bell the sound theme lacks rings the display's bell.
class VELinuxSoundPlayer final : public VESoundPlayer {
public:
    VELinuxSoundPlayer();
    // Stops the thread. When the sound server holds it, waits only a short while
    // and leaves it to end by itself (its context with it).
    ~VELinuxSoundPlayer() override;
    VELinuxSoundPlayer(const VELinuxSoundPlayer&) = delete;
    VELinuxSoundPlayer& operator=(const VELinuxSoundPlayer&) = delete;

    bool playFile(const QString& path) override;
    void beep() override;
    bool playEventSound(const QString& eventId) override;

    // The thread holds a request: it is playing it, or waiting on the sound
    // server for it.
    bool isPlaying() const;
    // No request held or waiting: every sound asked for has been played, or
    // failed.
    bool isIdle() const;

    // The most requests waiting for the thread; a newer one drops the oldest (a
    // sound late by a whole queue is no use).
    static constexpr std::size_t kMaximumWaitingRequests = 8;

private:
    struct Request;
    struct Worker;
    void _enqueue(Request request);
    // The thread: plays the requests until the player stops it.
    static void _run(std::shared_ptr<Worker> worker);

    std::shared_ptr<Worker> mWorker;
    std::thread mThread;
};
