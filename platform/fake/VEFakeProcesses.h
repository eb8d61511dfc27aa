#pragma once

#include "platform/VEProcessService.h"

#include <QStringList>
#include <map>
#include <set>
#include <utility>
#include <vector>

// A deterministic process table for unit tests: the launched applications in
// platform order, each visible or hidden, the active one, and a record of every
// request made. Activating a process also makes it the fake front process when
// the fake front-process service is installed.
class VEFakeProcesses final : public VEProcessService {
public:
    struct Process {
        VELaunchedApplication application;
        bool visible = true;
        // Its windows, the most recently used first (none: the application
        // says nothing of its windows).
        std::vector<VEApplicationWindow> windows;
        // The images its windows carry of themselves (_NET_WM_ICON).
        std::vector<QImage> windowIcons;
    };

    // Appends a running application with a fresh handle (1, n); returns it.
    VEApplicationHandle addApplication(const QString& path, const QString& name = {}, bool visible = true);
    // Removes the application with that handle (it quit).
    void removeApplication(VEApplicationHandle handle);
    // Makes the process the active application (kVENoApplication: none; also the
    // value for "this program is in front").
    void setActive(VEApplicationHandle handle);
    Process* process(VEApplicationHandle handle);
    // Gives the application windows with these titles (identifiers from 1000
    // on, the first most recently used); `focused` is the index of the one
    // with the focus, or -1.
    void setWindows(VEApplicationHandle handle, const QStringList& titles, int focused = -1);
    // Runs the change observers, as a backend does when applications or
    // windows came or went.
    void notifyChanged();

    std::vector<VELaunchedApplication> launchedApplications() override;
    std::optional<VELaunchedApplication> activeApplication() override;
    std::vector<VEApplicationWindow> windowsOfApplication(VEApplicationHandle handle) override;
    // Counted apart: only windowsOfApplication() counts as a window listing.
    size_t windowCountOfApplication(VEApplicationHandle handle) override;
    void setFrontProcess(VEApplicationHandle handle) override;
    void setFrontWindow(VEApplicationHandle handle, quint64 window) override;
    int addChangeObserver(std::function<void()> callback) override;
    void removeChangeObserver(int identifier) override;
    QImage windowIconOfApplication(VEApplicationHandle handle, int pixelSide) override;
    // The sides asked for by windowIconOfApplication, in order.
    std::vector<int> mWindowIconSides;
    void showHideProcess(VEApplicationHandle handle, bool visible) override;
    bool isProcessVisible(VEApplicationHandle handle) override;
    void sendQuitEvent(VEApplicationHandle handle) override;
    std::optional<QString> fileManagerLocation() override { return mFileManagerLocation; }
    std::vector<QString> fileManagerLocations() override { return mFileManagerLocations; }
    bool fileExistsAtPath(const QString& path) override { return mExistingFiles.count(path) > 0; }
    bool launchApplication(const QString& path) override;
    bool launchApplicationAction(const QString& path, const QString& action) override;
    bool openFile(const QString& path) override;
    bool openURL(const QUrl& url) override;
    bool selectFile(const QString& path) override;
    QString displayNameAtPath(const QString& path) override;

    std::vector<Process> mProcesses;
    VEApplicationHandle mActive = kVENoApplication;
    bool mThisProgramIsFront = false;
    std::optional<QString> mFileManagerLocation;
    std::vector<QString> mFileManagerLocations;
    // Names displayNameAtPath gives for paths of no running application.
    std::map<QString, QString> mDisplayNames;
    std::set<QString> mExistingFiles;
    // Whether launching and opening succeed.
    bool mOpenSucceeds = true;

    // Every request, in order.
    std::vector<VEApplicationHandle> mFrontRequests;
    std::vector<std::pair<VEApplicationHandle, quint64>> mFrontWindowRequests;
    // How many times windowsOfApplication() was asked (a window system would
    // be asked for titles each time).
    int mWindowListings = 0;
    std::map<int, std::function<void()>> mChangeObservers;
    std::vector<std::pair<VEApplicationHandle, bool>> mShowHideRequests;
    std::vector<VEApplicationHandle> mQuitEvents;
    QStringList mLaunched;
    QStringList mLaunchedActions; // "path#action"
    QStringList mOpened;
    std::vector<QUrl> mOpenedURLs;
    QStringList mSelected;
    // How often the platform list was asked for.
    int mListQueries = 0;

private:
    uint32_t mNextLow = 100;
    quint64 mNextWindow = 1000;
    int mNextObserver = 1;
};
