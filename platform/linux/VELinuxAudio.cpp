#include "platform/linux/VELinuxAudio.h"

#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

#include <algorithm>
#include <cmath>
#include <glib.h>

namespace {

// Once a second at most while no server answers.
constexpr int kReconnectIntervalMs = 1000;

float scalarOf(pa_volume_t volume)
{
    return std::min(1.0f, static_cast<float>(volume) / static_cast<float>(PA_VOLUME_NORM));
}

pa_volume_t volumeOf(float scalar)
{
    const float clamped = std::isnan(scalar) ? 0.0f : std::clamp(scalar, 0.0f, 1.0f);
    return static_cast<pa_volume_t>(std::lround(clamped * static_cast<float>(PA_VOLUME_NORM)));
}

// The position of a channel in the map as a channel number (1-based); none when
// the map does not have it.
std::optional<uint32_t> channelNumber(const pa_channel_map& map, pa_channel_position_t position)
{
    for (uint8_t i = 0; i < map.channels; ++i)
        if (map.map[i] == position)
            return i + 1u;
    return std::nullopt;
}

} // namespace

VELinuxAudio::VELinuxAudio()
{
    mReconnectTimer.setSingleShot(true);
    mReconnectTimer.setInterval(kReconnectIntervalMs);
    QObject::connect(&mReconnectTimer, &QTimer::timeout, [this] { connectToServer(); });
    mMainLoop = pa_glib_mainloop_new(g_main_context_default());
    connectToServer();
}

VELinuxAudio::~VELinuxAudio()
{
    dropConnection();
    if (mMainLoop)
        pa_glib_mainloop_free(mMainLoop);
}

bool VELinuxAudio::isConnected() const
{
    return mContext && mReady;
}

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
        scheduleReconnect();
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
        scheduleReconnect();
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

void VELinuxAudio::scheduleReconnect()
{
    if (!mReconnectTimer.isActive())
        mReconnectTimer.start();
}

void VELinuxAudio::contextStateChanged()
{
    switch (pa_context_get_state(mContext)) {
    case PA_CONTEXT_READY:
        mReady = true;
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
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The server went away (or never was there): forget its state, tell the
        // observers and try again in a second.
        dropConnection();
        mDefaultSinkName.clear();
        setSink(std::nullopt);
        scheduleReconnect();
        break;
    default:
        break;
    }
}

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

void VELinuxAudio::requestSink(const QByteArray& name)
{
    if (isConnected())
        track(pa_context_get_sink_info_by_name(mContext, name.constData(), sinkInfoCallback, this));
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
    if (mSink && index == mSink->index) {
        if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
            // The server picks another default and announces it; ask now, so a
            // server that does not announce it is followed as well.
            setSink(std::nullopt);
            requestServerInfo();
        } else {
            requestSink(index);
        }
    } else if (!mSink && type == PA_SUBSCRIPTION_EVENT_NEW) {
        requestServerInfo();
    }
}

void VELinuxAudio::serverInfo(const pa_server_info* info)
{
    const QByteArray name = info && info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
    if (name.isEmpty()) {
        mDefaultSinkName.clear();
        setSink(std::nullopt);
        return;
    }
    if (name == mDefaultSinkName && mSink)
        return;
    mDefaultSinkName = name;
    requestSink(name);
}

void VELinuxAudio::sinkInfo(const pa_sink_info* info, int eol)
{
    if (eol < 0) {
        // The sink asked for is gone: the server's next announcement names the
        // new default; until then there is none.
        setSink(std::nullopt);
        return;
    }
    if (!info || !info->name || mDefaultSinkName != info->name)
        return; // the end of a list, or an answer about a sink that is no longer the default
    Sink sink;
    sink.index = info->index;
    sink.name = info->name;
    sink.volume = info->volume;
    sink.map = info->channel_map;
    sink.muted = info->mute != 0;
    setSink(sink);
}

void VELinuxAudio::setSink(std::optional<Sink> sink)
{
    if (!sink && !mSink)
        return;
    mSink = std::move(sink);
    _settingsDidChange();
}

const VELinuxAudio::Sink* VELinuxAudio::sinkFor(uint32_t device) const
{
    if (!mSink || mSink->index != device || !isConnected())
        return nullptr;
    return &*mSink;
}

std::optional<uint32_t> VELinuxAudio::defaultOutputDevice() const
{
    if (!mSink || !isConnected())
        return std::nullopt;
    return mSink->index;
}

std::optional<std::pair<uint32_t, uint32_t>> VELinuxAudio::preferredStereoChannels(uint32_t device) const
{
    const Sink* sink = sinkFor(device);
    if (!sink)
        return std::nullopt;
    const auto left = channelNumber(sink->map, PA_CHANNEL_POSITION_FRONT_LEFT);
    const auto right = channelNumber(sink->map, PA_CHANNEL_POSITION_FRONT_RIGHT);
    if (!left || !right)
        return std::nullopt;
    return std::pair<uint32_t, uint32_t>{*left, *right};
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
    if (!sinkFor(device) || channel > mSink->volume.channels)
        return false;
    pa_cvolume volume = mSink->volume;
    if (channel == 0)
        pa_cvolume_scale(&volume, volumeOf(value));
    else
        volume.values[channel - 1] = volumeOf(value);
    // Kept at once, so that the next write (the other channel) builds on it; the
    // server's own report follows.
    mSink->volume = volume;
    track(pa_context_set_sink_volume_by_index(mContext, mSink->index, &volume, nullptr, nullptr));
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
    if (!sinkFor(device))
        return false;
    mSink->muted = muted;
    track(pa_context_set_sink_mute_by_index(mContext, mSink->index, muted ? 1 : 0, nullptr, nullptr));
    return true;
}
