#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Velmora runs once per user and display.
//
// The first copy holds a lock file and listens on a local socket, both named per
// user and display ("velmora-<uid>-<display>.lock" and "velmora-<uid>-<display>",
// ":1" becoming "_1", "host:10.0" "host_10") in $XDG_RUNTIME_DIR (or, when
// that is not set, in a private folder "velmora-<uid>" of the temporary folder).
// A later copy finds the lock taken, connects to the socket, hands over its
// request and exits: without file arguments the request is a reopen, with file
// arguments it asks the running copy to open each file, and a command-line
// action (hide the strip, show the launcher, ...) asks for that action.
//
// Without XDG_RUNTIME_DIR the folder "velmora-<uid>" of the temporary folder is
// used only when it is a real folder owned by this user with mode 0700 (another
// user may have made it first); otherwise "velmora-<uid>" in $XDG_CACHE_HOME
// (or ~/.cache), made or tightened to mode 0700. When neither can be had,
// start() fails and problem() says why.
//
// A lock file or socket left behind by a copy that crashed is recognised (the
// lock names a process that no longer runs) and taken over.
//
// The running copy trusts no peer: a request is at most 64 KiB, one that does
// not begin with this program's header is refused at once, as is a kind byte
// that names no request or an action that comes with paths, and a peer that
// has not sent a whole request within a second is cut off.
class VESingleInstance final : public QObject {
    Q_OBJECT
public:
    // The actions a later copy may ask for, as sent (the request's kind byte;
    // 0 and 1 are the file and reopen requests).
    enum class Action : quint8 {
        None = 0,
        ToggleHide = 2,     // hide the strip's window, or show it again
        ShowLauncher = 3,   // open the quick launcher's search field
        ToggleAutoHide = 4, // turn the switcher's auto-hide-others mode on or off
        Preferences = 5,    // open the preferences window
        Quit = 6,           // quit, saving
    };

    // What a later copy asks the running one: an action, or else a reopen or
    // files to open.
    struct Request {
        bool reopen = false;     // no file arguments
        QStringList paths;       // absolute paths to open, in order
        Action action = Action::None; // an action: no reopen, no paths
        friend bool operator==(const Request&, const Request&) = default;
    };

    enum class Role {
        Primary,    // this copy runs; it listens for requests
        HandedOver, // another copy runs and has received the request
        NoneRunning // no other copy runs, and this one was not to start
    };

    // folder: where the lock and the socket live; empty means the default folder.
    explicit VESingleInstance(const QString& folder = {}, QObject* parent = nullptr);
    ~VESingleInstance() override;

    // How long a peer has to send its whole request.
    static constexpr int kPeerTimeLimitMilliseconds = 1000;
    // The largest request a peer may send.
    static constexpr qsizetype kMaxRequestBytes = 64 * 1024;
    // The name of the timer that cuts a slow peer off (a child of its socket).
    static inline const QString kPeerTimerName = QStringLiteral("VESingleInstancePeerTimer");

    // The default folder of the lock and the socket; "" (and why, in problem)
    // when no private folder can be had.
    static QString defaultFolder(QString* problem = nullptr);

    // A request as the bytes a peer sent so far: whole, not yet whole, or
    // never to be one (wrong header, over the size limit, malformed).
    struct Parsed {
        enum class State { Incomplete, Invalid, Complete } state = State::Incomplete;
        Request request;
    };
    static Parsed parseRequest(const QByteArray& bytes);
    // The bytes a later copy sends for the request.
    static QByteArray encodeRequest(const Request& request);
    // The request of a copy started with these file arguments (relative paths are
    // made absolute against the current folder).
    static Request requestForArguments(const QStringList& fileArguments);
    static Request requestForAction(Action action);

    // Becomes the running copy, or hands the request to the running copy.
    // Returns none when neither is possible (the lock is held by a running copy
    // that does not answer on its socket within the timeout, or the folder
    // cannot be used). With startsWhenNoneRuns false a copy that finds no other
    // one running does not become the running copy: NoneRunning.
    std::optional<Role> start(const Request& request, int timeoutMilliseconds = 5000, bool startsWhenNoneRuns = true);

    // Called for every request a later copy hands over (primary only).
    void setRequestHandler(std::function<void(const Request&)> handler);

    QString lockPath() const;
    QString socketPath() const;
    // Why start() failed, for the user ("" when it did not).
    QString problem() const { return mProblem; }

private:
    class Peer;
    bool listen();
    bool handOver(const Request& request, int timeoutMilliseconds);
    // Takes the connections of later copies (each a Peer, a child of this).
    void _acceptPeers();
    // Hands a peer's request to the handler from the event loop.
    void _deliver(const Request& request);

    QString mFolder;
    QString mProblem;
    // "velmora-<uid>-<display>", fixed when the copy is made.
    QString mName;
    std::unique_ptr<QLockFile> mLock;
    // The listening local socket and its watch (primary only).
    int mListener = -1;
    QSocketNotifier* mListenerNotifier = nullptr;
    std::function<void(const Request&)> mHandler;
};
