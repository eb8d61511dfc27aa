#pragma once

#include "services/VEPropertyList.h"
#include "shell/VEFeedLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QObject;

// The once-per-launch check for a newer version.
//
// The feed is a property list at the maker's server ("/versions.xml", see
// VEUpdateServer) whose "Velmora" dictionary names the newest "Version", a web
// page "Link" and an optional "Download". The check fetches it from a thread of
// its own through the program velmora-fetch, which links libcurl so that this
// program never maps the network libraries (https only, or http from a loopback
// server; certificates checked; at most 1 MiB, 10 s to connect, 30 s in all,
// five redirects), parses
// it with the project's property-list reader and, when the version is neither
// current nor the skipped one, hands the entry to the main thread, holding the
// dialog lock until the question has been answered.
//
// The object owns its thread. Destroying it (at quit) cancels the check: the
// transfer is woken and abandoned at once, and the thread ends within
// milliseconds; a thread still not done after half a second is left to end on
// its own, touching nothing but its own state.
class VEUpdateCheck final {
public:
    // What the check may transfer and how long it may take.
    static constexpr qint64 kMaxFeedBytes = VEFeedLimits::kMaxBytes;
    static constexpr long kConnectTimeoutMs = VEFeedLimits::kConnectTimeoutMs;
    static constexpr long kTotalTimeoutMs = VEFeedLimits::kTotalTimeoutMs;
    static constexpr long kMaxRedirects = VEFeedLimits::kMaxRedirects;
    static inline const QString kFeedPath = QStringLiteral("/versions.xml");
    static inline const QString kSkipVersionKey = QStringLiteral("SkipVersion");
    // The name of the checking thread, which ends when the check is over
    // (after the question, if one was asked, has been answered).
    static constexpr const char* kThreadName = "update check";

    // The program's own version strings ("3.03", "3.04") and the build's version
    // (the project's, "3.0.5"): a feed naming one of them asks nothing. Every
    // comparison is exact string equality.
    static const QStringList& currentVersions();

    // The feed's "Velmora" entry when the user is to be asked about it: there is
    // a feed, its root is a dictionary whose "Velmora" dictionary holds a string
    // "Version" that is neither current nor the skipped version.
    static std::optional<VEPlistDictionary> entryToOffer(const std::optional<VEPlistValue>& feed,
                                                         const std::optional<QString>& skippedVersion);
    // What "Update Now" opens, in order: "Link", then "Download"; each only when
    // it is a string holding a valid http or https URL with a host.
    static QList<QUrl> urlsToOpen(const VEPlistDictionary& entry);

    // A cancellation token for fetch(): cancel() makes a running fetch give up
    // at once, from any thread.
    class Cancellation;

    // Fetches a URL under the limits above; blocking. None on any failure (no
    // connection, an HTTP error, a body over the limit, a redirect loop, a
    // scheme other than https or loopback http, a cancellation, no fetching
    // program). A cancellation ends the fetching program at once.
    static std::optional<QByteArray> fetch(const QUrl& url, const std::shared_ptr<Cancellation>& cancellation = {});

    // Starts the check of the feed at url on a new thread. ask runs on the
    // thread of context (the main thread) with the entry to offer, and the check
    // waits for it to return; it never runs once the check is destroyed.
    // The fetching program: velmora-fetch beside the running program, unless
    // another was set (tests, whose programs live elsewhere).
    static QString fetcherPath();
    static void setFetcherPath(const QString& path);

    VEUpdateCheck(const QUrl& url, QObject* context, std::function<void(const VEPlistDictionary&)> ask);
    ~VEUpdateCheck();
    VEUpdateCheck(const VEUpdateCheck&) = delete;
    VEUpdateCheck& operator=(const VEUpdateCheck&) = delete;

    // Whether the thread has ended.
    bool isFinished() const;
    // Waits up to the given time for the thread to end; true when it has.
    bool waitForFinished(int milliseconds) const;

private:
    static QString& fetcherPathStorage();
    static std::optional<QByteArray> _fetch(const QUrl& url, const QString& fetcher,
                                            const std::shared_ptr<Cancellation>& cancellation);
    struct State;
    std::shared_ptr<State> mState;
    std::thread mThread;
};
