/*
 * Puts the shared process service behind an interface that names applications either by path or by
 * handle and hands them out as dictionaries. Calls by path find the handle by scanning the
 * launched applications, so the first running application with that path is the one used. Calls by
 * handle refuse kVENoApplication, and the window queries also refuse kVEThisProgram. The front
 * application is remembered once asked for and then follows the front-change notification; the
 * file manager's path is searched for once and then cached.
 */
#include "services/VEDesktop.h"

#include "services/VENotificationCenter.h"

#include <QFileInfo>

namespace {

VEProcessService& backend()
{
    return VEProcessService::shared();
}

QString pathOf(const VELaunchedApplication& application)
{
    return application.path;
}

// Text after the last slash, or the whole path when it has none: "/a/b" gives "b", and "b/" gives
// an empty string.
QString lastPathComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

VEDesktop& VEDesktop::sharedDesktop()
{
    // Kept for the life of the program, on purpose never destroyed.
    static VEDesktop* desktop = new VEDesktop;
    return *desktop;
}

VEDesktop::VEDesktop() = default;

VEDesktop::~VEDesktop()
{
    VENotificationCenter::defaultCenter().removeObserver(&mObserver);
}

VEApplicationDictionary VEDesktop::dictionaryForApplication(const VELaunchedApplication& application)
{
    VEApplicationDictionary dictionary;
    // The handle's two words are stored as 64-bit integers, which handleForApplicationDictionary
    // reads back as unsigned 32-bit words; a negative process identifier is left out.
    dictionary[kVEApplicationPathKey] = application.path;
    dictionary[kVEApplicationNameKey] = application.name;
    dictionary[kVEApplicationHandleHighKey] = static_cast<qint64>(application.handle.high);
    dictionary[kVEApplicationHandleLowKey] = static_cast<qint64>(application.handle.low);
    if (application.processIdentifier >= 0)
        dictionary[kVEApplicationProcessIdentifierKey] = application.processIdentifier;
    return dictionary;
}

std::vector<VEApplicationDictionary> VEDesktop::launchedApplications() const
{
    std::vector<VEApplicationDictionary> result;
    for (const auto& application : backend().launchedApplications())
        result.push_back(dictionaryForApplication(application));
    return result;
}

std::optional<VEApplicationDictionary> VEDesktop::activeApplication() const
{
    if (auto application = backend().activeApplication())
        return dictionaryForApplication(*application);
    return std::nullopt;
}

std::optional<VEApplicationDictionary> VEDesktop::currentVisibleApplication()
{
    // Once set, the cached dictionary is returned as it is; only _frontApplicationDidChange
    // replaces it after that.
    if (mCurrentVisibleApplication)
        return mCurrentVisibleApplication;
    // The observer is registered only once, on the first call that finds nothing cached.
    if (!mObservingFrontChanges) {
        mObservingFrontChanges = true;
        VENotificationCenter::defaultCenter().addObserver(
            &mObserver, kVelmoraFrontApplicationDidChangeNotification, nullptr,
            [this](const VENotification&) { _frontApplicationDidChange(); });
    }
    if (auto active = backend().activeApplication()) {
        mCurrentVisibleApplication = dictionaryForApplication(*active);
    } else {
        // With no active application the first launched one stands in; with none at all nothing is
        // cached, and the next call tries again.
        const auto launched = backend().launchedApplications();
        if (!launched.empty())
            mCurrentVisibleApplication = dictionaryForApplication(launched.front());
    }
    return mCurrentVisibleApplication;
}

void VEDesktop::_frontApplicationDidChange()
{
    // When no application is active, the previous front application is kept.
    if (auto active = backend().activeApplication())
        mCurrentVisibleApplication = dictionaryForApplication(*active);
}

QStringList VEDesktop::visibleApplications() const
{
    QStringList paths;
    for (const auto& application : backend().launchedApplications()) {
        if (isVisibleApplicationWithHandle(application.handle))
            paths << pathOf(application);
    }
    return paths;
}

QStringList VEDesktop::hiddenApplications() const
{
    QStringList paths;
    for (const auto& application : backend().launchedApplications()) {
        if (!isVisibleApplicationWithHandle(application.handle))
            paths << pathOf(application);
    }
    return paths;
}

void VEDesktop::setCurrentApplicationFront()
{
    backend().setFrontProcess(kVEThisProgram);
}

void VEDesktop::setFrontApplication(const QString& path)
{
    setFrontApplicationWithHandle(handleForApplication(path));
}

void VEDesktop::setFrontApplicationWithHandle(VEApplicationHandle handle)
{
    if (handle == kVENoApplication)
        return;
    backend().setFrontProcess(handle);
}

void VEDesktop::setFrontWindow(VEApplicationHandle handle, quint64 window)
{
    if (handle == kVENoApplication || handle == kVEThisProgram || window == 0)
        return;
    backend().setFrontWindow(handle, window);
}

std::vector<VEApplicationWindow> VEDesktop::windowsOfApplicationWithHandle(VEApplicationHandle handle) const
{
    if (handle == kVENoApplication || handle == kVEThisProgram)
        return {};
    return backend().windowsOfApplication(handle);
}

size_t VEDesktop::windowCountOfApplicationWithHandle(VEApplicationHandle handle) const
{
    if (handle == kVENoApplication || handle == kVEThisProgram)
        return 0;
    return backend().windowCountOfApplication(handle);
}

int VEDesktop::addApplicationsObserver(std::function<void()> callback)
{
    // An empty callback registers nothing and gives 0, the identifier that
    // removeApplicationsObserver ignores.
    return callback ? backend().addChangeObserver(std::move(callback)) : 0;
}

void VEDesktop::removeApplicationsObserver(int identifier)
{
    if (identifier != 0 && VEProcessService::isInstalled())
        backend().removeChangeObserver(identifier);
}

void VEDesktop::hideApplication(const QString& path)
{
    // Hiding the only visible application would leave nothing shown: the file manager is brought
    // to the front first, and it is never hidden itself in this case.
    if (visibleApplications().size() == 1) {
        const std::optional<QString> fileManager = fileManagerApplicationPath();
        // The file manager stays when it is the only visible application.
        if (fileManager && *fileManager == path)
            return;
        if (fileManager)
            setFrontApplication(*fileManager);
    }
    hideApplicationWithHandle(handleForApplication(path));
}

void VEDesktop::hideApplicationWithHandle(VEApplicationHandle handle)
{
    if (handle == kVENoApplication)
        return;
    backend().showHideProcess(handle, false);
}

void VEDesktop::hideAllApplications()
{
    hideAllApplicationsExcept({});
}

void VEDesktop::hideAllApplicationsExcept(const QStringList& paths)
{
    // Paths are compared exactly, and each application is hidden by its own handle, so two sharing
    // one path are both hidden; an empty list hides every launched application.
    for (const auto& application : backend().launchedApplications()) {
        if (!paths.contains(pathOf(application)))
            hideApplicationWithHandle(application.handle);
    }
}

void VEDesktop::showApplication(const QString& path)
{
    showApplicationWithHandle(handleForApplication(path));
}

void VEDesktop::showApplicationWithHandle(VEApplicationHandle handle)
{
    if (handle == kVENoApplication)
        return;
    backend().showHideProcess(handle, true);
}

void VEDesktop::showAllApplications()
{
    for (const auto& application : backend().launchedApplications()) {
        // Only applications that are not visible get the show call.
        if (!backend().isProcessVisible(application.handle))
            backend().showHideProcess(application.handle, true);
    }
}

bool VEDesktop::isVisibleApplication(const QString& path) const
{
    return isVisibleApplicationWithHandle(handleForApplication(path));
}

bool VEDesktop::isVisibleApplicationWithHandle(VEApplicationHandle handle) const
{
    if (handle == kVENoApplication)
        return false;
    return backend().isProcessVisible(handle);
}

void VEDesktop::quitApplication(const QString& path)
{
    const std::optional<QString> fileManager = fileManagerApplicationPath();
    // The file manager is never quit through this call.
    if (fileManager && *fileManager == path)
        return;
    // Two applications may share a path (programs without a desktop entry):
    // the one in front is the one meant, never another by accident.
    if (const auto active = backend().activeApplication(); active && !path.isEmpty() && active->path == path) {
        quitApplicationWithHandle(active->handle);
        return;
    }
    quitApplicationWithHandle(handleForApplication(path));
}

void VEDesktop::quitApplicationWithHandle(VEApplicationHandle handle)
{
    if (handle == kVENoApplication)
        return;
    backend().sendQuitEvent(handle);
}

VEApplicationHandle VEDesktop::handleForApplication(const QString& path) const
{
    // An application without a known path cannot be named by one.
    if (path.isEmpty())
        return kVENoApplication;
    // The first match wins: applications sharing a path cannot be told apart here, which is why
    // quitApplication checks the front one first.
    for (const auto& application : backend().launchedApplications()) {
        if (application.path == path)
            return application.handle;
    }
    return kVENoApplication;
}

VEApplicationHandle VEDesktop::handleForApplicationDictionary(const VEApplicationDictionary& dictionary)
{
    // A missing entry, or one that is not an unsigned 32-bit number, names no
    // process: the dictionary then addresses nothing.
    auto word = [&](const QString& key) -> std::optional<uint32_t> {
        const auto it = dictionary.find(key);
        if (it == dictionary.end() || !it->second.isInteger())
            return std::nullopt;
        const qint64 value = it->second.toInteger();
        // For example, -1 and 4294967296 are rejected, while 4294967295 is accepted as the largest
        // word.
        if (value < 0 || value > 0xFFFFFFFFLL)
            return std::nullopt;
        return static_cast<uint32_t>(value);
    };
    const auto high = word(kVEApplicationHandleHighKey);
    const auto low = word(kVEApplicationHandleLowKey);
    if (!high || !low)
        return kVENoApplication;
    return VEApplicationHandle{*high, *low};
}

std::optional<QString> VEDesktop::fileManagerApplicationPath()
{
    // Only a found path is cached; a failed search runs again on the next call.
    if (mFileManagerPath)
        return mFileManagerPath;
    // The file manager is the user's default file manager; a running application is
    // it when its path ends in the same desktop entry name.
    const std::optional<QString> location = backend().fileManagerLocation();
    if (!location || location->isEmpty())
        return std::nullopt;
    const QString fileManagerName = lastPathComponent(*location);
    for (const auto& application : backend().launchedApplications()) {
        // Matched by the last path component alone: a location /a/b/fm matches a running
        // application at /c/fm.
        if (lastPathComponent(application.path) == fileManagerName) {
            mFileManagerPath = application.path;
            return mFileManagerPath;
        }
    }
    // When no running application matches, the location itself is used if a file exists there.
    if (backend().fileExistsAtPath(*location)) {
        mFileManagerPath = *location;
        return mFileManagerPath;
    }
    return std::nullopt;
}

bool VEDesktop::launchApplication(const QString& path)
{
    return !path.isEmpty() && backend().launchApplication(path);
}

bool VEDesktop::launchApplicationAction(const QString& path, const QString& action)
{
    return !path.isEmpty() && !action.isEmpty() && backend().launchApplicationAction(path, action);
}

bool VEDesktop::openFile(const QString& path)
{
    return !path.isEmpty() && backend().openFile(path);
}

bool VEDesktop::openURL(const QUrl& url)
{
    // Invalid or empty URLs return false without reaching the service.
    return url.isValid() && !url.isEmpty() && backend().openURL(url);
}

bool VEDesktop::selectFileInFileViewerRootedAtPath(const QString& path, const QString& rootFullPath)
{
    (void)rootFullPath;
    // rootFullPath is ignored: only the file is selected, in whatever viewer the service uses.
    return !path.isEmpty() && backend().selectFile(path);
}

QString VEDesktop::displayNameAtPath(const QString& path) const
{
    // The path is passed on as it is, without the empty-path check the launching calls make.
    return backend().displayNameAtPath(path);
}
