#include "shell/VESingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0x56454C4D; // "VELM"
constexpr quint32 kVersion = 1;
constexpr char kAcknowledge = 'K';
// The kind byte: files to open (a reopen when there are none), a reopen, or
// one of the actions.
constexpr quint8 kOpenKind = 0;
constexpr quint8 kReopenKind = 1;
constexpr quint8 kFirstActionKind = quint8(VESingleInstance::Action::ToggleHide);
constexpr quint8 kLastActionKind = quint8(VESingleInstance::Action::Quit);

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

// The address of a local socket at the path; false when the path is too long
// for one.
bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the path is a real folder (not a link) of this user with mode 0700;
// why not, when it is not.
bool isPrivateFolder(const QString& path, QString* whyNot)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        *whyNot = errorText(errno);
    else if (S_ISLNK(info.st_mode))
        *whyNot = QStringLiteral("is a symbolic link");
    else if (!S_ISDIR(info.st_mode))
        *whyNot = QStringLiteral("is not a folder");
    else if (info.st_uid != ::getuid())
        *whyNot = QStringLiteral("belongs to another user (uid %1)").arg(static_cast<qulonglong>(info.st_uid));
    else if ((info.st_mode & 07777) != 0700)
        *whyNot = QStringLiteral("has mode %1, not 0700").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    else
        return true;
    return false;
}

// Makes the folder with mode 0700 (whatever the umask) when it is missing;
// a folder that was there already keeps its mode.
void makePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0)
        ::chmod(name.constData(), 0700);
}

QString cacheHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    return !xdg.isEmpty() && QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.cache");
}

// A folder only this user can enter: the runtime folder; else a private folder
// of the temporary folder, unless someone else made it or opened it up; else a
// private folder of the user's cache folder.
QString privateFolder(QString* problem)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    const QString shared = QDir::tempPath() + QLatin1Char('/') + userSuffix();
    makePrivateFolder(shared);
    QString sharedProblem;
    if (isPrivateFolder(shared, &sharedProblem))
        return shared;

    // The cache folder lies in the user's home, which others cannot write to: a
    // folder of this user there that is too open is only tightened.
    const QString cache = cacheHome();
    const QString own = cache + QLatin1Char('/') + userSuffix();
    QDir().mkpath(cache);
    makePrivateFolder(own);
    struct stat info {};
    const QByteArray ownName = QFile::encodeName(own);
    if (::lstat(ownName.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
        ::chmod(ownName.constData(), 0700);
    QString ownProblem;
    if (isPrivateFolder(own, &ownProblem))
        return own;
    if (problem)
        *problem = QStringLiteral("no private folder for the one-copy lock: \"%1\" %2, and \"%3\" %4")
                       .arg(shared, sharedProblem, own, ownProblem);
    return {};
}

} // namespace

// A later copy connected to the running one, on the running copy's side: its
// socket (plain, so that the program needs no network library), what it sent
// so far, and the timer that cuts it off.
class VESingleInstance::Peer final : public QObject {
public:
    Peer(int fd, VESingleInstance* instance) : QObject(instance), mFd(fd), mInstance(instance)
    {
        mReadable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(mReadable, &QSocketNotifier::activated, this, [this] { _read(); });
        // A peer gets a second in all: one that never finishes its request
        // (or never goes) is cut off.
        auto* timer = new QTimer(this);
        timer->setObjectName(kPeerTimerName);
        timer->setSingleShot(true);
        timer->setInterval(kPeerTimeLimitMilliseconds);
        connect(timer, &QTimer::timeout, this, [this] { _close(); });
        timer->start();
    }
    ~Peer() override
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

private:
    void _read()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(mFd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (count <= 0) { // gone
                _close();
                return;
            }
            // One request per connection: anything after it is not kept, and no
            // more than a request (and a byte to tell it is too long) ever is.
            if (!mAnswered)
                mBytes.append(buffer, std::min<qsizetype>(count, kMaxRequestBytes + 1 - mBytes.size()));
        }
        if (mAnswered)
            return;
        const Parsed parsed = parseRequest(mBytes);
        if (parsed.state == Parsed::State::Incomplete)
            return; // wait for the rest, within the time limit
        if (parsed.state == Parsed::State::Invalid) {
            _close();
            return;
        }
        mAnswered = true;
        mBytes.clear();
        ssize_t written = -1;
        do
            written = ::write(mFd, &kAcknowledge, 1);
        while (written < 0 && errno == EINTR);
        mInstance->_deliver(parsed.request);
    }

    void _close()
    {
        mReadable->setEnabled(false);
        deleteLater();
    }

    int mFd = -1;
    VESingleInstance* mInstance = nullptr;
    QSocketNotifier* mReadable = nullptr;
    QByteArray mBytes;
    bool mAnswered = false;
};

VESingleInstance::VESingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), mFolder(folder), mName(userSuffix() + QLatin1Char('-') + displayKey())
{
    if (mFolder.isEmpty())
        mFolder = defaultFolder(&mProblem);
}

VESingleInstance::~VESingleInstance()
{
    if (mListener >= 0) {
        delete mListenerNotifier;
        ::close(mListener);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
}

QString VESingleInstance::defaultFolder(QString* problem)
{
    return privateFolder(problem);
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

VESingleInstance::Request VESingleInstance::requestForAction(Action action)
{
    Request request;
    request.action = action;
    request.reopen = action == Action::None;
    return request;
}

void VESingleInstance::setRequestHandler(std::function<void(const Request&)> handler)
{
    mHandler = std::move(handler);
}

std::optional<VESingleInstance::Role> VESingleInstance::start(const Request& request, int timeoutMilliseconds,
                                                              bool startsWhenNoneRuns)
{
    if (mFolder.isEmpty())
        return std::nullopt; // the problem is said already
    if (!QFileInfo(mFolder).isDir()) {
        mProblem = QStringLiteral("the folder \"%1\" of the one-copy lock does not exist").arg(mFolder);
        return std::nullopt;
    }
    mLock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process no longer runs is stale, however old it is.
    mLock->setStaleLockTime(0);
    if (mLock->tryLock(0)) {
        if (!startsWhenNoneRuns) {
            mLock->unlock();
            return Role::NoneRunning;
        }
        if (listen())
            return Role::Primary;
        mLock->unlock();
        return std::nullopt;
    }
    if (mLock->error() != QLockFile::LockFailedError) {
        mProblem = QStringLiteral("cannot make the one-copy lock \"%1\"").arg(lockPath());
        return std::nullopt;
    }
    if (handOver(request, timeoutMilliseconds))
        return Role::HandedOver;
    mProblem = QStringLiteral("another copy holds \"%1\" but does not answer").arg(lockPath());
    return std::nullopt;
}

bool VESingleInstance::listen()
{
    sockaddr_un address;
    if (!socketAddress(socketPath(), address)) {
        mProblem = QStringLiteral("cannot listen on \"%1\": the path is too long").arg(socketPath());
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        mProblem = QStringLiteral("cannot listen on \"%1\": %2").arg(socketPath(), errorText(errno));
        return false;
    }
    // This copy holds the lock, so a socket file still there is left from a copy
    // that ended without removing it.
    ::unlink(address.sun_path);
    // The folder is this user's alone; the socket is too.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 16) != 0) {
        mProblem = QStringLiteral("cannot listen on \"%1\": %2").arg(socketPath(), errorText(errno));
        ::close(fd);
        return false;
    }
    mListener = fd;
    mListenerNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(mListenerNotifier, &QSocketNotifier::activated, this, [this] { _acceptPeers(); });
    return true;
}

void VESingleInstance::_acceptPeers()
{
    for (;;) {
        const int fd = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting (or no room for one now)
        }
        new Peer(fd, this);
    }
}

void VESingleInstance::_deliver(const Request& request)
{
    // The handler runs from the event loop, not from inside the socket's
    // handling: it may run a modal dialog, during which the peer goes away.
    QTimer::singleShot(0, this, [this, request] {
        if (mHandler)
            mHandler(request);
    });
}

VESingleInstance::Parsed VESingleInstance::parseRequest(const QByteArray& bytes)
{
    using State = Parsed::State;
    Parsed parsed;
    if (bytes.size() > kMaxRequestBytes) {
        parsed.state = State::Invalid;
        return parsed;
    }
    // The header is refused as soon as a byte of it is wrong.
    char header[8];
    qToBigEndian(kMagic, header);
    qToBigEndian(kVersion, header + 4);
    const qsizetype known = std::min<qsizetype>(bytes.size(), sizeof header);
    if (std::memcmp(bytes.constData(), header, static_cast<size_t>(known)) != 0) {
        parsed.state = State::Invalid;
        return parsed;
    }
    // Then, as QDataStream writes them: the kind (one byte: 0 files, 1 a
    // reopen, 2 to 6 an action), the number of paths (none for an action) and
    // each path (its length in bytes, or 0xffffffff for none, and its UTF-16
    // text), all big-endian.
    const char* data = bytes.constData();
    qsizetype at = sizeof header;
    const auto has = [&](qsizetype count) { return bytes.size() - at >= count; };
    if (!has(1))
        return parsed;
    const auto kind = static_cast<quint8>(data[at++]);
    const bool isAction = kind >= kFirstActionKind && kind <= kLastActionKind;
    if (kind != kOpenKind && kind != kReopenKind && !isAction) {
        parsed.state = State::Invalid;
        return parsed;
    }
    if (!has(4))
        return parsed;
    const quint32 count = qFromBigEndian<quint32>(data + at);
    at += 4;
    if (isAction && count != 0) {
        parsed.state = State::Invalid;
        return parsed;
    }
    // Every path takes four bytes at least.
    if (count > static_cast<quint32>((kMaxRequestBytes - at) / 4)) {
        parsed.state = State::Invalid;
        return parsed;
    }
    QStringList paths;
    for (quint32 i = 0; i < count; ++i) {
        if (!has(4))
            return parsed;
        const quint32 length = qFromBigEndian<quint32>(data + at);
        at += 4;
        if (length == 0xffffffffU)
            continue; // no path
        if (length % 2 != 0 || length > static_cast<quint32>(kMaxRequestBytes - at)) {
            parsed.state = State::Invalid;
            return parsed;
        }
        if (!has(length))
            return parsed;
        QString path(static_cast<qsizetype>(length / 2), Qt::Uninitialized);
        for (qsizetype c = 0; c < path.size(); ++c)
            path[c] = QChar(qFromBigEndian<char16_t>(data + at + 2 * c));
        at += length;
        if (!path.isEmpty())
            paths.append(path);
    }
    // One request and nothing after it.
    if (at != bytes.size()) {
        parsed.state = State::Invalid;
        return parsed;
    }
    parsed.state = State::Complete;
    if (isAction) {
        parsed.request = requestForAction(static_cast<Action>(kind));
        return parsed;
    }
    parsed.request.paths = paths;
    parsed.request.reopen = kind == kReopenKind || paths.isEmpty();
    return parsed;
}

QByteArray VESingleInstance::encodeRequest(const Request& request)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    // An action carries no paths.
    const bool isAction = request.action != Action::None;
    const quint8 kind = isAction ? quint8(request.action) : request.reopen ? kReopenKind : kOpenKind;
    out << kMagic << kVersion << kind << (isAction ? QStringList() : request.paths);
    return bytes;
}

bool VESingleInstance::handOver(const Request& request, int timeoutMilliseconds)
{
    sockaddr_un address;
    if (!socketAddress(socketPath(), address))
        return false;
    QDeadlineTimer deadline(timeoutMilliseconds);
    const auto remaining = [&deadline] { return static_cast<int>(std::max<qint64>(1, deadline.remainingTime())); };
    int fd = -1;
    // The running copy may have taken the lock and not be listening yet.
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        ::close(fd);
        fd = -1;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    // Waits until the socket can be written to or read from.
    const auto waitFor = [&](short events) {
        pollfd p{fd, events, 0};
        int ready = -1;
        do
            ready = ::poll(&p, 1, remaining());
        while (ready < 0 && errno == EINTR);
        return ready > 0 && !deadline.hasExpired();
    };
    bool answered = false;
    const QByteArray bytes = encodeRequest(request);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
        if (count > 0) {
            sent += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT)) {
            continue;
        } else {
            break;
        }
    }
    while (sent == bytes.size()) {
        char answer = 0;
        const ssize_t count = ::read(fd, &answer, 1);
        if (count == 1) {
            answered = answer == kAcknowledge;
            break;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLIN))
            continue;
        break;
    }
    ::close(fd);
    return answered;
}
