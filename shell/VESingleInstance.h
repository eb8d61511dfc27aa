#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Velmora runs once per user and display.
//
// The first copy holds a lock file and listens on a local socket, both named per
// user and display ("velmora-<uid>-<display>.lock" and "velmora-<uid>-<display>",
// ":1" becoming "_1", "host:10.0" "host_10") in $XDG_RUNTIME_DIR (or, when
// that is not set, in a private folder "velmora-<uid>" of the temporary folder).
// A later copy finds the lock taken, connects to the socket, hands over its
// request and exits: without file arguments the request is a reopen, with file
// arguments it asks the running copy to open each file.
//
// A lock file or socket left behind by a copy that crashed is recognised (the
// lock names a process that no longer runs) and taken over.
class VESingleInstance final : public QObject {
    Q_OBJECT
public:
    // What a later copy asks the running one.
    struct Request {
        bool reopen = false;     // no file arguments
        QStringList paths;       // absolute paths to open, in order
        friend bool operator==(const Request&, const Request&) = default;
    };

    enum class Role {
        Primary,   // this copy runs; it listens for requests
        HandedOver // another copy runs and has received the request
    };

    // folder: where the lock and the socket live; empty means the default folder.
    explicit VESingleInstance(const QString& folder = {}, QObject* parent = nullptr);
    ~VESingleInstance() override;

    // The default folder of the lock and the socket.
    static QString defaultFolder();
    // The request of a copy started with these file arguments (relative paths are
    // made absolute against the current folder).
    static Request requestForArguments(const QStringList& fileArguments);

    // Becomes the running copy, or hands the request to the running copy.
    // Returns none when neither is possible (the lock is held by a running copy
    // that does not answer on its socket within the timeout, or the folder
    // cannot be used).
    std::optional<Role> start(const Request& request, int timeoutMilliseconds = 5000);

    // Called for every request a later copy hands over (primary only).
    void setRequestHandler(std::function<void(const Request&)> handler);

    QString lockPath() const;
    QString socketPath() const;

private:
    bool listen();
    bool handOver(const Request& request, int timeoutMilliseconds);
    void readRequest(QLocalSocket* socket);

    QString mFolder;
    // "velmora-<uid>-<display>", fixed when the copy is made.
    QString mName;
    std::unique_ptr<QLockFile> mLock;
    QLocalServer* mServer = nullptr;
    std::function<void(const Request&)> mHandler;
};
