/*
 * Keeps a fake process table for tests. Applications added by the test hold their windows, icons
 * and visibility, and calls that bring one to the front make it visible and active; setActive
 * mirrors the active handle into the installed fake front-process service. Every request,
 * including one for an unknown handle, is appended to a log field so the test can check what was
 * asked, and launch or open calls answer mOpenSucceeds. Change observers are told only when the
 * test calls notifyChanged.
 */
#include "platform/fake/VEFakeProcesses.h"

#include "platform/VEWindowIcons.h"

#include "platform/fake/VEFakePlatform.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Keeps the fake front process in step with the fake process table.
void updateFrontProcess(VEApplicationHandle handle)
{
    // Does nothing when no front-process service is installed, or when the installed one is not
    // the fake.
    if (!VEFrontProcessService::isInstalled())
        return;
    if (auto* front = dynamic_cast<VEFakeFrontProcess*>(&VEFrontProcessService::shared()))
        front->mFrontProcess = handle;
}

} // namespace

VEApplicationHandle VEFakeProcesses::addApplication(const QString& path, const QString& name, bool visible)
{
    // High word 1 keeps these handles apart from kVENoApplication and kVEThisProgram, whose high
    // word is 0.
    const VEApplicationHandle handle{1, mNextLow++};
    Process process;
    process.application.path = path;
    // Without a name, "/apps/foo.bar.desktop" gives "foo.bar".
    process.application.name = name.isEmpty() ? QFileInfo(path).completeBaseName() : name;
    process.application.handle = handle;
    // A low word of 3 gives process id 1003.
    process.application.processIdentifier = static_cast<qint64>(handle.low) + 1000;
    process.visible = visible;
    mProcesses.push_back(process);
    return handle;
}

void VEFakeProcesses::removeApplication(VEApplicationHandle handle)
{
    mProcesses.erase(std::remove_if(mProcesses.begin(), mProcesses.end(),
                                    [&](const Process& p) { return p.application.handle == handle; }),
                     mProcesses.end());
    // Removing the active application leaves no application active, and no front process either.
    if (mActive == handle)
        setActive(kVENoApplication);
}

void VEFakeProcesses::setActive(VEApplicationHandle handle)
{
    mActive = handle;
    // Only kVEThisProgram sets the flag, and it need not be in the table.
    mThisProgramIsFront = handle == kVEThisProgram;
    updateFrontProcess(handle);
}

VEFakeProcesses::Process* VEFakeProcesses::process(VEApplicationHandle handle)
{
    for (auto& p : mProcesses) {
        if (p.application.handle == handle)
            return &p;
    }
    return nullptr;
}

void VEFakeProcesses::setWindows(VEApplicationHandle handle, const QStringList& titles, int focused)
{
    Process* p = process(handle);
    if (!p)
        return;
    p->windows.clear();
    for (int i = 0; i < titles.size(); ++i)
        p->windows.push_back({mNextWindow++, titles.at(i), i == focused, false});
}

void VEFakeProcesses::notifyChanged()
{
    const auto observers = mChangeObservers;
    for (const auto& [identifier, callback] : observers)
        callback();
}

int VEFakeProcesses::addChangeObserver(std::function<void()> callback)
{
    const int identifier = mNextObserver++;
    mChangeObservers.emplace(identifier, std::move(callback));
    return identifier;
}

QImage VEFakeProcesses::windowIconOfApplication(VEApplicationHandle handle, int pixelSide)
{
    // Logged even for unknown handles, which get a null image.
    mWindowIconSides.push_back(pixelSide);
    const Process* found = process(handle);
    return found ? VEWindowIcons::nearestImage(found->windowIcons, pixelSide) : QImage();
}

void VEFakeProcesses::removeChangeObserver(int identifier)
{
    mChangeObservers.erase(identifier);
}

std::vector<VEApplicationWindow> VEFakeProcesses::windowsOfApplication(VEApplicationHandle handle)
{
    // Counted on each call; windowCountOfApplication below does not count.
    ++mWindowListings;
    const Process* p = process(handle);
    return p ? p->windows : std::vector<VEApplicationWindow>{};
}

size_t VEFakeProcesses::windowCountOfApplication(VEApplicationHandle handle)
{
    const Process* p = process(handle);
    return p ? p->windows.size() : 0;
}

void VEFakeProcesses::setFrontWindow(VEApplicationHandle handle, quint64 window)
{
    Process* p = process(handle);
    if (!p)
        return;
    const auto it = std::find_if(p->windows.begin(), p->windows.end(),
                                 [&](const VEApplicationWindow& w) { return w.identifier == window; });
    if (it == p->windows.end())
        return;
    // An unknown window or application is not logged and changes nothing.
    mFrontWindowRequests.emplace_back(handle, window);
    // Moves the chosen window to the front and keeps the others in order: [a, b, c] with c chosen
    // gives [c, a, b]. Focused flags are left as they were.
    std::rotate(p->windows.begin(), it, it + 1);
    p->visible = true;
    setActive(handle);
}

std::vector<VELaunchedApplication> VEFakeProcesses::launchedApplications()
{
    ++mListQueries;
    std::vector<VELaunchedApplication> result;
    for (const auto& p : mProcesses)
        result.push_back(p.application);
    return result;
}

std::optional<VELaunchedApplication> VEFakeProcesses::activeApplication()
{
    // kVEThisProgram is not in the table unless a test added it, so while it is active this
    // answers nullopt.
    if (Process* p = process(mActive))
        return p->application;
    return std::nullopt;
}

void VEFakeProcesses::setFrontProcess(VEApplicationHandle handle)
{
    mFrontRequests.push_back(handle);
    // This program is activated without a table entry; any other handle must be in the table,
    // otherwise only the request is logged.
    if (handle == kVEThisProgram) {
        setActive(handle);
        return;
    }
    if (Process* p = process(handle)) {
        p->visible = true;
        setActive(handle);
    }
}

void VEFakeProcesses::showHideProcess(VEApplicationHandle handle, bool visible)
{
    // Logged before the lookup, so requests for unknown handles are recorded too.
    mShowHideRequests.emplace_back(handle, visible);
    if (Process* p = process(handle))
        p->visible = visible;
}

bool VEFakeProcesses::isProcessVisible(VEApplicationHandle handle)
{
    const Process* p = process(handle);
    return p && p->visible;
}

void VEFakeProcesses::sendQuitEvent(VEApplicationHandle handle)
{
    // Only logged; the application stays in the table.
    mQuitEvents.push_back(handle);
}

bool VEFakeProcesses::launchApplication(const QString& path)
{
    mLaunched << path;
    return mOpenSucceeds;
}

bool VEFakeProcesses::launchApplicationAction(const QString& path, const QString& action)
{
    // Recorded as one string: the path, '#', then the action.
    mLaunchedActions << path + QLatin1Char('#') + action;
    return mOpenSucceeds;
}

bool VEFakeProcesses::openFile(const QString& path)
{
    mOpened << path;
    return mOpenSucceeds;
}

bool VEFakeProcesses::openURL(const QUrl& url)
{
    mOpenedURLs.push_back(url);
    return mOpenSucceeds;
}

bool VEFakeProcesses::selectFile(const QString& path)
{
    mSelected << path;
    return mOpenSucceeds;
}

QString VEFakeProcesses::displayNameAtPath(const QString& path)
{
    for (const auto& p : mProcesses) {
        if (p.application.path == path)
            return p.application.name;
    }
    // A running application's name takes precedence over mDisplayNames.
    if (const auto named = mDisplayNames.find(path); named != mDisplayNames.end())
        return named->second;
    // The full file name, with its extension: "/apps/x.desktop" gives "x.desktop", unlike
    // addApplication's default name.
    return QFileInfo(path).fileName();
}
