#include "platform/linux/VELinuxSoundPlayer.h"

#include <QApplication>
#include <QFileInfo>
#include <canberra.h>
#include <chrono>
#include <dlfcn.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace {

// How long the player's destruction waits for its thread before leaving it to
// a sound server that does not answer.
constexpr auto kStopWait = std::chrono::milliseconds(300);

// libcanberra, loaded by the first sound: a program that never sounds one
// never maps it (nor its codecs and sound-server modules). Loaded once, on the
// player's thread, and kept for the life of the process.
struct CanberraLibrary {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_play) play = nullptr;
};

const CanberraLibrary* canberra()
{
    static const CanberraLibrary* const library = []() -> const CanberraLibrary* {
        void* handle = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static CanberraLibrary loaded;
        loaded.create = reinterpret_cast<decltype(loaded.create)>(::dlsym(handle, "ca_context_create"));
        loaded.changeProps = reinterpret_cast<decltype(loaded.changeProps)>(::dlsym(handle, "ca_context_change_props"));
        loaded.open = reinterpret_cast<decltype(loaded.open)>(::dlsym(handle, "ca_context_open"));
        loaded.destroy = reinterpret_cast<decltype(loaded.destroy)>(::dlsym(handle, "ca_context_destroy"));
        loaded.play = reinterpret_cast<decltype(loaded.play)>(::dlsym(handle, "ca_context_play"));
        if (!loaded.create || !loaded.changeProps || !loaded.open || !loaded.destroy || !loaded.play)
            return nullptr;
        return &loaded;
    }();
    return library;
}

} // namespace

struct VELinuxSoundPlayer::Request {
    enum class Kind { File, EventSound, Bell };
    Kind kind = Kind::Bell;
    // Copies: the thread uses them after the caller's strings have gone.
    std::string first;
    std::string second;
};

// What the player and its thread share. The queue and the flags are guarded by
// mMutex; the context belongs to the thread alone.
struct VELinuxSoundPlayer::Worker {
    std::mutex mMutex;
    std::condition_variable mWake;     // a request or the stop
    std::condition_variable mFinished; // the thread has let its context go
    std::deque<Request> mRequests;
    bool mStopping = false;
    bool mDone = false;
    // A request taken from the queue and not yet played (under mMutex).
    bool mPerforming = false;

    ca_context* mContext = nullptr;

    ca_context* context();
    void dropContext();
    // Plays with the given properties (two key and value pairs, the role "event"
    // added), making a new connection once when the old one has gone.
    bool play(const char* firstKey, const char* firstValue, const char* secondKey, const char* secondValue);
    void perform(const Request& request);
    bool bell() { return play(CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "Bell"); }
    void ringDisplayBell();
};

ca_context* VELinuxSoundPlayer::Worker::context()
{
    if (mContext)
        return mContext;
    const CanberraLibrary* ca = canberra();
    if (!ca)
        return nullptr;
    ca_context* created = nullptr;
    if (ca->create(&created) != CA_SUCCESS || !created)
        return nullptr;
    ca->changeProps(created, CA_PROP_APPLICATION_NAME, "Velmora", CA_PROP_APPLICATION_ID, "com.Corvane.Velmora",
                    nullptr);
    if (ca->open(created) != CA_SUCCESS) {
        ca->destroy(created);
        return nullptr;
    }
    mContext = created;
    return mContext;
}

void VELinuxSoundPlayer::Worker::dropContext()
{
    // A context exists only once the library was loaded.
    if (mContext)
        canberra()->destroy(mContext);
    mContext = nullptr;
}

bool VELinuxSoundPlayer::Worker::play(const char* firstKey, const char* firstValue, const char* secondKey,
                                      const char* secondValue)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        ca_context* ctx = context();
        if (!ctx)
            return false;
        const int result =
            canberra()->play(ctx, 0, firstKey, firstValue, secondKey, secondValue, CA_PROP_MEDIA_ROLE, "event", nullptr);
        if (result == CA_SUCCESS)
            return true;
        // A sound server that went away leaves a dead connection: make a new one once.
        if (result != CA_ERROR_DISCONNECTED && result != CA_ERROR_STATE && result != CA_ERROR_IO)
            return false;
        dropContext();
    }
    return false;
}

void VELinuxSoundPlayer::Worker::ringDisplayBell()
{
    // The display belongs to the main thread. The lock keeps the player (and the
    // application it is destroyed before) alive while the bell is posted.
    const std::lock_guard lock(mMutex);
    if (mStopping)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void VELinuxSoundPlayer::Worker::perform(const Request& request)
{
    switch (request.kind) {
    case Request::Kind::File:
        play(CA_PROP_MEDIA_FILENAME, request.first.c_str(), CA_PROP_MEDIA_NAME, request.second.c_str());
        return;
    case Request::Kind::EventSound:
        // An event sound the theme or the server cannot play: the bell instead.
        if (play(CA_PROP_EVENT_ID, request.first.c_str(), CA_PROP_EVENT_DESCRIPTION, request.first.c_str()))
            return;
        [[fallthrough]];
    case Request::Kind::Bell:
        // No sound theme with a bell: the display's bell.
        if (!bell())
            ringDisplayBell();
        return;
    }
}

void VELinuxSoundPlayer::_run(std::shared_ptr<Worker> worker)
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(worker->mMutex);
            worker->mWake.wait(lock, [&] { return worker->mStopping || !worker->mRequests.empty(); });
            if (worker->mStopping)
                break;
            request = std::move(worker->mRequests.front());
            worker->mRequests.pop_front();
            worker->mPerforming = true;
        }
        worker->perform(request);
        const std::lock_guard lock(worker->mMutex);
        worker->mPerforming = false;
    }
    worker->dropContext();
    {
        const std::lock_guard lock(worker->mMutex);
        worker->mDone = true;
    }
    worker->mFinished.notify_all();
}

VELinuxSoundPlayer::VELinuxSoundPlayer() : mWorker(std::make_shared<Worker>()) {}

bool VELinuxSoundPlayer::isPlaying() const
{
    const std::lock_guard lock(mWorker->mMutex);
    return mWorker->mPerforming;
}

bool VELinuxSoundPlayer::isIdle() const
{
    const std::lock_guard lock(mWorker->mMutex);
    return !mWorker->mPerforming && mWorker->mRequests.empty();
}

VELinuxSoundPlayer::~VELinuxSoundPlayer()
{
    {
        const std::lock_guard lock(mWorker->mMutex);
        mWorker->mStopping = true;
        mWorker->mRequests.clear();
    }
    mWorker->mWake.notify_all();
    if (!mThread.joinable())
        return;
    bool done = false;
    {
        std::unique_lock lock(mWorker->mMutex);
        done = mWorker->mFinished.wait_for(lock, kStopWait, [&] { return mWorker->mDone; });
    }
    // A thread held by the sound server owns what it shares with the player: it
    // ends, its context with it, when the server answers or the connection fails.
    if (done)
        mThread.join();
    else
        mThread.detach();
}

void VELinuxSoundPlayer::_enqueue(Request request)
{
    {
        const std::lock_guard lock(mWorker->mMutex);
        if (mWorker->mRequests.size() >= kMaximumWaitingRequests)
            mWorker->mRequests.pop_front();
        mWorker->mRequests.push_back(std::move(request));
    }
    if (!mThread.joinable())
        mThread = std::thread(&VELinuxSoundPlayer::_run, mWorker);
    mWorker->mWake.notify_one();
}

bool VELinuxSoundPlayer::playFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    _enqueue({Request::Kind::File, QFile::encodeName(info.absoluteFilePath()).toStdString(),
              QFile::encodeName(info.completeBaseName()).toStdString()});
    return true;
}

bool VELinuxSoundPlayer::playEventSound(const QString& eventId)
{
    const QByteArray id = eventId.toUtf8();
    if (id.isEmpty())
        return false;
    _enqueue({Request::Kind::EventSound, id.toStdString(), {}});
    return true;
}

void VELinuxSoundPlayer::beep()
{
    _enqueue({Request::Kind::Bell, {}, {}});
}
