#include "platform/linux/VELinuxSoundPlayer.h"

#include <QApplication>
#include <QFileInfo>
#include <canberra.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace {

// How long the player's destruction waits for its thread before leaving it to
// a sound server that does not answer.
constexpr auto kStopWait = std::chrono::milliseconds(300);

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
    ca_context* created = nullptr;
    if (ca_context_create(&created) != CA_SUCCESS || !created)
        return nullptr;
    ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "Velmora", CA_PROP_APPLICATION_ID,
                            "com.Corvane.Velmora", nullptr);
    if (ca_context_open(created) != CA_SUCCESS) {
        ca_context_destroy(created);
        return nullptr;
    }
    mContext = created;
    return mContext;
}

void VELinuxSoundPlayer::Worker::dropContext()
{
    if (mContext)
        ca_context_destroy(mContext);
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
            ca_context_play(ctx, 0, firstKey, firstValue, secondKey, secondValue, CA_PROP_MEDIA_ROLE, "event", nullptr);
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
        }
        worker->perform(request);
    }
    worker->dropContext();
    {
        const std::lock_guard lock(worker->mMutex);
        worker->mDone = true;
    }
    worker->mFinished.notify_all();
}

VELinuxSoundPlayer::VELinuxSoundPlayer() : mWorker(std::make_shared<Worker>()) {}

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
