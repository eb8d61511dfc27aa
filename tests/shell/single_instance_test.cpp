// The one-copy lock: its folder is private whoever made the shared one first,
// and the running copy trusts no peer on its socket (bad headers, large or
// slow requests).
#include "shell/VESingleInstance.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symlink reports its own mode and not its target's; keeps the permission bits
// plus setuid, setgid and sticky (07777), so a folder made with 01777 reads back as 01777; returns
// -1 when nothing stands at the path.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// The per-user folder name comes from the real uid; uid 1000 gives "velmora-1000".
QString userFolderName()
{
    return QStringLiteral("velmora-%1").arg(static_cast<qulonglong>(::getuid()));
}

// A private home without a runtime folder, whose temporary and cache folders
// are its own.
class SingleInstanceFolderTest : public ::testing::Test {
protected:
    // With XDG_RUNTIME_DIR emptied, the tests expect the choice to fall on either the folder under
    // TMPDIR or the one under the cache home; TMPDIR points inside the private home, so no case
    // touches the machine's real temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(mHome.isValid());
        mHome.setVariable("XDG_RUNTIME_DIR", QByteArray());
        mHome.setVariable("TMPDIR", QFile::encodeName(temp()));
        ASSERT_TRUE(QDir().mkpath(temp()));
    }
    QString temp() const { return mHome.path() + QStringLiteral("/tmp"); }
    // Both candidates carry the same per-user name: shared() sits in the temporary folder, own()
    // in the cache home.
    QString shared() const { return temp() + QLatin1Char('/') + userFolderName(); }
    QString own() const { return mHome.cache() + QLatin1Char('/') + userFolderName(); }

    // Overrides HOME and the cache home, so own() and the whole cache tree live inside the private
    // home.
    VEPrivateHome mHome{VEPrivateHome::Variable::Home | VEPrivateHome::Variable::CacheHome};
};

TEST_F(SingleInstanceFolderTest, TheSharedFolderIsUsedOnlyWhenPrivate)
{
    // chmod follows mkpath so the folder gets exactly the given mode, whatever the umask made of
    // it.
    const auto makeFolder = [](const QString& path, int mode) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
    };
    // Each case sets up what stands at the shared path (and at the own path in the last case)
    // before the choice; sharedUsed says which path must be chosen.
    const struct {
        const char* what;
        std::function<void(const QString& shared, const QString& own)> prepare;
        bool sharedUsed;
    } cases[] = {
        {"missing: made private", [](const QString&, const QString&) {}, true},
        {"private already", [&](const QString& s, const QString&) { makeFolder(s, 0700); }, true},
        {"open to everyone", [&](const QString& s, const QString&) { makeFolder(s, 0777); }, false},
        {"open to the group", [&](const QString& s, const QString&) { makeFolder(s, 0750); }, false},
        {"a sticky folder others may write", [&](const QString& s, const QString&) { makeFolder(s, 01777); }, false},
        {"a plain file", [](const QString& s, const QString&) { VEPrivateHome::writeFile(s, "x"); }, false},
        {"a link to a private folder",
         [&](const QString& s, const QString&) {
             // The link's target is private (0700), yet the shared path itself is a symlink, which
             // modeOf sees through lstat; this case expects the own folder to win.
             makeFolder(s + QStringLiteral("-target"), 0700);
             QFile::link(s + QStringLiteral("-target"), s);
         },
         false},
        {"open, with the cache's folder too open (tightened)",
         [&](const QString& s, const QString& o) {
             makeFolder(s, 0777);
             makeFolder(o, 0755);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both trees are wiped on each pass so a folder, file or link from the previous case
        // cannot decide this one; the temporary folder is then remade because TMPDIR must exist.
        QDir(temp()).removeRecursively();
        QDir(mHome.cache()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(temp()));
        c.prepare(shared(), own());
        const int sharedMode = modeOf(shared());

        QString problem;
        const QString chosen = VESingleInstance::defaultFolder(&problem);
        EXPECT_EQ(chosen, c.sharedUsed ? shared() : own());
        // Whichever folder wins, it ends up private.
        EXPECT_EQ(modeOf(chosen), 0700);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        if (!c.sharedUsed) {
            EXPECT_EQ(modeOf(shared()), sharedMode); // someone else's folder is left as it is
        }

        // The lock must land inside the chosen folder, which ties start() to the same choice
        // defaultFolder made.
        VESingleInstance instance;
        EXPECT_EQ(instance.start(VESingleInstance::requestForArguments({}), 200), VESingleInstance::Role::Primary);
        EXPECT_TRUE(instance.lockPath().startsWith(chosen + QLatin1Char('/')));
    }
}

TEST_F(SingleInstanceFolderTest, WhenNoFolderIsPrivateTheRealReasonIsGiven)
{
    // Both candidates are blocked: a plain file stands at the shared path, and another stands at
    // the cache home, so the own folder beneath it cannot be made.
    ASSERT_TRUE(VEPrivateHome::writeFile(shared(), "x"));
    // The cache folder cannot be made: a file stands where it would go.
    QDir(mHome.cache()).removeRecursively();
    ASSERT_TRUE(VEPrivateHome::writeFile(mHome.cache(), "x"));

    QString problem;
    EXPECT_TRUE(VESingleInstance::defaultFolder(&problem).isEmpty());
    VESingleInstance instance;
    // An empty optional means start gave no role at all.
    EXPECT_FALSE(instance.start(VESingleInstance::requestForArguments({}), 200).has_value());
    // start reports the very text that defaultFolder produced.
    EXPECT_EQ(instance.problem(), problem);
    for (const QString& part : {shared(), QStringLiteral("is not a folder"), own()})
        EXPECT_TRUE(problem.contains(part)) << problem.toStdString();
    EXPECT_FALSE(problem.contains(QStringLiteral("does not answer"))) << problem.toStdString();
}

// ---------------------------------------------------------------- the socket

QByteArray header(quint32 magic = 0x56454C4D, quint32 version = 1)
{
    // QDataStream writes big-endian, so the header is 8 bytes: the magic, then the version.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << magic << version;
    return bytes;
}

// After the header come one byte for the bool, which the parser reads as the kind, then the list:
// a quint32 count and, for each string, a quint32 byte length plus UTF-16 big-endian data, or
// 0xffffffff for a null string.
QByteArray request(bool reopen, const QStringList& paths)
{
    QByteArray bytes = header();
    QDataStream out(&bytes, QIODevice::Append);
    // The version is set before writing because the list's encoding depends on it.
    out.setVersion(QDataStream::Qt_6_4);
    out << reopen << paths;
    return bytes;
}

// Four big-endian bytes, used to build counts and lengths by hand.
QByteArray bigEndian(quint32 value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

TEST(SingleInstanceRequest, ReadsWholeRequestsAndRefusesAnythingElse)
{
    using State = VESingleInstance::Parsed::State;
    using Action = VESingleInstance::Action;
    // "/ü" is two characters, so its length field reads 4.
    const QByteArray open = request(false, {QStringLiteral("/a/b.vlplug"), QStringLiteral("/ü")});
    // What a later copy sends is what the running one reads.
    EXPECT_EQ(VESingleInstance::encodeRequest({false, {QStringLiteral("/a/b.vlplug"), QStringLiteral("/ü")}}), open);
    // Every strict prefix, from zero bytes up to one byte short, reads as Incomplete, so a request
    // arriving in pieces is never refused for that alone.
    for (qsizetype size = 0; size < open.size(); ++size)
        EXPECT_EQ(VESingleInstance::parseRequest(open.left(size)).state, State::Incomplete) << size;

    // In the hand-built case, chopped(4) drops the zero count and a count of 3 follows: an empty
    // string (length 0), a null one (0xffffffff), and "/" as the 2 bytes "\0/"; only "/" survives.
    // A 40000-character path is 80000 bytes, over 65536, and even cut to 70000 unfinished bytes it
    // is Invalid.
    const struct {
        const char* what;
        QByteArray bytes;
        State state;
        // Compared only for Complete cases; the others leave it empty.
        VESingleInstance::Request request;
    } cases[] = {
        {"paths", open, State::Complete, {false, {QStringLiteral("/a/b.vlplug"), QStringLiteral("/ü")}}},
        {"reopen", request(true, {}), State::Complete, {true, {}}},
        {"no paths is a reopen", request(false, {}), State::Complete, {true, {}}},
        {"empty and missing paths are skipped",
         request(false, {}).chopped(4) + bigEndian(3) + bigEndian(0) + bigEndian(0xffffffff) + bigEndian(2) + QByteArray("\0/", 2),
         State::Complete,
         {false, {QStringLiteral("/")}}},
        {"a wrong first byte", "G", State::Invalid, {}},
        {"text", "GET / HTTP/1.0\r\n\r\n", State::Invalid, {}},
        {"another version", header(0x56454C4D, 2), State::Invalid, {}},
        {"hide", header() + '\2' + bigEndian(0), State::Complete, {false, {}, Action::ToggleHide}},
        {"launcher", header() + '\3' + bigEndian(0), State::Complete, {false, {}, Action::ShowLauncher}},
        {"auto-hide", header() + '\4' + bigEndian(0), State::Complete, {false, {}, Action::ToggleAutoHide}},
        {"preferences", header() + '\5' + bigEndian(0), State::Complete, {false, {}, Action::Preferences}},
        {"quit", header() + '\6' + bigEndian(0), State::Complete, {false, {}, Action::Quit}},
        {"a kind no request has", header() + '\7', State::Invalid, {}},
        {"a kind far off", header() + '\xff', State::Invalid, {}},
        {"an action with a path", header() + '\6' + bigEndian(1), State::Invalid, {}},
        {"an action with a missing path", header() + '\2' + bigEndian(1) + bigEndian(0xffffffff), State::Invalid, {}},
        {"more paths than could fit", header() + '\0' + bigEndian(0x10000000), State::Invalid, {}},
        {"a path longer than the limit", header() + '\0' + bigEndian(1) + bigEndian(0x20000), State::Invalid, {}},
        {"a path of an odd length", header() + '\0' + bigEndian(1) + bigEndian(3) + "abc", State::Invalid, {}},
        {"bytes after the request", open + '\0', State::Invalid, {}},
        {"over 64 KiB", request(false, {QString(40000, QLatin1Char('x'))}), State::Invalid, {}},
        {"over 64 KiB, unfinished", request(false, {QString(40000, QLatin1Char('x'))}).left(70000), State::Invalid, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VESingleInstance::Parsed parsed = VESingleInstance::parseRequest(c.bytes);
        EXPECT_EQ(parsed.state, c.state);
        if (c.state == State::Complete) {
            EXPECT_EQ(parsed.request, c.request);
        }
    }
}

TEST(SingleInstanceRequest, AnActionIsSentAloneAndReadBack)
{
    using Action = VESingleInstance::Action;
    // The Action value is itself the kind byte, so each action is written as header, that byte and
    // a zero count.
    for (const Action action :
         {Action::ToggleHide, Action::ShowLauncher, Action::ToggleAutoHide, Action::Preferences, Action::Quit}) {
        SCOPED_TRACE(int(action));
        VESingleInstance::Request sent = VESingleInstance::requestForAction(action);
        EXPECT_FALSE(sent.reopen);
        // Paths given with an action are not sent.
        sent.paths = QStringList{QStringLiteral("/a")};
        const QByteArray bytes = VESingleInstance::encodeRequest(sent);
        EXPECT_EQ(bytes, header() + char(action) + bigEndian(0));
        const VESingleInstance::Parsed parsed = VESingleInstance::parseRequest(bytes);
        EXPECT_EQ(parsed.state, VESingleInstance::Parsed::State::Complete);
        // Reads back equal to a fresh requestForAction, without the path that was added before
        // encoding.
        EXPECT_EQ(parsed.request, VESingleInstance::requestForAction(action));
    }
}

TEST(SingleInstanceStart, QuittingWhenNoneRunsStartsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto quit = VESingleInstance::requestForAction(VESingleInstance::Action::Quit);
    {
        VESingleInstance later(folder.path());
        EXPECT_EQ(later.start(quit, 5000, false), VESingleInstance::Role::NoneRunning);
        EXPECT_FALSE(QFile::exists(later.socketPath()));
    }
    // The lock is free again: the next copy runs, and a quit reaches it.
    VESingleInstance running(folder.path());
    ASSERT_EQ(running.start(VESingleInstance::requestForArguments({})), VESingleInstance::Role::Primary);
    std::optional<VESingleInstance::Request> received;
    running.setRequestHandler([&received](const VESingleInstance::Request& request) { received = request; });
    std::optional<VESingleInstance::Role> role;
    // The later copy waits for the answer while this thread serves the socket.
    std::thread later([&] { role = VESingleInstance(folder.path()).start(quit, 10000, false); });
    EXPECT_TRUE(VEXSession::waitUntil([&] { return received.has_value(); }, 30));
    later.join();
    EXPECT_EQ(role, VESingleInstance::Role::HandedOver);
    EXPECT_EQ(received, quit);
}

// A running copy in a folder of its own and a peer connected to it.
class SingleInstanceSocketTest : public ::testing::Test {
protected:
    // The tests need the running copy's per-peer timer, so setup waits until it exists before any
    // test begins.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        mServer = std::make_unique<VESingleInstance>(mFolder.path());
        ASSERT_EQ(mServer->start(VESingleInstance::requestForArguments({})), VESingleInstance::Role::Primary);
        mServer->setRequestHandler([this](const VESingleInstance::Request&) { ++mRequests; });
        mPeer.connectToServer(mServer->socketPath());
        ASSERT_TRUE(mPeer.waitForConnected(10000));
        // The running copy has taken the connection.
        ASSERT_TRUE(VEXSession::waitUntil([this] { return peerTimer() != nullptr; }, 30));
    }

    // The timer that cuts the peer off, on the running copy's side.
    QTimer* peerTimer() const
    {
        // Exactly one timer means exactly one peer; none, or more than one, gives null.
        const auto timers = mServer->findChildren<QTimer*>(VESingleInstance::kPeerTimerName);
        return timers.size() == 1 ? timers.front() : nullptr;
    }

    bool waitUntilCutOff()
    {
        return VEXSession::waitUntil([this] { return mPeer.state() == QLocalSocket::UnconnectedState; }, 30);
    }

    QTemporaryDir mFolder;
    std::unique_ptr<VESingleInstance> mServer;
    QLocalSocket mPeer;
    // Counts handler calls; each refused input must leave it at 0.
    int mRequests = 0;
};

TEST_F(SingleInstanceSocketTest, ABadHeaderIsRefusedAtOnce)
{
    // Time does not run out: only the header can end the connection.
    ASSERT_NE(peerTimer(), nullptr);
    // With the timer stopped, only the header check can close the connection.
    peerTimer()->stop();
    mPeer.write("GET / HTTP/1.0\r\n");
    mPeer.flush();
    EXPECT_TRUE(waitUntilCutOff());
    EXPECT_EQ(mPeer.bytesAvailable(), 0);
    // Lets any queued handler call run, so a late one would still be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(mRequests, 0);
}

TEST_F(SingleInstanceSocketTest, AnOversizedRequestIsRefused)
{
    if (QTimer* timer = peerTimer())
        timer->stop();
    // Well formed, but a megabyte.
    mPeer.write(request(false, {QStringLiteral("/") + QString(512 * 1024, QLatin1Char('x'))}));
    EXPECT_TRUE(waitUntilCutOff());
    EXPECT_EQ(mPeer.bytesAvailable(), 0); // no acknowledgement
    QCoreApplication::processEvents();
    EXPECT_EQ(mRequests, 0);
}

// Three of the header's eight bytes are written, so the request stays unfinished.
TEST_F(SingleInstanceSocketTest, ASlowPeerIsCutOffAfterASecond)
{
    // Half a header, then nothing.
    mPeer.write(header().left(3));
    mPeer.flush();
    QTimer* timer = peerTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);
    // The second runs out now.
    timer->start(0);
    // timer->start(0) fires the single shot at once instead of after the full second.
    EXPECT_TRUE(waitUntilCutOff());
    EXPECT_EQ(mRequests, 0);
}

TEST_F(SingleInstanceSocketTest, AWholeRequestIsAnsweredAndHandled)
{
    mPeer.write(request(false, {QStringLiteral("/a/b.vlplug")}));
    ASSERT_TRUE(VEXSession::waitUntil([this] { return mPeer.bytesAvailable() > 0; }, 30));
    // The answer to a whole request is the single byte "K"; the handler's call is then awaited on
    // its own.
    EXPECT_EQ(mPeer.read(1), QByteArray("K"));
    EXPECT_TRUE(VEXSession::waitUntil([this] { return mRequests == 1; }, 30));
}

} // namespace
