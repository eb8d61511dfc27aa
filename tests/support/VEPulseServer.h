#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private sound server speaking the PulseAudio protocol, for integration
// tests: null sinks, a socket in a private runtime folder, no daemon of the
// user's session involved. Either PulseAudio itself, or PipeWire with its pulse
// server and session manager on a private D-Bus session (headless). Stopped
// when destroyed (PulseAudio by its process id, PipeWire by the process group
// made for it). It can be killed and started again on the same socket, as a
// crashing and restarting sound server is.
class VEPulseServer {
public:
    enum class Kind { PulseAudio, PipeWire };

    // The null sinks to load; the first is the default.
    explicit VEPulseServer(QStringList sinks = {QStringLiteral("velmora_test")}, Kind kind = Kind::PulseAudio);
    // Whether the programs of a kind of server are installed.
    static bool isAvailable(Kind kind);
    ~VEPulseServer();
    VEPulseServer(const VEPulseServer&) = delete;
    VEPulseServer& operator=(const VEPulseServer&) = delete;

    // Starts the server and waits until it answers (at most 10 s).
    bool start();
    // Kills the server with SIGKILL, as a crash does.
    void kill();
    // Asks it to quit and waits.
    void stop();
    // Freezes it with SIGSTOP, as a server that hangs: clients wait for answers.
    void freeze();
    // Lets a frozen server go on (SIGCONT).
    void thaw();
    bool isRunning() const { return mServer.state() != QProcess::NotRunning; }
    // The server's process id, which is also its process group's (0 when not running).
    qint64 processId() const { return mServer.processId(); }

    // "unix:PATH", for PULSE_SERVER and pactl -s.
    QString serverAddress() const { return QStringLiteral("unix:") + mSocket; }
    // Runs pactl against this server; its standard output (empty on failure).
    QByteArray pactl(const QStringList& arguments) const;
    // The volume of a sink as pactl reports it, in percent of the first channel;
    // -1 when it cannot be read.
    int sinkVolumePercent(const QString& sink) const;
    // The sink's mute state as pactl reports it ("yes"/"no"), empty on failure.
    QString sinkMute(const QString& sink) const;
    // What the server printed.
    QString log();
    // Waits until a "pactl subscribe" process started against this server
    // reports an event of the test's own (a volume change of a sink kept for
    // the purpose, asked for again until it is reported: one made before the
    // process listened is not). Everything the server did before has been
    // reported then. What the process printed is appended to `heard`.
    bool waitForSubscription(QProcess& subscription, QByteArray& heard) const;

private:
    bool startPipeWire();
    void signalServer(int signal);

    Kind mKind;
    QStringList mSinks;
    QTemporaryDir mRuntime;
    QString mSocket;
    QProcess mServer;
    mutable QByteArray mMarkIndex; // the marking sink's index, once made
    mutable int mMarks = 0;
};
