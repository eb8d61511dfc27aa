#include "shell/VEUpdateCheck.h"

#include "platform/VEProcessService.h"
#include "services/VEUserDefaults.h"
#include "services/VEWorkspaceAdditions.h"
#include "shell/VEAppController.h"
#include "shell/VEUpdateServer.h"

#include <QKeySequence>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

const QString kEntryKey = QStringLiteral("Velmora");
const QString kVersionKey = QStringLiteral("Version");
const QString kLinkKey = QStringLiteral("Link");
const QString kDownloadKey = QStringLiteral("Download");

void initialiseCurl()
{
    // Once per process, never cleaned up: a check abandoned at quit may still be
    // inside libcurl while the process ends.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
    QByteArray data;
    bool tooLarge = false;
};

size_t appendToBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    const size_t length = size * count;
    if (body->data.size() + static_cast<qint64>(length) > VEUpdateCheck::kMaxFeedBytes) {
        body->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    body->data.append(bytes, static_cast<qsizetype>(length));
    return length;
}

bool isWebURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// ---------------------------------------------------------------- cancellation

class VEUpdateCheck::Cancellation {
public:
    void cancel()
    {
        std::lock_guard lock(mMutex);
        mCancelled = true;
        if (mMulti)
            curl_multi_wakeup(mMulti);
    }
    bool isCancelled() const
    {
        std::lock_guard lock(mMutex);
        return mCancelled;
    }
    // The transfer to wake on cancel(); false when already cancelled.
    bool attach(CURLM* multi)
    {
        std::lock_guard lock(mMutex);
        mMulti = mCancelled ? nullptr : multi;
        return !mCancelled;
    }
    void detach()
    {
        std::lock_guard lock(mMutex);
        mMulti = nullptr;
    }

private:
    mutable std::mutex mMutex;
    bool mCancelled = false;
    CURLM* mMulti = nullptr;
};

// ---------------------------------------------------------------- decisions

const QStringList& VEUpdateCheck::currentVersions()
{
    static const QStringList versions = {QStringLiteral("3.03"), QStringLiteral("3.04")};
    return versions;
}

std::optional<VEPlistDictionary> VEUpdateCheck::entryToOffer(const std::optional<VEPlistValue>& feed,
                                                             const std::optional<QString>& skippedVersion)
{
    if (!feed)
        return std::nullopt;
    const VEPlistDictionary* entry = (*feed)[kEntryKey].dictionaryValue();
    if (!entry)
        return std::nullopt;
    const auto found = entry->find(kVersionKey);
    const QString* version = found == entry->end() ? nullptr : found->second.stringValue();
    if (!version)
        return std::nullopt;
    if (skippedVersion && *skippedVersion == *version)
        return std::nullopt;
    if (currentVersions().contains(*version))
        return std::nullopt;
    return *entry;
}

QList<QUrl> VEUpdateCheck::urlsToOpen(const VEPlistDictionary& entry)
{
    QList<QUrl> urls;
    for (const QString& key : {kLinkKey, kDownloadKey}) {
        const auto found = entry.find(key);
        const QString* text = found == entry.end() ? nullptr : found->second.stringValue();
        if (!text)
            continue;
        const QUrl url(text->trimmed(), QUrl::StrictMode);
        if (isWebURL(url))
            urls.append(url);
    }
    return urls;
}

// ---------------------------------------------------------------- fetching

std::optional<QByteArray> VEUpdateCheck::fetch(const QUrl& url, const std::shared_ptr<Cancellation>& cancellation)
{
    const QString scheme = url.scheme().toLower();
    const bool loopback = VEUpdateServer::isLoopbackURL(url);
    if (!url.isValid() || url.host().isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback)))
        return std::nullopt;
    initialiseCurl();

    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        return std::nullopt;
    }
    Body body;
    const QByteArray address = url.toEncoded();
    // A loopback server (tests) may be plain http and is never reached through
    // a proxy; everything else is https only, redirects included.
    const char* protocols = loopback ? "http,https" : "https";
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    if (loopback)
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxFeedBytes));
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Velmora/" VELMORA_VERSION_STRING);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendToBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Cleaning up does not wait for a name lookup still running.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_multi_add_handle(multi, easy);

    bool succeeded = false;
    if (!cancellation || cancellation->attach(multi)) {
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (running == 0) {
                int queued = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &queued))
                    if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                        succeeded = message->data.result == CURLE_OK;
                break;
            }
            if (cancellation && cancellation->isCancelled())
                break;
            if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
                break;
        }
        if (cancellation)
            cancellation->detach();
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    if (!succeeded || body.tooLarge)
        return std::nullopt;
    return body.data;
}

// ---------------------------------------------------------------- the thread

struct VEUpdateCheck::State {
    std::shared_ptr<Cancellation> cancellation = std::make_shared<Cancellation>();
    // Guards the hand-over to the main thread against the check going away.
    std::mutex handOver;
    // The main thread's object the question runs on; none once the check is
    // cancelled (read and cleared under handOver).
    QObject* context = nullptr;
    std::function<void(const VEPlistDictionary&)> ask;

    mutable std::mutex finishedMutex;
    mutable std::condition_variable finishedChanged;
    bool finished = false;

    void run(const QUrl& url);
    void askOnMainThread(const VEPlistDictionary& entry);
    void finish()
    {
        std::lock_guard lock(finishedMutex);
        finished = true;
        finishedChanged.notify_all();
    }
};

void VEUpdateCheck::State::run(const QUrl& url)
{
    const std::optional<QString> skipped = VEUserDefaults::standardUserDefaults().stringForKey(kSkipVersionKey);
    const std::optional<QByteArray> data = fetch(url, cancellation);
    const std::optional<VEPlistValue> feed = data ? VEPlistValue::fromData(*data) : std::nullopt;
    if (const auto entry = entryToOffer(feed, skipped))
        askOnMainThread(*entry);
    finish();
}

void VEUpdateCheck::State::askOnMainThread(const VEPlistDictionary& entry)
{
    using namespace std::chrono_literals;
    // The dialog lock, held until the question is answered; waiting for it
    // still gives way to a cancellation.
    std::unique_lock dialog(VEAppController::dialogLock(), std::defer_lock);
    while (!dialog.try_lock()) {
        if (cancellation->isCancelled())
            return;
        std::this_thread::sleep_for(20ms);
    }

    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> done = answered->get_future();
    {
        std::lock_guard lock(handOver);
        if (cancellation->isCancelled() || !context)
            return;
        // The call holds what it uses; Qt drops it when the context goes first.
        QMetaObject::invokeMethod(
            context,
            [cancellation = cancellation, ask = ask, entry, answered] {
                if (!cancellation->isCancelled() && ask)
                    ask(entry);
                answered->set_value();
            },
            Qt::QueuedConnection);
    }
    while (done.wait_for(50ms) != std::future_status::ready)
        if (cancellation->isCancelled())
            return;
}

VEUpdateCheck::VEUpdateCheck(const QUrl& url, QObject* context, std::function<void(const VEPlistDictionary&)> ask)
    : mState(std::make_shared<State>())
{
    mState->context = context;
    mState->ask = std::move(ask);
    mThread = std::thread([state = mState, url] { state->run(url); });
}

VEUpdateCheck::~VEUpdateCheck()
{
    {
        std::lock_guard lock(mState->handOver);
        mState->cancellation->cancel();
        mState->context = nullptr;
    }
    if (waitForFinished(500))
        mThread.join();
    else
        mThread.detach();
}

bool VEUpdateCheck::isFinished() const
{
    std::lock_guard lock(mState->finishedMutex);
    return mState->finished;
}

bool VEUpdateCheck::waitForFinished(int milliseconds) const
{
    std::unique_lock lock(mState->finishedMutex);
    return mState->finishedChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                            [this] { return mState->finished; });
}

// ---------------------------------------------------------------- the controller's part

void VEAppController::checkForUpdates()
{
    if (mUpdateCheck)
        return;
    mUpdateCheck = std::make_unique<VEUpdateCheck>(
        VEUpdateServer::urlForPath(VEUpdateCheck::kFeedPath), this,
        [this](const VEPlistDictionary& entry) { showUpdateAlert(entry); });
}

void VEAppController::showUpdateAlert(const VEPlistDictionary& entry)
{
    if (VEProcessService::isInstalled())
        VEWorkspace::sharedWorkspace().setCurrentApplicationFront();

    QMessageBox alert;
    alert.setIcon(QMessageBox::Information);
    alert.setWindowTitle(QStringLiteral("Velmora Update"));
    alert.setText(QStringLiteral("Velmora now has even more features!"));
    alert.setInformativeText(QStringLiteral(
        "A newer version of Velmora 3 is available. Would you like to download this free update now?"));
    QPushButton* updateNow = alert.addButton(QStringLiteral("Update Now"), QMessageBox::AcceptRole);
    QPushButton* later = alert.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    QPushButton* skip = alert.addButton(QStringLiteral("Skip this Version"), QMessageBox::DestructiveRole);
    // Keys: Return answers "Update Now", Escape "Later"; the first letter of a
    // button's title (with or without Alt) presses it.
    updateNow->setShortcut(QKeySequence(Qt::ALT | Qt::Key_U));
    later->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
    skip->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    alert.setDefaultButton(updateNow);
    alert.setEscapeButton(later);
    alert.exec();

    // Quitting while the alert is open leaves it unanswered: as "Later".
    const QAbstractButton* answer = alert.clickedButton();
    if (answer == updateNow) {
        if (VEProcessService::isInstalled())
            for (const QUrl& url : VEUpdateCheck::urlsToOpen(entry))
                VEWorkspace::sharedWorkspace().openURL(url);
    } else if (answer == skip) {
        const auto found = entry.find(kVersionKey);
        if (found != entry.end() && found->second.isString())
            VEUserDefaults::standardUserDefaults().setObjectForKey(found->second, VEUpdateCheck::kSkipVersionKey);
    }
}
