#pragma once

#include "services/VEDomainFile.h"

#include <QString>
#include <functional>
#include <mutex>

// The domains the preferences store (VEUserDefaults) serves from memory, and
// their saving: the application domain and the global domain are read from
// their files once, on first use; a domain is written when it holds changes
// that are not on disk yet. Shared between the store and its deferred write
// (VEDeferredWrite), which may outlive the store; once the store is discarded
// nothing more is written. Any thread: the fields are guarded as noted.
struct VEDomainCache {
    QString folder;
    QString applicationDomain;
    bool applicationDomainValid = true;
    mutable std::mutex mutex; // guards the domains
    std::mutex writeMutex;    // serialises file writes; taken before mutex
    mutable VEDomainRecord application;
    mutable VEDomainRecord global;
    bool discarded = false;
    std::mutex queueMutex;    // guards writeQueued
    bool writeQueued = false; // a deferred write is on its way
    // The failure of the last write was told (guarded by writeMutex): a failing
    // domain is told once, and again only after a write succeeded in between.
    bool failureTold = false;
    // Told about a failed write (path, reason), at most once in a row.
    std::function<void(const QString&, const QString&)> failureHandler;

    QString pathFor(const QString& name) const { return VEDomainFile::pathFor(folder, name); }

    // The domain held in memory under this name, or none. Needs mutex.
    VEDomainRecord* cached(const QString& name) const;
    // The domain, read from its file first when it has not been. Needs mutex.
    VEDomainRecord& loaded(const QString& name, VEDomainRecord& domain) const;
    // Writes a cached domain when (force or) it holds unsaved changes.
    bool save(const QString& name, bool force);
};
