#pragma once

#include "platform/VEAudioService.h"

#include <QByteArray>
#include <QTimer>
#include <pulse/channelmap.h>
#include <pulse/volume.h>

struct pa_context;
struct pa_glib_mainloop;
struct pa_operation;
struct pa_server_info;
struct pa_sink_info;

// The sound output on the sound server's default sink, through libpulse on a
// GLib main loop (Qt's own event loop on Linux), so every reply and event is
// handled on the main thread and nothing waits for the server.
//
// The backend keeps the state of the default sink as the server last reported
// it. It subscribes to the server's sink and server events: a change of the
// default sink's volume or mute is fetched again, a change of the server (a new
// default sink) makes it look up the default sink anew. Without a server it tries
// to connect once a second; while connected it sends nothing unless something
// changes or the program writes.
//
// Channel numbers: 0 is the sink as a whole (the loudest channel; writing it
// scales every channel, keeping the balance), n the sink's n-th channel in its
// channel map. Values above the server's normal volume read as 1; writes never
// go above it.
class VELinuxAudio final : public VEAudioService {
public:
    VELinuxAudio();
    ~VELinuxAudio() override;
    VELinuxAudio(const VELinuxAudio&) = delete;
    VELinuxAudio& operator=(const VELinuxAudio&) = delete;

    std::optional<uint32_t> defaultOutputDevice() const override;
    std::optional<std::pair<uint32_t, uint32_t>> preferredStereoChannels(uint32_t device) const override;
    std::optional<float> volumeScalar(uint32_t device, uint32_t channel) const override;
    bool setVolumeScalar(uint32_t device, uint32_t channel, float value) override;
    std::optional<bool> isMuted(uint32_t device) const override;
    bool setMuted(uint32_t device, bool muted) override;

    // Whether the connection to a server is up.
    bool isConnected() const;
    // Figures for tests and measurements: requests sent to the server, and
    // connection attempts made, since the backend was made.
    quint64 requestCount() const { return mRequestCount; }
    quint64 connectionAttempts() const { return mConnectionAttempts; }

private:
    struct Sink {
        uint32_t index = 0;
        QByteArray name;
        pa_cvolume volume{};
        pa_channel_map map{};
        bool muted = false;
    };

    void connectToServer();
    void dropConnection();
    void scheduleReconnect();
    void requestServerInfo();
    void requestSink(const QByteArray& name);
    void requestSink(uint32_t index);
    void track(pa_operation* operation);
    void setSink(std::optional<Sink> sink);
    const Sink* sinkFor(uint32_t device) const;

    // The server's answers and events (for the current connection only).
    void contextStateChanged();
    void serverEvent(unsigned facility, unsigned type, uint32_t index);
    void serverInfo(const pa_server_info* info);
    void sinkInfo(const pa_sink_info* info, int eol);
    static void sinkInfoCallback(pa_context* context, const pa_sink_info* info, int eol, void* userdata);

    pa_glib_mainloop* mMainLoop = nullptr;
    pa_context* mContext = nullptr;
    bool mReady = false;
    QTimer mReconnectTimer;
    QByteArray mDefaultSinkName;
    std::optional<Sink> mSink;
    quint64 mRequestCount = 0;
    quint64 mConnectionAttempts = 0;
};
