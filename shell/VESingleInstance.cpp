#include "shell/VESingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0x56454C4D; // "VELM"
constexpr quint32 kVersion = 1;
constexpr char kAcknowledge = 'K';

QString userSuffix()
{
    return QStringLiteral("velmora-%1").arg(static_cast<qulonglong>(::getuid()));
}

// The display this copy shows on, as a file-name part: the X display's host
// and number without the screen (":1.1" and ":1" are one display), else the
// Wayland display, else "none". Characters other than letters, digits, "." and
// "-" become "_".
QString displayKey()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (!display.isEmpty()) {
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = colon >= 0 ? display.indexOf(QLatin1Char('.'), colon) : -1;
        if (dot >= 0)
            display.truncate(dot);
    } else {
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
        if (!display.isEmpty())
            display.prepend(QStringLiteral("wayland-"));
    }
    if (display.isEmpty())
        return QStringLiteral("none");
    for (QChar& c : display) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return display;
}

// A folder only this user can enter: the runtime folder, or a private folder of
// the temporary folder that this user owns.
QString privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    const QString folder = QDir::tempPath() + QLatin1Char('/') + userSuffix();
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        return {};
    return folder;
}

} // namespace

VESingleInstance::VESingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), mFolder(folder.isEmpty() ? defaultFolder() : folder),
      mName(userSuffix() + QLatin1Char('-') + displayKey())
{
}

VESingleInstance::~VESingleInstance()
{
    if (mServer) {
        mServer->close();
        QLocalServer::removeServer(socketPath());
    }
}

QString VESingleInstance::defaultFolder()
{
    return privateFolder();
}

QString VESingleInstance::lockPath() const
{
    return mFolder + QLatin1Char('/') + mName + QStringLiteral(".lock");
}

QString VESingleInstance::socketPath() const
{
    return mFolder + QLatin1Char('/') + mName;
}

VESingleInstance::Request VESingleInstance::requestForArguments(const QStringList& fileArguments)
{
    Request request;
    for (const QString& argument : fileArguments) {
        if (argument.isEmpty())
            continue;
        request.paths.append(QFileInfo(argument).absoluteFilePath());
    }
    request.reopen = request.paths.isEmpty();
    return request;
}

void VESingleInstance::setRequestHandler(std::function<void(const Request&)> handler)
{
    mHandler = std::move(handler);
}

std::optional<VESingleInstance::Role> VESingleInstance::start(const Request& request, int timeoutMilliseconds)
{
    if (mFolder.isEmpty() || !QFileInfo(mFolder).isDir())
        return std::nullopt;
    mLock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process no longer runs is stale, however old it is.
    mLock->setStaleLockTime(0);
    if (mLock->tryLock(0)) {
        if (listen())
            return Role::Primary;
        mLock->unlock();
        return std::nullopt;
    }
    if (mLock->error() != QLockFile::LockFailedError)
        return std::nullopt;
    if (handOver(request, timeoutMilliseconds))
        return Role::HandedOver;
    return std::nullopt;
}

bool VESingleInstance::listen()
{
    // This copy holds the lock, so a socket file still there is left from a copy
    // that ended without removing it.
    QLocalServer::removeServer(socketPath());
    mServer = new QLocalServer(this);
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(socketPath())) {
        delete mServer;
        mServer = nullptr;
        return false;
    }
    connect(mServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = mServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            // A client that never finishes its request is dropped.
            QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
            if (socket->bytesAvailable() > 0)
                readRequest(socket);
        }
    });
    return true;
}

void VESingleInstance::readRequest(QLocalSocket* socket)
{
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_4);
    in.startTransaction();
    quint32 magic = 0;
    quint32 version = 0;
    bool reopen = false;
    QStringList paths;
    in >> magic >> version >> reopen >> paths;
    if (!in.commitTransaction())
        return; // wait for the rest
    if (magic != kMagic || version != kVersion) {
        socket->abort();
        return;
    }
    Request request;
    request.reopen = reopen;
    for (const QString& path : paths)
        if (!path.isEmpty())
            request.paths.append(path);
    if (request.paths.isEmpty())
        request.reopen = true;
    socket->write(&kAcknowledge, 1);
    socket->flush();
    // The handler runs from the event loop, not from inside the socket's
    // signal: it may run a modal dialog, during which the socket goes away.
    QTimer::singleShot(0, this, [this, request] {
        if (mHandler)
            mHandler(request);
    });
}

bool VESingleInstance::handOver(const Request& request, int timeoutMilliseconds)
{
    QDeadlineTimer deadline(timeoutMilliseconds);
    QLocalSocket socket;
    // The running copy may have taken the lock and not be listening yet.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kMagic << kVersion << request.reopen << request.paths;
    }
    socket.write(bytes);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    char answer = 0;
    socket.read(&answer, 1);
    socket.disconnectFromServer();
    return answer == kAcknowledge;
}
