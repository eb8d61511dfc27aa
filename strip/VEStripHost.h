#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class VEMenuItem;
class VEMenuView;

// What items and the preferences window may ask of the program that owns the
// strip. The shell's application controller implements it and registers itself
// as the current host once it has started; code below the shell reaches the
// strip's owner only through this interface, never by including the shell.
//
// Main thread only.
class VEStripHost {
public:
    // The registered host, or none (a strip shown on its own, as in tests).
    static VEStripHost* current() { return sCurrent; }
    static void setCurrent(VEStripHost* host) { sCurrent = host; }

    // The strip's items, in strip order.
    virtual QList<VEMenuItem*> menuItems() const = 0;
    virtual void addMenuItem(VEMenuItem* item) = 0;
    virtual bool insertMenuItemAtIndex(VEMenuItem* item, qsizetype index) = 0;
    virtual std::unique_ptr<VEMenuItem> removeMenuItem(VEMenuItem* item) = 0;
    // The view holding the items, or none before the strip exists.
    virtual VEMenuView* menuView() const = 0;
    // Lays the strip out again, unless it is collapsed.
    virtual void update() = 0;
    // The application in front changed (or the strip's contents did): the
    // items that fit the bar are worked out again shortly.
    virtual void frontApplicationDidChange() = 0;

    // Whether the strip floats in the control strip window (else it is the
    // bar at the top of the screen), and switching between the two.
    virtual bool showsAsControlStrip() const = 0;
    virtual void setShowsAsControlStrip(bool showsAsControlStrip) = 0;

    // The application chosen to open files with, "" when none.
    virtual QString fileViewer() const = 0;
    virtual void setFileViewer(const std::optional<QString>& path) = 0;

    // Opens the preferences window.
    virtual void showPreferenes() = 0;
    // Starts a new copy of the program once this one has ended, then quits.
    virtual bool relaunchSelf() = 0;
    // Quits the program the normal way, saving first.
    virtual void terminate() = 0;

protected:
    VEStripHost() = default;
    ~VEStripHost() = default;
    VEStripHost(const VEStripHost&) = delete;
    VEStripHost& operator=(const VEStripHost&) = delete;

private:
    static inline VEStripHost* sCurrent = nullptr;
};
