/*
 * Runs the update check: a worker thread started by the constructor fetches the feed through a
 * separate fetching program over a pipe, parses it, picks the entry with entryToOffer and, while
 * holding the controller's dialog lock, posts the question to the context object's thread and
 * waits for the answer. A shared State, kept alive by both the object and the thread, carries the
 * cancellation token, the hand-over context guarded by handOver, and the finished flag the object
 * waits on. Destruction cancels first and clears the context under that same mutex. It then joins
 * the thread, or detaches it after half a second. The controller part creates one check and shows
 * the alert that records the user's answer.
 */
#include "shell/VEUpdateCheck.h"

#include "platform/VEProcessService.h"
#include "services/VEUpdateServer.h"
#include "services/VEUserDefaults.h"
#include "services/VEDesktop.h"
#include "shell/VEAppController.h"

#include <QKeySequence>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kEntryKey = QStringLiteral("Velmora");
const QString kVersionKey = QStringLiteral("Version");
const QString kLinkKey = QStringLiteral("Link");
const QString kDownloadKey = QStringLiteral("Download");

// Used only for URLs that will be opened in a browser. The scheme is compared lower-cased, so an
// upper-case HTTPS passes, and a valid URL without a host still fails.
bool isWebURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// ---------------------------------------------------------------- cancellation

class VEUpdateCheck::Cancellation {
public:
    // Both ends close on exec, so the spawned fetching program inherits neither. The write end is
    // non-blocking, so cancel() can never stall. When pipe2 fails the token still works through
    // its flag, only without a descriptor to wake poll.
    Cancellation()
    {
        if (::pipe2(mWake, O_CLOEXEC | O_NONBLOCK) != 0)
            mWake[0] = mWake[1] = -1;
    }
    ~Cancellation()
    {
        for (int fd : mWake)
            if (fd >= 0)
                ::close(fd);
    }
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    void cancel()
    {
        // exchange lets only the first cancel() write, so the pipe holds at most one byte and
        // repeated calls from several threads do nothing. The byte is never read, which keeps the
        // read end readable for every later poll.
        if (mCancelled.exchange(true) || mWake[1] < 0)
            return;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(mWake[1], &byte, 1);
    }
    bool isCancelled() const { return mCancelled.load(); }
    // Becomes readable once cancel() has been called; -1 when none could be made.
    int wakeDescriptor() const { return mWake[0]; }

private:
    std::atomic<bool> mCancelled = false;
    int mWake[2] = {-1, -1};
};

// ---------------------------------------------------------------- decisions

const QStringList& VEUpdateCheck::currentVersions()
{
    // The build's own version (the one its updater and package carry) too.
    static const QStringList versions = {QStringLiteral("3.03"), QStringLiteral("3.04"),
                                         QStringLiteral(VELMORA_VERSION_STRING)};
    return versions;
}

// Each failing step returns nothing, in this order: no feed, no entry dictionary, no string
// version, the skipped version, a current version. For example, an entry naming 3.9 asks nothing
// when 3.9 is skipped; with nothing skipped it returns a copy of the whole entry.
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
    // The comparison is exact, so a version string that differs from a current one only in spacing
    // or trailing zeros is still offered.
    if (currentVersions().contains(*version))
        return std::nullopt;
    return *entry;
}

QList<QUrl> VEUpdateCheck::urlsToOpen(const VEPlistDictionary& entry)
{
    QList<QUrl> urls;
    // Link is looked at before Download, so the page opens first. A missing key, a non-string
    // value or an empty result is not an error; the alert then opens nothing.
    for (const QString& key : {kLinkKey, kDownloadKey}) {
        const auto found = entry.find(key);
        const QString* text = found == entry.end() ? nullptr : found->second.stringValue();
        if (!text)
            continue;
        // Surrounding whitespace is trimmed and strict parsing rejects malformed text. isWebURL
        // then drops those along with non-web schemes and host-less URLs.
        const QUrl url(text->trimmed(), QUrl::StrictMode);
        if (isWebURL(url))
            urls.append(url);
    }
    return urls;
}

// ---------------------------------------------------------------- fetching

QString& VEUpdateCheck::fetcherPathStorage()
{
    // Function-local static, empty until setFetcherPath is called. Setting it back to an empty
    // string restores the default beside the application.
    static QString path;
    return path;
}

QString VEUpdateCheck::fetcherPath()
{
    const QString& chosen = fetcherPathStorage();
    if (!chosen.isEmpty())
        return chosen;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/velmora-fetch");
}

void VEUpdateCheck::setFetcherPath(const QString& path)
{
    fetcherPathStorage() = path;
}

namespace {

// Ends the fetching program at once and collects it.
void stopFetcher(pid_t pid)
{
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

std::optional<QByteArray> VEUpdateCheck::fetch(const QUrl& url, const std::shared_ptr<Cancellation>& cancellation)
{
    // The path is resolved on the calling thread. The worker thread gets it as an argument instead
    // and never reads the shared storage.
    return _fetch(url, fetcherPath(), cancellation);
}

std::optional<QByteArray> VEUpdateCheck::_fetch(const QUrl& url, const QString& fetcher,
                                                const std::shared_ptr<Cancellation>& cancellation)
{
    const QString scheme = url.scheme().toLower();
    const bool loopback = VEUpdateServer::isLoopbackURL(url);
    // Plain http is accepted only toward a loopback server. The same flag is passed on as
    // --loopback, so the fetching program applies that rule to redirects as well.
    if (!url.isValid() || url.host().isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback)))
        return std::nullopt;
    if (cancellation && cancellation->isCancelled())
        return std::nullopt;

    // The transfer runs in a program of its own (velmora-fetch), so that this
    // one never maps the network libraries; the body comes through a pipe.
    const QByteArray program = QFile::encodeName(fetcher);
    const QByteArray address = url.toEncoded();
    std::vector<char*> arguments = {const_cast<char*>(program.constData())};
    if (loopback)
        arguments.push_back(const_cast<char*>("--loopback"));
    arguments.push_back(const_cast<char*>(address.constData()));
    arguments.push_back(nullptr);

    int output[2];
    // Both ends close on exec. dup2 onto standard output makes a copy without that flag, so the
    // child keeps only its stdout copy of the write end.
    if (::pipe2(output, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        return std::nullopt;
    }

    // Reads until the program closes its output, giving way at once to a
    // cancellation; a program that outlives its own limits is ended.
    using Clock = std::chrono::steady_clock;
    // A backstop over the fetching program's own limits: the connect and total limits summed. Once
    // it passes, the child is killed.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kTotalTimeoutMs + kConnectTimeoutMs);
    QByteArray body;
    bool complete = false;
    for (;;) {
        pollfd watched[2] = {{output[0], POLLIN, 0}, {cancellation ? cancellation->wakeDescriptor() : -1, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || (cancellation && cancellation->isCancelled()))
            break;
        // Waits at most a second at a time so the deadline and the flag are rechecked; with 2500
        // ms left, poll waits 1000. A descriptor of -1, when there is no token or wake pipe, is
        // ignored by poll.
        const int ready = ::poll(watched, 2, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        // A hang-up or error on the read end falls through to read too, so end of file and
        // failures are both seen by read below.
        if (ready <= 0 || !(watched[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char chunk[16384];
        const ssize_t n = ::read(output[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means end of file, the only way the loop ends complete; a read error ends it
        // incomplete.
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        // A body that would pass the limit stops reading at once and counts as a failure.
        if (body.size() + n > kMaxFeedBytes)
            break;
        body.append(chunk, n);
    }
    ::close(output[0]);
    // Deadline, cancellation, read error or oversize: the child is killed and reaped, so no zombie
    // stays behind.
    if (!complete) {
        stopFetcher(pid);
        return std::nullopt;
    }
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // The body counts only when the child exited normally with status 0, which the fetching
    // program gives only for a wholly successful transfer.
    if (ended != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return body;
}

// ---------------------------------------------------------------- the thread

struct VEUpdateCheck::State {
    // Shared with _fetch, so cancelling the check also wakes the transfer, and copied into the
    // queued call.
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

    void run(const QUrl& url, const QString& fetcher, const std::optional<QString>& skipped);
    void askOnMainThread(const VEPlistDictionary& entry);
    void finish()
    {
        std::lock_guard lock(finishedMutex);
        finished = true;
        finishedChanged.notify_all();
    }
};

// Every path ends in finish(): a failed fetch, an unparsable feed, nothing to offer, or a
// cancelled question. Because of this, waitForFinished sees the end once run returns.
void VEUpdateCheck::State::run(const QUrl& url, const QString& fetcher, const std::optional<QString>& skipped)
{
    const std::optional<QByteArray> data = _fetch(url, fetcher, cancellation);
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
    // try_lock is retried every 20 ms instead of taking a blocking lock. That way a dialog already
    // holding the lock cannot keep a cancelled check from ending.
    while (!dialog.try_lock()) {
        if (cancellation->isCancelled())
            return;
        std::this_thread::sleep_for(20ms);
    }

    // The promise is shared with the queued call so it outlives this function. If Qt drops the
    // call, the promise is destroyed unfulfilled, which also makes the future ready.
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> done = answered->get_future();
    {
        std::lock_guard lock(handOver);
        // Checked under handOver: the destructor clears context under the same mutex, so the call
        // is either posted before that happens or never.
        if (cancellation->isCancelled() || !context)
            return;
        // The call holds what it uses; Qt drops it when the context goes first.
        QMetaObject::invokeMethod(
            context,
            [cancellation = cancellation, ask = ask, entry, answered] {
                // A call still queued when the check is cancelled asks nothing, but still releases
                // the waiting thread.
                if (!cancellation->isCancelled() && ask)
                    ask(entry);
                answered->set_value();
            },
            Qt::QueuedConnection);
    }
    // The dialog lock stays held while waiting. Polling every 50 ms lets a cancellation end the
    // wait and release it.
    while (done.wait_for(50ms) != std::future_status::ready)
        if (cancellation->isCancelled())
            return;
}

// context and ask are set before the thread starts, so the thread reads them without racing;
// afterwards only the destructor changes context, under handOver.
VEUpdateCheck::VEUpdateCheck(const QUrl& url, QObject* context, std::function<void(const VEPlistDictionary&)> ask)
    : mState(std::make_shared<State>())
{
    mState->context = context;
    mState->ask = std::move(ask);
    // The thread gets plain copies of what it reads: Qt's shared strings and
    // URLs would otherwise share their data with the main thread's copies.
    std::string address = url.toString(QUrl::FullyEncoded).toStdString();
    std::string fetcher = fetcherPath().toStdString();
    std::optional<std::string> skipped;
    // The skipped version is read once, on the constructing thread; a skip stored later is not
    // seen by this check.
    if (const auto stored = VEUserDefaults::standardUserDefaults().stringForKey(kSkipVersionKey))
        skipped = stored->toStdString();
    // The lambda holds its own copy of mState, so the state outlives this object when the thread
    // is detached.
    mThread = std::thread([state = mState, address = std::move(address), fetcher = std::move(fetcher),
                           skipped = std::move(skipped)] {
        // Named for ps and debuggers; it lives as long as the check.
        ::pthread_setname_np(::pthread_self(), kThreadName);
        state->run(QUrl(QString::fromStdString(address), QUrl::StrictMode), QString::fromStdString(fetcher),
                   skipped ? std::optional<QString>(QString::fromStdString(*skipped)) : std::nullopt);
    });
}

VEUpdateCheck::~VEUpdateCheck()
{
    {
        // Cancelling and clearing context together under handOver keeps any question from being
        // posted after this point.
        std::lock_guard lock(mState->handOver);
        mState->cancellation->cancel();
        mState->context = nullptr;
    }
    // A thread still busy with the fetching program or the dialog lock gets half a second. Once
    // detached, it ends on its own using only the shared state.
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

// The predicate makes an already finished check return at once and guards against spurious
// wakeups; zero milliseconds just tests.
bool VEUpdateCheck::waitForFinished(int milliseconds) const
{
    std::unique_lock lock(mState->finishedMutex);
    return mState->finishedChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                            [this] { return mState->finished; });
}

// ---------------------------------------------------------------- the controller's part

void VEAppController::checkForUpdates()
{
    // With the switch off nothing is fetched: no thread, no fetching program,
    // no connection.
    if (mUpdateCheck || !VEUpdateServer::checksForUpdates())
        return;
    // At most one check exists while mUpdateCheck holds one. Passing this as the context makes the
    // question run on the controller's thread.
    mUpdateCheck = std::make_unique<VEUpdateCheck>(
        VEUpdateServer::urlForPath(VEUpdateCheck::kFeedPath), this,
        [this](const VEPlistDictionary& entry) { showUpdateAlert(entry); });
}

void VEAppController::showUpdateAlert(const VEPlistDictionary& entry)
{
    if (VEProcessService::isInstalled())
        VEDesktop::sharedDesktop().setCurrentApplicationFront();

    QMessageBox alert;
    alert.setIcon(QMessageBox::Information);
    alert.setWindowTitle(tr("Velmora Update"));
    alert.setText(tr("Velmora now has even more features!"));
    alert.setInformativeText(tr(
        "A newer version of Velmora 3 is available. Would you like to download this free update now?"));
    QPushButton* updateNow = alert.addButton(tr("Update Now"), QMessageBox::AcceptRole);
    QPushButton* later = alert.addButton(tr("Later"), QMessageBox::RejectRole);
    QPushButton* skip = alert.addButton(tr("Skip this Version"), QMessageBox::DestructiveRole);
    // Keys: Return answers "Update Now", Escape "Later"; the first letter of a
    // button's title (with or without Alt) presses it.
    updateNow->setShortcut(QKeySequence(Qt::ALT | Qt::Key_U));
    later->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
    skip->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    alert.setDefaultButton(updateNow);
    alert.setEscapeButton(later);
    // exec runs a nested event loop on the main thread while the checking thread waits on its
    // future, still holding the dialog lock.
    alert.exec();

    // Quitting while the alert is open leaves it unanswered: as "Later".
    const QAbstractButton* answer = alert.clickedButton();
    // URLs open only in an installed copy; otherwise "Update Now" just closes the alert.
    if (answer == updateNow) {
        if (VEProcessService::isInstalled())
            for (const QUrl& url : VEUpdateCheck::urlsToOpen(entry))
                VEDesktop::sharedDesktop().openURL(url);
    } else if (answer == skip) {
        // The stored value is the feed's own version string, which the next check compares exactly
        // in entryToOffer. A non-string version stores nothing.
        const auto found = entry.find(kVersionKey);
        if (found != entry.end() && found->second.isString())
            VEUserDefaults::standardUserDefaults().setObjectForKey(found->second, VEUpdateCheck::kSkipVersionKey);
    }
}
