#include "services/VEUserDefaults.h"

#include "services/VEDeferredWrite.h"
#include "services/VEDomainCache.h"
#include "services/VEDomainFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <mutex>

// How the store keeps its domains
// -------------------------------
// The files, and what happens to damaged ones, are VEDomainFile's (see its
// header). The application domain and the global domain are read once, on
// first use, and then served from memory (VEDomainCache); other programs'
// domains are read from disk on every request and written at once when
// replaced. Changes to the application domain are visible at once, are written
// by synchronize before it returns, and are also written on their own about
// half a second after the last change (VEDeferredWrite: on the main thread's
// event loop, when the process has one), and when the store goes away, so that
// a crash loses little.

namespace {

// Longer names could not take the temporary and "corrupt" suffixes within the
// file-name limit.
constexpr qsizetype kMaxDomainNameLength = 200;

std::mutex gStandardMutex;
std::unique_ptr<VEUserDefaults> gStandard;

std::mutex gFailureHandlerMutex;
VEUserDefaults::SaveFailureHandler gFailureHandler;

// Tells the save-failure handler, on the main thread.
void tellSaveFailure(const QString& path, const QString& reason)
{
    VEUserDefaults::SaveFailureHandler handler;
    {
        std::lock_guard lock(gFailureHandlerMutex);
        handler = gFailureHandler;
    }
    if (!handler)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        handler(path, reason);
        return;
    }
    QMetaObject::invokeMethod(app, [handler, path, reason] { handler(path, reason); }, Qt::QueuedConnection);
}

} // namespace

struct VEUserDefaults::Private {
    // The state shared with the deferred write, which may outlive the store.
    std::shared_ptr<VEDomainCache> core = std::make_shared<VEDomainCache>();
    VEDeferredWrite deferredWrite{core};
};

VEUserDefaults& VEUserDefaults::standardUserDefaults()
{
    std::lock_guard lock(gStandardMutex);
    if (!gStandard)
        gStandard = std::make_unique<VEUserDefaults>(defaultFolder());
    return *gStandard;
}

void VEUserDefaults::resetStandardUserDefaults(const QString& folder)
{
    std::lock_guard lock(gStandardMutex);
    if (gStandard) {
        std::lock_guard coreLock(gStandard->d->core->mutex);
        gStandard->d->core->discarded = true;
    }
    gStandard = std::make_unique<VEUserDefaults>(folder.isEmpty() ? defaultFolder() : folder);
}

QString VEUserDefaults::defaultFolder()
{
    // XDG: a relative $XDG_CONFIG_HOME is to be ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/Velmora"));
}

bool VEUserDefaults::isValidDomainName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxDomainNameLength || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

VEUserDefaults::VEUserDefaults(const QString& folder, const QString& domain) : d(std::make_unique<Private>())
{
    d->core->folder = QDir::cleanPath(QDir(folder).absolutePath());
    d->core->applicationDomain = domain;
    d->core->applicationDomainValid = isValidDomainName(domain);
    d->core->failureHandler = tellSaveFailure;
}

void VEUserDefaults::setSaveFailureHandler(SaveFailureHandler handler)
{
    std::lock_guard lock(gFailureHandlerMutex);
    gFailureHandler = std::move(handler);
}

VEUserDefaults::~VEUserDefaults()
{
    d->deferredWrite.cancel();
    d->core->save(d->core->applicationDomain, false);
}

VEPlistValue VEUserDefaults::objectForKey(const QString& key) const
{
    const VEDomainCache& core = *d->core;
    std::lock_guard lock(core.mutex);
    if (VEDomainRecord* app = core.cached(core.applicationDomain)) {
        const VEDomainRecord& domain = core.loaded(core.applicationDomain, *app);
        const auto it = domain.values.find(key);
        if (it != domain.values.end())
            return it->second;
    }
    const VEDomainRecord& global = core.loaded(kGlobalDomain, core.global);
    const auto it = global.values.find(key);
    return it == global.values.end() ? VEPlistValue() : it->second;
}

std::optional<QString> VEUserDefaults::stringForKey(const QString& key) const
{
    const VEPlistValue value = objectForKey(key);
    if (const QString* s = value.stringValue())
        return *s;
    return std::nullopt;
}

bool VEUserDefaults::boolForKey(const QString& key) const
{
    return objectForKey(key).toBool(false);
}

qint64 VEUserDefaults::integerForKey(const QString& key) const
{
    const VEPlistValue value = objectForKey(key);
    if (value.isInteger())
        return value.toInteger();
    if (value.isReal()) {
        // Truncated; out-of-range and NaN values read as missing.
        const double r = value.toReal();
        if (r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)
            return static_cast<qint64>(r);
    }
    return 0;
}

double VEUserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toReal(0);
}

std::optional<VEPlistArray> VEUserDefaults::arrayForKey(const QString& key) const
{
    const VEPlistValue value = objectForKey(key);
    if (const VEPlistArray* a = value.arrayValue())
        return *a;
    return std::nullopt;
}

std::optional<VEPlistDictionary> VEUserDefaults::dictionaryForKey(const QString& key) const
{
    const VEPlistValue value = objectForKey(key);
    if (const VEPlistDictionary* dict = value.dictionaryValue())
        return *dict;
    return std::nullopt;
}

void VEUserDefaults::setObjectForKey(const VEPlistValue& value, const QString& key)
{
    VEDomainCache& core = *d->core;
    {
        std::lock_guard lock(core.mutex);
        VEDomainRecord* app = core.cached(core.applicationDomain);
        if (!app)
            return;
        VEDomainRecord& domain = core.loaded(core.applicationDomain, *app);
        if (value.isNone()) {
            if (domain.values.erase(key) == 0)
                return;
        } else {
            const auto it = domain.values.find(key);
            if (it != domain.values.end() && it->second == value)
                return;
            domain.values.insert_or_assign(key, value);
        }
        ++domain.generation;
    }
    d->deferredWrite.schedule();
}

void VEUserDefaults::setBoolForKey(bool value, const QString& key)
{
    setObjectForKey(VEPlistValue(value), key);
}

void VEUserDefaults::setIntegerForKey(qint64 value, const QString& key)
{
    setObjectForKey(VEPlistValue(value), key);
}

void VEUserDefaults::removeObjectForKey(const QString& key)
{
    setObjectForKey(VEPlistValue(), key);
}

bool VEUserDefaults::synchronize()
{
    return d->core->save(d->core->applicationDomain, true);
}

bool VEUserDefaults::saveChanges()
{
    return d->core->save(d->core->applicationDomain, false);
}

std::optional<VEPlistDictionary> VEUserDefaults::persistentDomainForName(const QString& name) const
{
    if (!isValidDomainName(name))
        return std::nullopt;
    const VEDomainCache& core = *d->core;
    {
        std::lock_guard lock(core.mutex);
        if (VEDomainRecord* cached = core.cached(name)) {
            const VEDomainRecord& domain = core.loaded(name, *cached);
            if (domain.values.empty() && !domain.exists)
                return std::nullopt;
            return domain.values;
        }
    }
    // Another program's domain: read it as it is on disk now.
    VEDomainRecord domain;
    VEDomainFile::read(core.pathFor(name), domain);
    if (!domain.exists || !domain.writable)
        return std::nullopt;
    return domain.values;
}

void VEUserDefaults::removePersistentDomainForName(const QString& name)
{
    if (!isValidDomainName(name))
        return;
    VEDomainCache& core = *d->core;
    std::lock_guard writeLock(core.writeMutex);
    {
        std::lock_guard lock(core.mutex);
        if (core.discarded)
            return;
        if (VEDomainRecord* cached = core.cached(name)) {
            core.loaded(name, *cached);
            if (!cached->writable)
                return;
            cached->values.clear();
            ++cached->generation;
            cached->savedGeneration = cached->generation;
            cached->exists = false;
        }
    }
    VEDomainFile::remove(core.pathFor(name));
}

void VEUserDefaults::setPersistentDomainForName(const VEPlistDictionary& domain, const QString& name)
{
    if (!isValidDomainName(name))
        return;
    VEDomainCache& core = *d->core;
    std::unique_lock writeLock(core.writeMutex);
    bool isCached = false;
    {
        std::lock_guard lock(core.mutex);
        if (core.discarded)
            return;
        if (VEDomainRecord* cached = core.cached(name)) {
            isCached = true;
            core.loaded(name, *cached);
            cached->values = domain;
            ++cached->generation;
        }
    }
    if (isCached) {
        writeLock.unlock();
        core.save(name, true);
        return;
    }
    // Load first so that a damaged file is moved aside rather than replaced.
    VEDomainRecord existing;
    VEDomainFile::read(core.pathFor(name), existing);
    if (existing.writable)
        VEDomainFile::write(core.folder, name, domain);
}

QString VEUserDefaults::pathForDomain(const QString& name) const
{
    if (!isValidDomainName(name))
        return {};
    return d->core->pathFor(name);
}
