#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The desktop's record of recently used items: the freedesktop bookmark file
// "recently-used.xbel" in $XDG_DATA_HOME, read with GLib's bookmark-file reader.
//
//   docs  the local files (file:// URIs) of its bookmarks, most recently
//         modified or visited first
//   apps  the desktop entries of the applications registered on those
//         bookmarks, most recently registered first, each once
//
// Bookmarks of other schemes, names that are not UTF-8 and applications without
// a desktop entry are left out. Reading a file that is missing, too large or
// not a bookmark file gives none.
struct VERecentItemLists {
    QStringList apps;
    QStringList docs;
};

namespace VERecentItems {

// $XDG_DATA_HOME/recently-used.xbel (~/.local/share when unset).
QString recentItemsPath();

// Maps a registered application (its name and command line) to the path of its
// desktop entry; empty when there is none.
using ApplicationResolver = std::function<QString(const QString& name, const QString& exec)>;
// The desktop's own: the entry whose id is NAME.desktop (also in lower case),
// else the entry whose executable is the command's program.
QString resolveApplication(const QString& name, const QString& exec);

// At most `limit` entries in each list.
std::optional<VERecentItemLists> readRecentItemsFromData(const QByteArray& data, int limit,
                                                         const ApplicationResolver& resolver = resolveApplication);
std::optional<VERecentItemLists> readRecentItemsAtPath(const QString& path, int limit,
                                                       const ApplicationResolver& resolver = resolveApplication);

// Larger files are not read (a bookmark file of many thousand entries is far smaller).
inline constexpr qint64 kMaximumFileSize = 32 * 1024 * 1024;

} // namespace VERecentItems
