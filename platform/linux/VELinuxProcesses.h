#pragma once

#include "platform/VEFrontProcessService.h"
#include "platform/VEProcessService.h"

// Running applications on an X desktop with an EWMH window manager (see
// VELinuxApplicationTable for what an application is), and the desktop
// operations on GIO and the session bus.
//
// - activation: a hidden application (none of its windows shown, or some
//   iconified by a hide) is shown first; every window is raised
//   (_NET_RESTACK_WINDOW, source: pager), the least recently used first, and
//   the most recently used one is activated (_NET_ACTIVE_WINDOW);
// - hiding: WM_CHANGE_STATE (IconicState) for every window that is not
//   iconified; showing: mapping every iconified window again;
// - visible: while any window of the application is not iconified;
// - the quit request: _NET_CLOSE_WINDOW for each window (the manager sends it
//   WM_DELETE_WINDOW); nothing is ever killed;
// - the file manager: the desktop's default application for folders.
// Without a window manager the same requests go to the windows directly
// (unmap, map, raise and focus, WM_DELETE_WINDOW).
class VELinuxProcesses final : public VEProcessService {
public:
    std::vector<VELaunchedApplication> launchedApplications() override;
    std::optional<VELaunchedApplication> activeApplication() override;
    std::vector<VEApplicationWindow> windowsOfApplication(VEApplicationHandle handle) override;
    // From the table the window system keeps up to date: no round trip.
    size_t windowCountOfApplication(VEApplicationHandle handle) override;
    void setFrontProcess(VEApplicationHandle handle) override;
    void setFrontWindow(VEApplicationHandle handle, quint64 window) override;
    int addChangeObserver(std::function<void()> callback) override;
    void removeChangeObserver(int identifier) override;
    QImage windowIconOfApplication(VEApplicationHandle handle, int pixelSide) override;
    void showHideProcess(VEApplicationHandle handle, bool visible) override;
    bool isProcessVisible(VEApplicationHandle handle) override;
    void sendQuitEvent(VEApplicationHandle handle) override;
    std::optional<QString> fileManagerLocation() override;
    std::vector<QString> fileManagerLocations() override;
    bool fileExistsAtPath(const QString& path) override;
    bool launchApplication(const QString& path) override;
    bool launchApplicationAction(const QString& path, const QString& action) override;
    bool openFile(const QString& path) override;
    bool openURL(const QUrl& url) override;
    bool selectFile(const QString& path) override;
    QString displayNameAtPath(const QString& path) override;

private:
    void _activate(VEApplicationHandle handle, uint32_t preferredWindow);
};

// The front application on the same application table: the owner of the active
// window. With change observers, the table follows the root window's events
// and answers without a round trip until one of them says something changed.
class VELinuxFrontProcess final : public VEFrontProcessService {
public:
    VEApplicationHandle frontProcess() const override;
    int addChangeObserver(std::function<void()> callback) override;
    void removeChangeObserver(int identifier) override;
};
