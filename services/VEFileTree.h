#pragma once

#include <QString>

// Copying and removing whole file trees (bundles) without ever following a
// symbolic link: links are copied as links and removed themselves, never their
// targets. The updater and the plugin installer share these.
namespace VEFileTree {

enum class Copy {
    AsIs,              // permission bits as in the source
    WithoutSharedWrite // no group or other write bits, no set-id bits
};

// Copies a folder tree: folders, regular files with their permission bits
// (see mode), and links as links; sockets, devices and pipes are left out.
// The copy is this user's. False (leaving whatever was copied) on any failure;
// errno then tells why (ENOSPC for a full disk).
bool copyTree(const QString& from, const QString& to, Copy mode = Copy::AsIs);

// Removes a file, a link (not its target) or a whole folder tree, without
// following links and without entering another file system; true when
// nothing is left at the path.
bool removeTree(const QString& path);

// The bytes the regular files of a tree hold (links not followed), or -1 when
// a file or folder in it cannot be read.
qint64 treeSize(const QString& path);

} // namespace VEFileTree
