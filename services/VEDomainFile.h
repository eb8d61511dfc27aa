#pragma once

#include "services/VEPropertyList.h"

#include <QString>

// A preferences domain held in memory: its values, what its file allows, and
// which of its changes is on disk.
struct VEDomainRecord {
    VEPlistDictionary values;
    bool loaded = false;
    bool exists = false;   // a file was read (or has been written)
    bool writable = true;  // false when a file exists that must not be overwritten
    quint64 generation = 0;      // bumped on every change
    quint64 savedGeneration = 0; // the generation on disk
};

// The files of the preferences store (VEUserDefaults): reading a domain's file,
// replacing it whole, removing it.
//
// One XML property list per domain, <folder>/<domain>.plist, mode 0600, in a
// folder created with mode 0700. A file is replaced atomically: the new contents
// go to a temporary file ".<domain>.plist.<pid>.XXXXXX" in the same folder, which
// is flushed to disk, renamed over the old file, and the folder is flushed. A
// reader therefore always sees a whole old or a whole new file. Temporary files
// left by a process that died while writing are removed by the next write of
// the same domain (those of live processes are left alone).
//
// A domain's file may be a symbolic link (settings kept in a dotfiles
// repository): it is followed, through chains of links and to a target that does
// not exist yet, and the target is replaced atomically in its own folder, so the
// link stays a link. A damaged target is moved aside beside it, and removing a
// domain removes the target and keeps the link.
//
// A save that fails (a full disk, a folder gone or read-only) writes one line to
// standard error naming the file and gives the reason to the caller (who tells
// the user, VEUserDefaults); the file on disk stays as it was.
//
// A file that exists but is not a property-list dictionary, or is over 16 MB
// (not read whole), is never overwritten:
// it is renamed to "<domain>.plist.corrupt-<UTC yyyyMMddThhmmss>", one line is
// written to standard error, and the domain starts empty. A file that cannot be
// read at all (permissions) is left as it is and its domain is not written.
//
// Any thread; callers serialise the writes of one domain.
namespace VEDomainFile {

// The file of the named domain in the folder.
QString pathFor(const QString& folder, const QString& name);
// Reads a domain file into the domain record (values, exists, writable; loaded
// becomes true).
void read(const QString& path, VEDomainRecord& domain);
// Writes the dictionary as the domain's file (or its link's target), atomically.
// A failure is reported on standard error, and its errno goes to *error.
bool write(const QString& folder, const QString& name, const VEPlistDictionary& values, int* error = nullptr);
// Why a write failed, in words for the user: "the disk is full", "the disk is
// read-only", "permission denied", or the system's own words for other errors.
QString describeError(int error);
// Removes the domain's file (its link's target); true when it is gone.
bool remove(const QString& path);

} // namespace VEDomainFile
