/*
 * Inspects names as raw file-system bytes rather than strings. It decodes them as strict UTF-8 so
 * that a path string always encodes back to the same bytes, and it classifies them by extension or
 * exact system-folder name. It also reads and parses a folder's ".hidden" list afresh on each
 * query, and converts stat times to 1904-based 32-bit timestamps. Nothing is cached, so each call
 * repeats its reads.
 */
#include "services/VEFileSystemNames.h"

#include "services/VEFileManagerAdditions.h"

#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace VEFileSystemNames {
namespace {

// Names of folders that the listings leave alone unless asked to search system
// folders. Compared exactly with an entry's last path component.
constexpr std::string_view kSystemFolderNames[] = {
    "Network", "System", "usr", "etc", "System Folder", "Library", "Previous Systems", "tmp", "cvs", "var",
};

} // namespace

bool isSystemFolderName(std::string_view name)
{
    // A linear, case-sensitive comparison with the fixed list.
    for (std::string_view system : kSystemFolderNames) {
        if (name == system)
            return true;
    }
    return false;
}

qsizetype decodeUtf8(std::string_view bytes, QChar* out)
{
    // Unsigned bytes, so that bytes of 0x80 and above compare as large values in the masks below.
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    qsizetype written = 0;
    for (size_t i = 0; i < n;) {
        const unsigned lead = s[i];
        if (lead < 0x80) {
            out[written++] = QChar(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        unsigned codePoint = 0;
        size_t length = 0;
        unsigned smallest = 0;
        // The lead byte gives the sequence length and the smallest code point it may carry. C0 80
        // decodes to 0, below 0x80, and is rejected as overlong.
        if ((lead & 0xE0) == 0xC0) {
            codePoint = lead & 0x1F;
            length = 2;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            codePoint = lead & 0x0F;
            length = 3;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            codePoint = lead & 0x07;
            length = 4;
            smallest = 0x10000;
        } else {
            // A continuation byte (80–BF) or an F8–FF byte cannot start a sequence.
            return -1;
        }
        // A sequence cut short by the end of the name is rejected.
        if (i + length > n)
            return -1;
        for (size_t k = 1; k < length; ++k) {
            const unsigned continuation = s[i + k];
            if ((continuation & 0xC0) != 0x80)
                return -1;
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return -1;
        // A code point above the BMP becomes a surrogate pair. For U+1F600, 0xF600 >> 10 = 0x3D
        // gives D83D and 0xF600 & 0x3FF = 0x200 gives DE00. Two units from four bytes keep the
        // output within one unit per byte.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out[written++] = QChar(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out[written++] = QChar(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            out[written++] = QChar(static_cast<char16_t>(codePoint));
        }
        i += length;
    }
    return written;
}

bool decodeName(std::string_view bytes, QString* out)
{
    // The byte count bounds the number of UTF-16 units, so the uninitialised buffer is large
    // enough. It is truncated afterwards, and *out is left untouched on failure.
    QString decoded(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    const qsizetype length = decodeUtf8(bytes, decoded.data());
    if (length < 0)
        return false;
    decoded.truncate(length);
    *out = std::move(decoded);
    return true;
}

std::string_view nameExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    // "a.b.c" gives "c"; a name whose only dot is its first character has no extension.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

bool isPackageExtension(std::string_view extension)
{
    for (std::string_view package : kVEPackageExtensions) {
        if (extension == package)
            return true;
    }
    return false;
}

bool isPackageName(std::string_view name)
{
    return isPackageExtension(nameExtension(name));
}

bool isApplicationPackageName(std::string_view name)
{
    return nameExtension(name) == kVEApplicationExtension;
}

bool isDesktopEntryName(std::string_view name)
{
    return nameExtension(name) == "desktop";
}

std::string_view lastComponent(std::string_view path)
{
    // "a/b//" gives "b"; "/" stays one byte and, with its slash at 0, yields the empty view.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

QByteArray readAndClose(int fd, qsizetype limit)
{
    QByteArray data;
    if (fd < 0)
        return data;
    char buffer[8192];
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Reads interrupted by a signal are retried; end of file or any other error ends reading
        // with what was read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return data;
}

QSet<QByteArray> parseHiddenNames(const QByteArray& data)
{
    QSet<QByteArray> names;
    // Lines split on LF, and a trailing CR is dropped; names are kept byte for byte, spaces
    // included.
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            names.insert(line);
    }
    return names;
}

bool isListedAsHidden(const QByteArray& path)
{
    const std::string_view view(path.constData(), static_cast<size_t>(path.size()));
    const std::string_view name = lastComponent(view);
    if (name.empty() || name == "/")
        return false;
    // Searching back from the name's offset finds the slash before it, even with trailing slashes:
    // "/a/b/" gives folder "/a", and "/b" gives folder "/".
    const size_t slash = view.rfind('/', static_cast<size_t>(name.data() - view.data()));
    const QByteArray folder = slash == 0 ? QByteArray("/") : QByteArray(view.data(), static_cast<qsizetype>(slash));
    // O_NONBLOCK keeps a FIFO named ".hidden" from blocking the open. A folder without the file
    // hides nothing.
    const int fd = ::open((folder + "/.hidden").constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const QSet<QByteArray> names = parseHiddenNames(readAndClose(fd, kHiddenFileLimit));
    return names.contains(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

uint32_t timestampFromStat(const struct stat& st)
{
    // The offset is added in 64 bits, then cut modulo 2^32: mtime 0 gives 2082844800, and an mtime
    // of 2212122496 or more wraps around.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(st.st_mtime) + kVESecondsFrom1904To1970));
}

} // namespace VEFileSystemNames
