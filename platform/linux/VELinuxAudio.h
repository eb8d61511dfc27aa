#pragma once

#include "platform/VEAudioService.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <map>
#include <pulse/channelmap.h>
#include <pulse/volume.h>

struct pa_context;
struct pa_glib_mainloop;
struct pa_operation;
struct pa_server_info;
struct pa_sink_info;
struct pa_sink_input_info;
struct _GDBusConnection;
struct _GFile;
struct _GFileMonitor;

// The sound outputs of the sound server, through libpulse on a GLib main loop
// (Qt's own event loop on Linux), so every reply and event is handled on the
// main thread and nothing waits for the server.
//
// The backend keeps the sinks and the default sink's name as the server last
// reported them. It subscribes to the server's sink and server events: a new or
// changed sink is fetched again, a removed one forgotten, a change of the
// server (a new default sink) makes it ask for the default's name anew. While
// connected it sends nothing unless something changes or the program writes.
//
// Without a server it waits for one without polling: it watches the folder of
// the server's socket ($XDG_RUNTIME_DIR/pulse/native, or the one PULSE_SERVER
// or PULSE_RUNTIME_PATH names; its parent while the folder does not exist) and
// the server's name on the session bus, and tries to connect when either
// stirs. Only as a fallback (a server reached another way, an event missed) it
// also tries after a back-off that starts at half a second and slows to once a
// minute, timed on VETimeSource's clock.
//
// Channel numbers: 0 is the sink as a whole (its loudest channel; writing it
// scales every channel, keeping the balance), n the sink's n-th channel in its
// channel map. Values above the server's normal volume read above 1.
class VELinuxAudio final : public VEAudioService {
public:
    VELinuxAudio();
    ~VELinuxAudio() override;
    VELinuxAudio(const VELinuxAudio&) = delete;
    VELinuxAudio& operator=(const VELinuxAudio&) = delete;

    std::optional<uint32_t> defaultOutputDevice() const override;
    // None: the sink as a whole is the device's volume control.
    std::optional<std::pair<uint32_t, uint32_t>> preferredStereoChannels(uint32_t device) const override;
    std::optional<float> volumeScalar(uint32_t device, uint32_t channel) const override;
    bool setVolumeScalar(uint32_t device, uint32_t channel, float value) override;
    std::optional<bool> isMuted(uint32_t device) const override;
    bool setMuted(uint32_t device, bool muted) override;
    std::vector<Output> outputDevices() const override;
    bool setDefaultOutputDevice(uint32_t device) override;

    // Whether the connection to a server is up.
    bool isConnected() const;
    // Figures for tests and measurements: requests sent to the server, and
    // connection attempts made, since the backend was made.
    quint64 requestCount() const { return mRequestCount; }
    quint64 connectionAttempts() const { return mConnectionAttempts; }
    // The socket whose folder is watched while there is no server; empty when
    // the server is not reached through a local socket.
    QString watchedSocketPath() const { return mSocketPath; }
    // The time (VETimeSource's monotonic clock) of the next fallback attempt;
    // -1 when none is pending.
    qint64 retryDueAt() const { return mRetryDueAt; }
    // Makes the fallback attempt if its time has come (the retry timer's
    // action; tests that move the clock call it).
    void retryIfDue();

private:
    struct Sink {
        uint32_t index = 0;
        QByteArray name;
        QString description;
        pa_cvolume volume{};
        pa_channel_map map{};
        bool muted = false;
    };

    void connectToServer();
    void dropConnection();
    void connectionFailed();
    void scheduleRetry();
    void armRetryTimer();
    void requestServerInfo();
    void requestSinks();
    void requestSink(uint32_t index);
    void track(pa_operation* operation);
    const Sink* defaultSink() const;
    Sink* sinkFor(uint32_t device);
    const Sink* sinkFor(uint32_t device) const;

    // Waiting for a server.
    void startWaiting();
    void stopWaiting();
    void watchSocketFolder();
    void dropMonitor(_GFileMonitor*& monitor);
    void folderEvent(_GFile* file, _GFile* otherFile, int event);
    void parentEvent(_GFile* file, _GFile* otherFile, int event);
    void serverMayHaveAppeared();

    // The server's answers and events (for the current connection only).
    void contextStateChanged();
    void serverEvent(unsigned facility, unsigned type, uint32_t index);
    void serverInfo(const pa_server_info* info);
    void sinkInfo(const pa_sink_info* info, int eol);
    void sinkInputInfo(const pa_sink_input_info* info, int eol);
    static void sinkInfoCallback(pa_context* context, const pa_sink_info* info, int eol, void* userdata);

    pa_glib_mainloop* mMainLoop = nullptr;
    pa_context* mContext = nullptr;
    bool mReady = false;
    QByteArray mDefaultSinkName;
    std::map<uint32_t, Sink> mSinks;
    // The sink the playing streams are being moved to.
    std::optional<uint32_t> mStreamsTarget;
    quint64 mRequestCount = 0;
    quint64 mConnectionAttempts = 0;

    QString mSocketPath;
    _GFileMonitor* mFolderMonitor = nullptr;
    _GFileMonitor* mParentMonitor = nullptr;
    _GDBusConnection* mBus = nullptr;
    unsigned mBusWatch = 0;
    QTimer mRetryTimer;
    qint64 mRetryDueAt = -1;
    int mBackoffStep = 0;
    // The server stirred while an attempt was under way.
    bool mStirredWhileConnecting = false;
};
