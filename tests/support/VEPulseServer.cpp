#include "tests/support/VEPulseServer.h"

#include "tests/support/VEXSession.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <csignal>

VEPulseServer::VEPulseServer(QStringList sinks) : mSinks(std::move(sinks))
{
    mSocket = mRuntime.path() + QStringLiteral("/native");
}

VEPulseServer::~VEPulseServer()
{
    stop();
}

bool VEPulseServer::start()
{
    if (!mRuntime.isValid() || isRunning())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mRuntime.path());
    env.insert(QStringLiteral("HOME"), mRuntime.path());
    env.remove(QStringLiteral("PULSE_SERVER"));
    mServer.setProcessEnvironment(env);
    mServer.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--disable-shm=yes")};
    for (const QString& sink : mSinks)
        arguments << QStringLiteral("--load=module-null-sink sink_name=%1").arg(sink);
    arguments << QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(mSocket);
    mServer.start(QStringLiteral("pulseaudio"), arguments);
    if (!mServer.waitForStarted(5000))
        return false;
    const QByteArray first = mSinks.isEmpty() ? QByteArray("Server") : mSinks.front().toUtf8();
    return VEXSession::waitUntil([&] { return pactl({QStringLiteral("info")}).contains(first); }, 10);
}

void VEPulseServer::kill()
{
    if (!isRunning())
        return;
    ::kill(static_cast<pid_t>(mServer.processId()), SIGKILL);
    mServer.waitForFinished(3000);
}

void VEPulseServer::stop()
{
    if (!isRunning())
        return;
    mServer.terminate();
    if (!mServer.waitForFinished(3000))
        mServer.kill();
    mServer.waitForFinished(3000);
}

QByteArray VEPulseServer::pactl(const QStringList& arguments) const
{
    QProcess process;
    process.start(QStringLiteral("pactl"), QStringList{QStringLiteral("-s"), serverAddress()} + arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

int VEPulseServer::sinkVolumePercent(const QString& sink) const
{
    const QString out = QString::fromUtf8(pactl({QStringLiteral("get-sink-volume"), sink}));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(\\d+)%")).match(out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString VEPulseServer::sinkMute(const QString& sink) const
{
    const QString out = QString::fromUtf8(pactl({QStringLiteral("get-sink-mute"), sink})).trimmed();
    return out.section(QLatin1Char(':'), 1).trimmed();
}

QString VEPulseServer::log()
{
    return QString::fromLocal8Bit(mServer.readAll());
}
