#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>
#include <string_view>
#include <sys/stat.h>

// Names as the file system stores them (bytes, not strings) and what they say
// about an item: the decoding of a name into a path string, its extension and
// kinds (package, application bundle, desktop entry, system folder), the
// folder's ".hidden" list and the timestamp of a status. The folder listings
// and the item queries of VEFileManagerAdditions share them. Stateless; any
// thread may call them.
namespace VEFileSystemNames {

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF) into UTF-16 at `out`, which has room for one unit per byte. Returns
// the number of units written, or -1 when the bytes are not valid UTF-8 and so
// would not come back unchanged from a path string.
qsizetype decodeUtf8(std::string_view bytes, QChar* out);
// A name in the file system's encoding, decoded; false when the bytes would not
// come back unchanged from the decoded string.
bool decodeName(std::string_view bytes, QString* out);

// The part of the name after its last "."; empty when there is no dot but a
// leading one.
std::string_view nameExtension(std::string_view name);
bool isPackageExtension(std::string_view extension);
bool isPackageName(std::string_view name);
bool isApplicationPackageName(std::string_view name);
bool isDesktopEntryName(std::string_view name);
// Whether the name is one of the folders that the listings leave alone unless
// asked to search system folders (compared exactly).
bool isSystemFolderName(std::string_view name);
// The last component of a path, trailing separators ignored (empty for "/").
std::string_view lastComponent(std::string_view path);

// The ".hidden" file of a folder is read up to this many bytes.
inline constexpr qsizetype kHiddenFileLimit = 1024 * 1024;
// Reads a whole small file (at most limit bytes) from an open descriptor, which
// it closes; empty for a descriptor < 0.
QByteArray readAndClose(int fd, qsizetype limit);
// The names listed in a folder's ".hidden" file, one a line.
QSet<QByteArray> parseHiddenNames(const QByteArray& data);
// Whether the item at an absolute path is listed in its folder's ".hidden" file.
bool isListedAsHidden(const QByteArray& path);

// The content-modification time of a status in whole seconds since 1 January
// 1904 UTC, cut to 32 bits.
uint32_t timestampFromStat(const struct stat& st);

} // namespace VEFileSystemNames
