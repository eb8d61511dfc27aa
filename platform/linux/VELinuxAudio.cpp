#include "platform/linux/VELinuxAudio.h"

#include "platform/VETimeSource.h"

#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>

// GIO's headers use a word Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// The fallback's pauses between attempts while no server answers, in
// milliseconds; the last repeats.
constexpr std::array<int, 8> kBackoffMs{500, 1000, 2000, 4000, 8000, 15000, 30000, 60000};

// The name a server owns on the session bus (PulseAudio and PipeWire's pulse
// server alike).
constexpr const char* kServerBusName = "org.pulseaudio.Server";

float scalarOf(pa_volume_t volume)
{
    return static_cast<float>(volume) / static_cast<float>(PA_VOLUME_NORM);
}

pa_volume_t volumeOf(float scalar)
{
    const float clamped = std::isnan(scalar) ? 0.0f : std::clamp(scalar, 0.0f, VEAudioService::kMaximumVolumeScalar);
    return static_cast<pa_volume_t>(std::lround(clamped * static_cast<float>(PA_VOLUME_NORM)));
}

// The local socket libpulse connects to when nothing else is configured: the
// first "unix:" or absolute path of PULSE_SERVER, else "native" in
// PULSE_RUNTIME_PATH or in pulse/ of the runtime folder. Empty when the server
// is named otherwise (a network address).
QString serverSocketPath()
{
    const QString servers = qEnvironmentVariable("PULSE_SERVER").trimmed();
    if (!servers.isEmpty()) {
        for (QString server : servers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (server.startsWith(QLatin1Char('{'))) // "{machine-id}address": for that machine only
                server = server.mid(server.indexOf(QLatin1Char('}')) + 1);
            if (server.startsWith(QLatin1String("unix:")))
                server = server.mid(5);
            if (server.startsWith(QLatin1Char('/')))
                return QDir::cleanPath(server);
        }
        return QString();
    }
    const QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH");
    if (!runtime.isEmpty())
        return QDir::cleanPath(runtime + QStringLiteral("/native"));
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        return QDir::cleanPath(xdg + QStringLiteral("/pulse/native"));
    return QString();
}

QString baseName(GFile* file)
{
    if (!file)
        return QString();
    char* name = g_file_get_basename(file);
    const QString result = QString::fromUtf8(name);
    g_free(name);
    return result;
}

// Whether a monitor's event can mean that the named entry is there now.
bool mayHaveAppeared(int event, GFile* file, GFile* otherFile, const QString& name)
{
    switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_CHANGED:
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
        return baseName(file) == name;
    case G_FILE_MONITOR_EVENT_RENAMED:
        return baseName(otherFile) == name;
    default:
        return false;
    }
}

} // namespace

VELinuxAudio::VELinuxAudio()
{
    mRetryTimer.setSingleShot(true);
    QObject::connect(&mRetryTimer, &QTimer::timeout, [this] { retryIfDue(); });
    mSocketPath = serverSocketPath();
    mMainLoop = pa_glib_mainloop_new(g_main_context_default());
    connectToServer();
}

VELinuxAudio::~VELinuxAudio()
{
    stopWaiting();
    g_clear_object(&mBus);
    dropConnection();
    if (mMainLoop)
        pa_glib_mainloop_free(mMainLoop);
}

bool VELinuxAudio::isConnected() const
{
    return mContext && mReady;
}

// ---- Connection ------------------------------------------------------------------

void VELinuxAudio::connectToServer()
{
    if (!mMainLoop || mContext)
        return;
    ++mConnectionAttempts;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Velmora");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "com.Corvane.Velmora");
    mContext = pa_context_new_with_proplist(pa_glib_mainloop_get_api(mMainLoop), "Velmora", properties);
    pa_proplist_free(properties);
    if (!mContext) {
        connectionFailed();
        return;
    }
    pa_context_set_state_callback(
        mContext,
        [](pa_context* context, void* userdata) {
            auto* self = static_cast<VELinuxAudio*>(userdata);
            if (context == self->mContext)
                self->contextStateChanged();
        },
        this);
    // Never start a server of our own: the desktop's session runs one, or not.
    if (pa_context_connect(mContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropConnection();
        connectionFailed();
    }
}

void VELinuxAudio::dropConnection()
{
    if (!mContext)
        return;
    pa_context* context = mContext;
    mContext = nullptr;
    mReady = false;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

void VELinuxAudio::connectionFailed()
{
    startWaiting();
    if (mStirredWhileConnecting) {
        // Out of the failed context's own callback.
        mStirredWhileConnecting = false;
        mBackoffStep = 0;
        mRetryDueAt = VETimeSource::monotonicMillisecondsNow();
        armRetryTimer();
        return;
    }
    scheduleRetry();
}

void VELinuxAudio::scheduleRetry()
{
    const int step = std::min<int>(mBackoffStep, static_cast<int>(kBackoffMs.size()) - 1);
    ++mBackoffStep;
    mRetryDueAt = VETimeSource::monotonicMillisecondsNow() + kBackoffMs[static_cast<size_t>(step)];
    armRetryTimer();
}

void VELinuxAudio::armRetryTimer()
{
    if (mRetryDueAt < 0) {
        mRetryTimer.stop();
        return;
    }
    const qint64 left = mRetryDueAt - VETimeSource::monotonicMillisecondsNow();
    mRetryTimer.start(static_cast<int>(std::clamp<qint64>(left, 0, kBackoffMs.back())));
}

void VELinuxAudio::retryIfDue()
{
    if (mRetryDueAt < 0)
        return;
    if (VETimeSource::monotonicMillisecondsNow() < mRetryDueAt) {
        armRetryTimer();
        return;
    }
    mRetryDueAt = -1;
    mRetryTimer.stop();
    connectToServer();
}

void VELinuxAudio::serverMayHaveAppeared()
{
    // A connection up needs nothing. An attempt under way may have started
    // too early (the server's folder made, its socket not yet): should it
    // fail, the next comes at once.
    if (mContext) {
        if (!mReady)
            mStirredWhileConnecting = true;
        return;
    }
    mBackoffStep = 0;
    mRetryDueAt = -1;
    mRetryTimer.stop();
    connectToServer();
}

void VELinuxAudio::contextStateChanged()
{
    switch (pa_context_get_state(mContext)) {
    case PA_CONTEXT_READY:
        mReady = true;
        mStirredWhileConnecting = false;
        mBackoffStep = 0;
        mRetryDueAt = -1;
        mRetryTimer.stop();
        stopWaiting();
        pa_context_set_subscribe_callback(
            mContext,
            [](pa_context* context, pa_subscription_event_type_t event, uint32_t index, void* userdata) {
                auto* self = static_cast<VELinuxAudio*>(userdata);
                if (context == self->mContext)
                    self->serverEvent(event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK,
                                      event & PA_SUBSCRIPTION_EVENT_TYPE_MASK, index);
            },
            this);
        track(pa_context_subscribe(
            mContext, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr));
        requestServerInfo();
        requestSinks();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        // The server went away (or never was there): forget its state, tell the
        // observers and wait for it to come back.
        const bool hadState = !mSinks.empty() || !mDefaultSinkName.isEmpty();
        dropConnection();
        mDefaultSinkName.clear();
        mSinks.clear();
        mStreamsTarget.reset();
        if (hadState)
            _settingsDidChange();
        connectionFailed();
        break;
    }
    default:
        break;
    }
}

// ---- Waiting for a server -----------------------------------------------------------

void VELinuxAudio::startWaiting()
{
    watchSocketFolder();
    if (mBusWatch)
        return;
    // Only a bus the environment names: none is started for the purpose. The
    // process's shared connection, made here when nothing made it before
    // (never on a thread of GIO's: a thread reading the environment while
    // the main thread changes it can crash).
    if (!mBus && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        mBus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // The bus going away must not end the program.
        if (mBus)
            g_dbus_connection_set_exit_on_close(mBus, FALSE);
    }
    if (!mBus)
        return;
    mBusWatch = g_bus_watch_name_on_connection(
        mBus, kServerBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer userdata) {
            static_cast<VELinuxAudio*>(userdata)->serverMayHaveAppeared();
        },
        nullptr, this, nullptr);
}

void VELinuxAudio::stopWaiting()
{
    dropMonitor(mFolderMonitor);
    dropMonitor(mParentMonitor);
    if (mBusWatch) {
        g_bus_unwatch_name(mBusWatch);
        mBusWatch = 0;
    }
}

void VELinuxAudio::dropMonitor(GFileMonitor*& monitor)
{
    if (!monitor)
        return;
    g_signal_handlers_disconnect_by_data(monitor, this);
    g_file_monitor_cancel(monitor);
    g_clear_object(&monitor);
}

void VELinuxAudio::watchSocketFolder()
{
    if (mSocketPath.isEmpty() || mFolderMonitor)
        return;
    const QFileInfo socket(mSocketPath);
    const QString folder = socket.absolutePath();
    // A folder that does not exist is watched through its parent: GIO would
    // look for a missing one every few seconds.
    const bool folderExists = QFileInfo(folder).isDir();
    const QString watched = folderExists ? folder : QFileInfo(folder).absolutePath();
    if (!folderExists && (mParentMonitor || !QFileInfo(watched).isDir()))
        return;
    GFile* file = g_file_new_for_path(QFile::encodeName(watched).constData());
    GFileMonitor* monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(file);
    if (!monitor)
        return;
    using Handler = void (*)(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer);
    const Handler handler =
        folderExists ? Handler([](GFileMonitor*, GFile* f, GFile* other, GFileMonitorEvent event, gpointer userdata) {
            static_cast<VELinuxAudio*>(userdata)->folderEvent(f, other, event);
        })
                     : Handler([](GFileMonitor*, GFile* f, GFile* other, GFileMonitorEvent event, gpointer userdata) {
                           static_cast<VELinuxAudio*>(userdata)->parentEvent(f, other, event);
                       });
    g_signal_connect(monitor, "changed", G_CALLBACK(handler), this);
    if (folderExists) {
        mFolderMonitor = monitor;
        dropMonitor(mParentMonitor);
    } else {
        mParentMonitor = monitor;
    }
}

void VELinuxAudio::folderEvent(GFile* file, GFile* otherFile, int event)
{
    const QFileInfo socket(mSocketPath);
    // The folder itself went away: watch for it to come back.
    if ((event == G_FILE_MONITOR_EVENT_DELETED || event == G_FILE_MONITOR_EVENT_MOVED_OUT)
        && !QFileInfo(socket.absolutePath()).isDir()) {
        dropMonitor(mFolderMonitor);
        watchSocketFolder();
        return;
    }
    if (mayHaveAppeared(event, file, otherFile, socket.fileName()))
        serverMayHaveAppeared();
}

void VELinuxAudio::parentEvent(GFile* file, GFile* otherFile, int event)
{
    const QString folder = QFileInfo(QFileInfo(mSocketPath).absolutePath()).fileName();
    if (!mayHaveAppeared(event, file, otherFile, folder))
        return;
    watchSocketFolder();
    // The socket may be there already.
    serverMayHaveAppeared();
}

// ---- Requests and answers ------------------------------------------------------------

void VELinuxAudio::track(pa_operation* operation)
{
    ++mRequestCount;
    if (operation)
        pa_operation_unref(operation);
}

void VELinuxAudio::requestServerInfo()
{
    if (!isConnected())
        return;
    track(pa_context_get_server_info(
        mContext,
        [](pa_context* context, const pa_server_info* info, void* userdata) {
            auto* self = static_cast<VELinuxAudio*>(userdata);
            if (context == self->mContext)
                self->serverInfo(info);
        },
        this));
}

void VELinuxAudio::sinkInfoCallback(pa_context* context, const pa_sink_info* info, int eol, void* userdata)
{
    auto* self = static_cast<VELinuxAudio*>(userdata);
    if (context == self->mContext)
        self->sinkInfo(info, eol);
}

void VELinuxAudio::requestSinks()
{
    if (isConnected())
        track(pa_context_get_sink_info_list(mContext, sinkInfoCallback, this));
}

void VELinuxAudio::requestSink(uint32_t index)
{
    if (isConnected())
        track(pa_context_get_sink_info_by_index(mContext, index, sinkInfoCallback, this));
}

void VELinuxAudio::serverEvent(unsigned facility, unsigned type, uint32_t index)
{
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        // The default sink may have changed.
        requestServerInfo();
        return;
    }
    if (facility != PA_SUBSCRIPTION_EVENT_SINK)
        return;
    if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
        const bool wasDefault = defaultSink() && defaultSink()->index == index;
        if (mSinks.erase(index) > 0)
            _settingsDidChange();
        // The server picks another default and announces it; ask now, so a
        // server that does not announce it is followed as well.
        if (wasDefault)
            requestServerInfo();
        return;
    }
    requestSink(index);
}

void VELinuxAudio::serverInfo(const pa_server_info* info)
{
    const QByteArray name = info && info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
    if (name == mDefaultSinkName)
        return;
    mDefaultSinkName = name;
    _settingsDidChange();
}

void VELinuxAudio::sinkInfo(const pa_sink_info* info, int eol)
{
    // The end of a list, or a sink that went away before the answer (its
    // removal is reported on its own).
    if (eol != 0 || !info || !info->name)
        return;
    Sink sink;
    sink.index = info->index;
    sink.name = info->name;
    sink.description = QString::fromUtf8(info->description && *info->description ? info->description : info->name);
    sink.volume = info->volume;
    sink.map = info->channel_map;
    sink.muted = info->mute != 0;
    mSinks[sink.index] = std::move(sink);
    _settingsDidChange();
}

void VELinuxAudio::sinkInputInfo(const pa_sink_input_info* info, int eol)
{
    if (eol != 0 || !info || !mStreamsTarget || !isConnected())
        return;
    if (info->sink != *mStreamsTarget && mSinks.count(*mStreamsTarget))
        track(pa_context_move_sink_input_by_index(mContext, info->index, *mStreamsTarget, nullptr, nullptr));
}

// ---- The service ------------------------------------------------------------------

const VELinuxAudio::Sink* VELinuxAudio::defaultSink() const
{
    if (!isConnected() || mDefaultSinkName.isEmpty())
        return nullptr;
    for (const auto& [index, sink] : mSinks)
        if (sink.name == mDefaultSinkName)
            return &sink;
    return nullptr;
}

const VELinuxAudio::Sink* VELinuxAudio::sinkFor(uint32_t device) const
{
    if (!isConnected())
        return nullptr;
    const auto it = mSinks.find(device);
    return it == mSinks.end() ? nullptr : &it->second;
}

VELinuxAudio::Sink* VELinuxAudio::sinkFor(uint32_t device)
{
    return const_cast<Sink*>(std::as_const(*this).sinkFor(device));
}

std::optional<uint32_t> VELinuxAudio::defaultOutputDevice() const
{
    const Sink* sink = defaultSink();
    if (!sink)
        return std::nullopt;
    return sink->index;
}

std::optional<std::pair<uint32_t, uint32_t>> VELinuxAudio::preferredStereoChannels(uint32_t device) const
{
    // Reading and writing a sink's front pair alone would leave its other
    // channels behind and lose the balance of the two; the sink as a whole
    // (channel 0) is its volume control.
    (void)device;
    return std::nullopt;
}

std::optional<float> VELinuxAudio::volumeScalar(uint32_t device, uint32_t channel) const
{
    const Sink* sink = sinkFor(device);
    if (!sink || channel > sink->volume.channels)
        return std::nullopt;
    if (channel == 0)
        return scalarOf(pa_cvolume_max(&sink->volume));
    return scalarOf(sink->volume.values[channel - 1]);
}

bool VELinuxAudio::setVolumeScalar(uint32_t device, uint32_t channel, float value)
{
    Sink* sink = sinkFor(device);
    if (!sink || channel > sink->volume.channels)
        return false;
    pa_cvolume volume = sink->volume;
    if (channel == 0)
        pa_cvolume_scale(&volume, volumeOf(value));
    else
        volume.values[channel - 1] = volumeOf(value);
    // Kept at once, so that the next write builds on it; the server's own
    // report follows.
    sink->volume = volume;
    track(pa_context_set_sink_volume_by_index(mContext, sink->index, &volume, nullptr, nullptr));
    return true;
}

std::optional<bool> VELinuxAudio::isMuted(uint32_t device) const
{
    const Sink* sink = sinkFor(device);
    if (!sink)
        return std::nullopt;
    return sink->muted;
}

bool VELinuxAudio::setMuted(uint32_t device, bool muted)
{
    Sink* sink = sinkFor(device);
    if (!sink)
        return false;
    sink->muted = muted;
    track(pa_context_set_sink_mute_by_index(mContext, sink->index, muted ? 1 : 0, nullptr, nullptr));
    return true;
}

std::vector<VEAudioService::Output> VELinuxAudio::outputDevices() const
{
    std::vector<Output> outputs;
    if (!isConnected())
        return outputs;
    for (const auto& [index, sink] : mSinks)
        outputs.push_back(Output{index, sink.description});
    return outputs;
}

bool VELinuxAudio::setDefaultOutputDevice(uint32_t device)
{
    const Sink* sink = sinkFor(device);
    if (!sink)
        return false;
    track(pa_context_set_default_sink(mContext, sink->name.constData(), nullptr, nullptr));
    // The streams playing elsewhere follow, as the user expects of a new output.
    mStreamsTarget = device;
    track(pa_context_get_sink_input_info_list(
        mContext,
        [](pa_context* context, const pa_sink_input_info* info, int eol, void* userdata) {
            auto* self = static_cast<VELinuxAudio*>(userdata);
            if (context == self->mContext)
                self->sinkInputInfo(info, eol);
        },
        this));
    // Shown at once; the server's report follows.
    if (mDefaultSinkName != sink->name) {
        mDefaultSinkName = sink->name;
        _settingsDidChange();
    }
    return true;
}
