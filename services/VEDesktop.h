#pragma once

#include "platform/VEProcessService.h"
#include "services/VEPropertyList.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

// An application dictionary: the record of one running application. Keys
// "ApplicationPath", "ApplicationName", "ApplicationHandleHigh"
// and "ApplicationHandleLow" (and "ApplicationProcessIdentifier"
// when the process id is known). Never stored; items store paths only.
using VEApplicationDictionary = VEPlistValue::Dictionary;

inline const QString kVEApplicationPathKey = QStringLiteral("ApplicationPath");
inline const QString kVEApplicationNameKey = QStringLiteral("ApplicationName");
inline const QString kVEApplicationHandleHighKey = QStringLiteral("ApplicationHandleHigh");
inline const QString kVEApplicationHandleLowKey = QStringLiteral("ApplicationHandleLow");
inline const QString kVEApplicationProcessIdentifierKey = QStringLiteral("ApplicationProcessIdentifier");

// The desktop's application services:
// questions about the running applications and actions on them, plus the
// desktop operations the items use (launching, opening, revealing).
//
// An application is named by its path (its desktop entry, or its executable);
// a running application by its handle. Every path operation looks
// the path up in a fresh list of launched applications; the first entry with
// exactly that path wins. Everything runs on the main thread and reports
// nothing.
//
// Process-wide state: the current visible application (filled by the first
// currentVisibleApplication call, refreshed on "VelmoraFrontApplicationDidChange")
// and the file manager path (kept once found).
class VEDesktop final {
public:
    // The process-wide desktop, created on first use and never destroyed.
    static VEDesktop& sharedDesktop();

    // A desktop with state of its own (tests); normally use sharedDesktop().
    VEDesktop();
    ~VEDesktop();
    VEDesktop(const VEDesktop&) = delete;
    VEDesktop& operator=(const VEDesktop&) = delete;

    // The platform's records, asked afresh.
    std::vector<VEApplicationDictionary> launchedApplications() const;
    std::optional<VEApplicationDictionary> activeApplication() const;

    std::optional<VEApplicationDictionary> currentVisibleApplication();
    QStringList visibleApplications() const;
    QStringList hiddenApplications() const;

    void setCurrentApplicationFront();
    void setFrontApplication(const QString& path);
    void setFrontApplicationWithHandle(VEApplicationHandle handle);
    // Brings the application to the front with that window on top.
    void setFrontWindow(VEApplicationHandle handle, quint64 window);
    // The application's windows, the most recently used first.
    std::vector<VEApplicationWindow> windowsOfApplicationWithHandle(VEApplicationHandle handle) const;
    // How many windows that would list (no question to the window system).
    size_t windowCountOfApplicationWithHandle(VEApplicationHandle handle) const;
    // The callback runs soon after the running applications or their windows
    // may have changed; 0 when the platform cannot tell.
    int addApplicationsObserver(std::function<void()> callback);
    void removeApplicationsObserver(int identifier);

    void hideApplication(const QString& path);
    void hideApplicationWithHandle(VEApplicationHandle handle);
    void hideAllApplications();
    // An empty list (the nil case) hides every launched application.
    void hideAllApplicationsExcept(const QStringList& paths);

    void showApplication(const QString& path);
    void showApplicationWithHandle(VEApplicationHandle handle);
    void showAllApplications();

    bool isVisibleApplication(const QString& path) const;
    bool isVisibleApplicationWithHandle(VEApplicationHandle handle) const;

    // Quits the application with the path: the front one when it has it.
    void quitApplication(const QString& path);
    void quitApplicationWithHandle(VEApplicationHandle handle);

    VEApplicationHandle handleForApplication(const QString& path) const;
    static VEApplicationHandle handleForApplicationDictionary(const VEApplicationDictionary& dictionary);

    std::optional<QString> fileManagerApplicationPath();

    // Desktop operations for the items.
    bool launchApplication(const QString& path);
    // One of the application's desktop actions (its desktop entry at the path).
    bool launchApplicationAction(const QString& path, const QString& action);
    bool openFile(const QString& path);
    bool openURL(const QUrl& url);
    // Shows the file selected in the file manager (the root is not used: the
    // desktop's file managers take none).
    bool selectFileInFileViewerRootedAtPath(const QString& path, const QString& rootFullPath);
    QString displayNameAtPath(const QString& path) const;

    // Notification handler of "VelmoraFrontApplicationDidChange".
    void _frontApplicationDidChange();

    // The application dictionary of a platform record.
    static VEApplicationDictionary dictionaryForApplication(const VELaunchedApplication& application);

private:
    std::optional<VEApplicationDictionary> mCurrentVisibleApplication;
    std::optional<QString> mFileManagerPath;
    bool mObservingFrontChanges = false;
    // The observer identity on the notification centre.
    QObject mObserver;
};
