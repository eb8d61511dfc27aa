/*
 * Routes termination signals into the event loop: install opens a non-blocking pipe and sets a
 * handler that writes each signal's number as one byte, readSignals drains the pipe through a
 * socket notifier and emits quitRequested per byte, and the destructor undoes both.
 */
#include "shell/VEQuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

// The pipe's write end, read by the signal handler; -1 when none.
volatile sig_atomic_t gWriteEnd = -1;
int gReadEnd = -1;
struct sigaction gPrevious[NSIG];

void writeSignal(int signalNumber)
{
    // errno is saved and restored because write may change it under whatever code the signal
    // interrupted.
    const int savedErrno = errno;
    const int fd = gWriteEnd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a pending quit request; dropping this one is fine.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

VEQuitSignals::VEQuitSignals(QObject* parent) : QObject(parent) {}

VEQuitSignals::~VEQuitSignals()
{
    if (!mNotifier)
        return;
    for (int i = 0; i < mSignalCount; ++i)
        ::sigaction(mSignals[i], &gPrevious[mSignals[i]], nullptr);
    delete mNotifier;
    mNotifier = nullptr;
    // The write end is cleared before closing so that a signal arriving meanwhile finds -1 rather
    // than a closed descriptor.
    const int writeEnd = gWriteEnd;
    gWriteEnd = -1;
    ::close(writeEnd);
    ::close(gReadEnd);
    gReadEnd = -1;
}

bool VEQuitSignals::install(std::initializer_list<int> signalNumbers)
{
    // A second installed object, or more numbers than the eight slots, is refused.
    if (mNotifier || gWriteEnd >= 0 || signalNumbers.size() > std::size(mSignals))
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    gReadEnd = fds[0];
    gWriteEnd = fds[1];
    for (int number : signalNumbers) {
        if (number <= 0 || number >= NSIG)
            continue;
        struct sigaction action {};
        action.sa_handler = writeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // Only numbers whose handler was set are recorded; a failed one is skipped and install
        // still returns true.
        if (::sigaction(number, &action, &gPrevious[number]) == 0)
            mSignals[mSignalCount++] = number;
    }
    mNotifier = new QSocketNotifier(gReadEnd, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, [this] { readSignals(); });
    return true;
}

void VEQuitSignals::readSignals()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = ::read(gReadEnd, bytes, sizeof bytes);
        // The read end is non-blocking, so an empty pipe ends the loop instead of blocking.
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            emit quitRequested(bytes[i]);
    }
}
