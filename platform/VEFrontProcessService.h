#pragma once

#include "platform/VEProcessTypes.h"
#include "platform/VEService.h"

#include <functional>

// The front process: the application that owns the active window.
class VEFrontProcessService : public VEService<VEFrontProcessService> {
public:
    // GetFrontProcess: the process serial number of the front application, or
    // kVENoProcess when no application is in front.
    virtual VEProcessSerialNumber frontProcess() const = 0;
    // GetCurrentProcess: this program's own process serial number.
    virtual VEProcessSerialNumber currentProcess() const { return kVECurrentProcess; }
    // SameProcess.
    virtual bool sameProcess(VEProcessSerialNumber a, VEProcessSerialNumber b) const { return a == b; }

    // Change watching: the callback runs on the main thread soon after the
    // front process may have changed (the active window, the client list or
    // the window manager changed); frontProcess() then answers from what the
    // events said. Returns an identifier for removeChangeObserver, or 0 when
    // this backend cannot tell (then the caller polls frontProcess()).
    virtual int addChangeObserver(std::function<void()> callback)
    {
        (void)callback;
        return 0;
    }
    virtual void removeChangeObserver(int identifier) { (void)identifier; }
};
