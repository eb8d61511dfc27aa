/*
 * Finds the two cached domains by name and writes one of them to disk under two locks. The domain
 * lock is held only for taking the snapshot and for the bookkeeping afterwards.
 */
#include "services/VEDomainCache.h"

#include "services/VEUserDefaults.h"

#include <algorithm>

VEDomainRecord* VEDomainCache::cached(const QString& name) const
{
    if (name == applicationDomain)
        return applicationDomainValid ? &application : nullptr;
    if (name == VEUserDefaults::kGlobalDomain)
        return &global;
    return nullptr;
}

VEDomainRecord& VEDomainCache::loaded(const QString& name, VEDomainRecord& domain) const
{
    if (!domain.loaded)
        VEDomainFile::read(pathFor(name), domain);
    return domain;
}

bool VEDomainCache::save(const QString& name, bool force)
{
    // writeMutex stays held across the file write, so saves never overlap. mutex is released
    // before that slow write, so other users of the domains are not blocked.
    std::lock_guard writeLock(writeMutex);
    VEPlistDictionary snapshot;
    quint64 generation = 0;
    {
        std::lock_guard lock(mutex);
        VEDomainRecord* domain = cached(name);
        if (!domain || discarded)
            return false;
        loaded(name, *domain);
        if (!domain->writable)
            return false;
        // When nothing has changed since the last save, the save counts as a success without
        // writing.
        if (!force && domain->generation == domain->savedGeneration)
            return true;
        snapshot = domain->values;
        generation = domain->generation;
    }
    int error = 0;
    const bool ok = VEDomainFile::write(folder, name, snapshot, &error);
    if (ok) {
        failureTold = false;
        std::lock_guard lock(mutex);
        if (VEDomainRecord* domain = cached(name)) {
            // Changes made during the write keep the domain dirty. If the snapshot was generation
            // 5 and a set raised it to 6 meanwhile, savedGeneration becomes 5 and the next save
            // writes again.
            domain->savedGeneration = std::max(domain->savedGeneration, generation);
            domain->exists = true;
        }
    } else if (!failureTold) {
        // Later changes try again; the user hears of it once.
        failureTold = true;
        if (failureHandler)
            failureHandler(pathFor(name), VEDomainFile::describeError(error));
    }
    return ok;
}
