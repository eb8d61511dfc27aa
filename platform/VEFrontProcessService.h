#pragma once

#include "platform/VEProcessTypes.h"
#include "platform/VEService.h"

#include <functional>

// The front process: the application that owns the active window.
class VEFrontProcessService : public VEService<VEFrontProcessService> {
public:
    // The handle of the front application (the one of the active window), or
    // kVENoApplication when no application is in front.
    virtual VEApplicationHandle frontProcess() const = 0;
    // This program's own handle.
    virtual VEApplicationHandle currentProcess() const { return kVEThisProgram; }
    // Whether two handles name the same application.
    virtual bool sameProcess(VEApplicationHandle a, VEApplicationHandle b) const { return a == b; }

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
