/*
 * Runs a private PulseAudio or PipeWire sound server as a child process for tests and drives it
 * with pactl against its own socket. The constructor only fixes the socket path inside a temporary
 * runtime folder. start() builds the child's environment, puts it in a process group of its own
 * and polls pactl until the server answers. PulseAudio gets its null sinks from command-line
 * modules, PipeWire through pactl after startup. Every signal goes to the whole group through
 * signalServer(), so kill(), freeze(), thaw() and stop() also reach the helper processes.
 * waitForSubscription() uses a separate marker sink to tell when a subscribe process has caught
 * up.
 */
#include "tests/support/VEPulseServer.h"

#include "tests/support/VEXSession.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>

VEPulseServer::VEPulseServer(QStringList sinks, Kind kind) : mKind(kind), mSinks(std::move(sinks))
{
    // PipeWire's pulse server puts its socket into pulse/ of the runtime folder.
    mSocket = mRuntime.path() + (kind == Kind::PipeWire ? QStringLiteral("/pulse/native") : QStringLiteral("/native"));
}

bool VEPulseServer::isAvailable(Kind kind)
{
    QStringList programs{QStringLiteral("pactl")};
    // pactl is required for both kinds because start() and every query use it; a single missing
    // program makes the result false.
    if (kind == Kind::PulseAudio)
        programs << QStringLiteral("pulseaudio");
    else
        programs << QStringLiteral("pipewire") << QStringLiteral("pipewire-pulse") << QStringLiteral("wireplumber")
                 << QStringLiteral("dbus-run-session");
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return true;
}

VEPulseServer::~VEPulseServer()
{
    stop();
}

bool VEPulseServer::start()
{
    // A second start while the child runs, or a runtime folder that could not be made, returns
    // false without touching mServer.
    if (!mRuntime.isValid() || isRunning())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mRuntime.path());
    env.insert(QStringLiteral("HOME"), mRuntime.path());
    // Removed so the child does not inherit an address that points at some other server.
    env.remove(QStringLiteral("PULSE_SERVER"));
    // The server talks to the test's own session bus; without one it gets an
    // address that leads nowhere, since a server with a display and no bus
    // would start a bus of its own that outlives the test.
    if (env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=%1/no-session-bus").arg(mRuntime.path()));
    mServer.setProcessEnvironment(env);
    mServer.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, so that every process of the server stops.
    mServer.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (mKind == Kind::PipeWire)
        return startPipeWire();
    QStringList arguments{QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--disable-shm=yes")};
    for (const QString& sink : mSinks)
        arguments << QStringLiteral("--load=module-null-sink sink_name=%1").arg(sink);
    // auth-anonymous lets pactl connect without a cookie; the socket here is the one
    // serverAddress() reports.
    arguments << QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(mSocket);
    mServer.start(QStringLiteral("pulseaudio"), arguments);
    if (!mServer.waitForStarted(5000))
        return false;
    // pactl info names the default sink, so seeing the first sink means the modules are loaded;
    // with no sinks, any answer containing "Server" will do.
    const QByteArray first = mSinks.isEmpty() ? QByteArray("Server") : mSinks.front().toUtf8();
    return VEXSession::waitUntil([&] { return pactl({QStringLiteral("info")}).contains(first); }, 10);
}

bool VEPulseServer::startPipeWire()
{
    // The session manager needs a session bus; a private one lives as long as
    // the script.
    const QString script = QStringLiteral("pipewire & sleep 0.3; pipewire-pulse & wireplumber & wait");
    mServer.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
    if (!mServer.waitForStarted(5000))
        return false;
    // pactl() returns empty on failure, so any output at all shows the pulse server is up.
    if (!VEXSession::waitUntil([&] { return !pactl({QStringLiteral("info")}).isEmpty(); }, 10))
        return false;
    // Load results are ignored; a failed load shows up only as the default-sink check below never
    // succeeding.
    for (const QString& sink : mSinks)
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=%1").arg(sink)});
    if (mSinks.isEmpty())
        return true;
    // The session manager picks a default sink; make it the first.
    return VEXSession::waitUntil(
        [&] {
            // Set again on every round, since the session manager may choose its own default after
            // an earlier set.
            pactl({QStringLiteral("set-default-sink"), mSinks.front()});
            return pactl({QStringLiteral("info")}).contains("Default Sink: " + mSinks.front().toUtf8());
        },
        10);
}

void VEPulseServer::signalServer(int signal)
{
    const auto pid = static_cast<pid_t>(mServer.processId());
    // A negative pid addresses the group made by setpgid in start(), whose id equals the child's
    // pid; pid 0 (not running) sends nothing, because kill(0) would signal this process's own
    // group.
    if (pid > 0)
        ::kill(-pid, signal);
}

void VEPulseServer::kill()
{
    if (!isRunning())
        return;
    signalServer(SIGKILL);
    // Waits for the group leader so that isRunning() turns false before a restart on the same
    // socket.
    mServer.waitForFinished(3000);
}

void VEPulseServer::freeze()
{
    if (isRunning())
        signalServer(SIGSTOP);
}

void VEPulseServer::thaw()
{
    if (isRunning())
        signalServer(SIGCONT);
}

void VEPulseServer::stop()
{
    if (!isRunning())
        return;
    // A frozen server cannot quit.
    signalServer(SIGCONT);
    signalServer(SIGTERM);
    // Three seconds of grace after SIGTERM, then SIGKILL to the whole group and another wait of up
    // to three seconds.
    if (!mServer.waitForFinished(3000))
        signalServer(SIGKILL);
    mServer.waitForFinished(3000);
}

QByteArray VEPulseServer::pactl(const QStringList& arguments) const
{
    QProcess process;
    // -s selects this server explicitly, so the test process's PULSE_SERVER plays no part.
    process.start(QStringLiteral("pactl"), QStringList{QStringLiteral("-s"), serverAddress()} + arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

int VEPulseServer::sinkVolumePercent(const QString& sink) const
{
    const QString out = QString::fromUtf8(pactl({QStringLiteral("get-sink-volume"), sink}));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(\\d+)%")).match(out);
    // Only the first percentage is taken, which belongs to the first channel; e.g. "front-left:
    // 32768 / 50% / ..." yields 50.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool VEPulseServer::waitForSubscription(QProcess& subscription, QByteArray& heard) const
{
    const QString mark = QStringLiteral("velmora_test_mark");
    // The marker sink is made once per object and its index is cached in the mutable member; later
    // calls reuse it.
    if (mMarkIndex.isEmpty()) {
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + mark});
        for (const QByteArray& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                                          .split('\n'))
            if (line.split('\t').value(1) == mark.toUtf8())
                mMarkIndex = line.split('\t').front();
        if (mMarkIndex.isEmpty())
            return false;
    }
    // The exact line pactl subscribe prints for a change on that sink index.
    const QByteArray reported = "'change' on sink #" + mMarkIndex + "\n";
    // Only output appended after this point is searched, so an older report already in heard
    // cannot end the wait.
    const qsizetype from = heard.size();
    return VEXSession::waitUntil([&] {
        // Switching between 30% and 40% makes every set a real change that produces an event;
        // repeating until it is reported covers changes made before the subscription listened.
        pactl({QStringLiteral("set-sink-volume"), mark, (++mMarks % 2) ? QStringLiteral("30%") : QStringLiteral("40%")});
        heard += subscription.readAllStandardOutput();
        return heard.indexOf(reported, from) >= 0;
    });
}

QString VEPulseServer::sinkMute(const QString& sink) const
{
    const QString out = QString::fromUtf8(pactl({QStringLiteral("get-sink-mute"), sink})).trimmed();
    // Keeps the text after the first colon, e.g. "Mute: no" gives "no"; empty output gives an
    // empty string.
    return out.section(QLatin1Char(':'), 1).trimmed();
}

QString VEPulseServer::log()
{
    // Channels are merged in start(), so this holds both stdout and stderr not yet read.
    return QString::fromLocal8Bit(mServer.readAll());
}
