#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The folder listings of VEFileManagerAdditions: one call reads each folder once
// with getdents64 into storage kept per depth and reused from folder to folder;
// the entry type of the directory record decides the kinds of an entry. Keeps
// nothing between calls; any thread may call it.
namespace VEFolderListing {

// What a listing gives: every entry, the applications, or the folders.
enum class Flavour { Every, Applications, Folders };

struct Options {
    Flavour flavour = Flavour::Every;
    bool includeFolders = true;
    bool searchSubfolders = false;
    bool searchSystemFolders = true;
    QList<uint32_t>* timestamps = nullptr;
    // Names that are not valid UTF-8 are listed too, their bytes escaped
    // (VEPathBytes), instead of being left out.
    bool keepUndecodableNames = false;
};

// The entries of the folder at the path (an alias of a folder is resolved
// first), as absolute paths in the order the file system returns them, each
// folder's entries following it when subfolders are searched. Empty when the
// folder cannot be read.
QStringList list(const QString& path, const Options& options);

} // namespace VEFolderListing
