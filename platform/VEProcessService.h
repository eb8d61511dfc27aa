#pragma once

#include "platform/VEProcessTypes.h"
#include "platform/VEService.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

// One running user application as the desktop reports it.
struct VELaunchedApplication {
    // The application's identity: the path of its desktop entry, or of its
    // executable when it has none.
    QString path;
    // The name shown to the user.
    QString name;
    // Stable for the application's lifetime; never kVENoApplication or kVEThisProgram.
    VEApplicationHandle handle;
    // The operating-system process id, or -1 when the application does not say.
    qint64 processIdentifier = -1;

    friend bool operator==(const VELaunchedApplication&, const VELaunchedApplication&) = default;
};

// One window of a running application.
struct VEApplicationWindow {
    // The window system's name for the window; never 0.
    quint64 identifier = 0;
    // Its title as the window says it.
    QString title;
    // The window has the keyboard focus (the active window).
    bool focused = false;
    // Iconified.
    bool iconic = false;

    friend bool operator==(const VEApplicationWindow&, const VEApplicationWindow&) = default;
};

// Running applications and the desktop: the list of launched applications,
// the active one, activation, hiding and showing, the quit request, the default
// file manager, and opening applications, files and folders.
//
// Every operation is synchronous, runs on the main thread and reports nothing
// beyond its result; a handle that names no running application
// makes the process operations do nothing (and isProcessVisible answer false).
class VEProcessService : public VEService<VEProcessService> {
public:
    // The running applications, one entry per application however many
    // processes and windows it has; this program itself, docks and desktops are
    // left out. Asked afresh on every call.
    virtual std::vector<VELaunchedApplication> launchedApplications() = 0;
    // The application of the active window, or none (also when this program
    // itself is in front).
    virtual std::optional<VELaunchedApplication> activeApplication() = 0;

    // The windows of the application, the most recently used first; none for
    // a handle that names no running application.
    virtual std::vector<VEApplicationWindow> windowsOfApplication(VEApplicationHandle handle)
    {
        (void)handle;
        return {};
    }
    // How many windows windowsOfApplication() would list, without asking the
    // window system for their titles.
    virtual size_t windowCountOfApplication(VEApplicationHandle handle) { return windowsOfApplication(handle).size(); }

    // Activates the application: shows it when hidden, raises all its windows
    // with the most recently used on top and activates that one
    // (kVEThisProgram: this program's window).
    virtual void setFrontProcess(VEApplicationHandle handle) = 0;
    // Activates the application with one of its windows on top: as
    // setFrontProcess, with that window taken as the most recently used. A
    // window that is not the application's does nothing.
    virtual void setFrontWindow(VEApplicationHandle handle, quint64 window)
    {
        (void)window;
        setFrontProcess(handle);
    }
    // Shows (maps) or hides (iconifies) every window of the application.
    virtual void showHideProcess(VEApplicationHandle handle, bool visible) = 0;
    // Whether the application has a window that is not iconified.
    virtual bool isProcessVisible(VEApplicationHandle handle) = 0;
    // Asks the application politely to quit (closes its windows through the
    // window manager); never forces it.
    virtual void sendQuitEvent(VEApplicationHandle handle) = 0;

    // Change watching: the callback runs on the main thread soon after the
    // running applications or their windows may have changed (a window came or
    // went, a process ended, the active window changed). Returns an identifier
    // for removeChangeObserver, or 0 when this backend cannot tell.
    virtual int addChangeObserver(std::function<void()> callback)
    {
        (void)callback;
        return 0;
    }
    virtual void removeChangeObserver(int identifier) { (void)identifier; }
    // The icon the application's windows carry of themselves (_NET_WM_ICON,
    // else the icon pixmap of an older client's WM_HINTS):
    // of the images its most recently used window with one offers, the one
    // nearest in size to `pixelSide` pixels (VEWindowIcons::nearestImage). A
    // null image when no window of it carries one. A window that changes its
    // icon reaches the change observers.
    virtual QImage windowIconOfApplication(VEApplicationHandle handle, int pixelSide)
    {
        (void)handle;
        (void)pixelSide;
        return {};
    }

    // The user's default file manager: the path of its desktop entry, or none.
    virtual std::optional<QString> fileManagerLocation() = 0;
    // The desktop entries of the installed applications that open folders
    // (inode/directory), in the desktop's order of preference; empty when
    // none is known.
    virtual std::vector<QString> fileManagerLocations() { return {}; }
    virtual bool fileExistsAtPath(const QString& path) = 0;

    // Starts the application at the path (a desktop entry, launched through
    // GIO, or an executable). False when it cannot be started.
    virtual bool launchApplication(const QString& path) = 0;
    // Starts one of the desktop actions of the application whose desktop entry
    // is at the path ("new-window", say). False when it cannot be started.
    virtual bool launchApplicationAction(const QString& path, const QString& action) = 0;
    // Opens the file or folder with its default application (GIO).
    virtual bool openFile(const QString& path) = 0;
    // Opens the address with the desktop's default handler for its scheme.
    virtual bool openURL(const QUrl& url) = 0;
    // Shows the file selected in the file manager (its D-Bus ShowItems call),
    // or opens its folder.
    virtual bool selectFile(const QString& path) = 0;
    // The name the desktop shows for the path: an application entry's localized
    // name, else the file's name.
    virtual QString displayNameAtPath(const QString& path) = 0;
};
