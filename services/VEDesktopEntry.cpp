/*
 * Reads freedesktop desktop entry files with a descriptor-relative open and GLib's key-file
 * parser, keeping only the main group's Type, NoDisplay and Hidden keys, plus the localized Name
 * and Icon when asked. readAt and readAtPath read everything. isApplicationAt skips the localized
 * lookups and only asks whether the entry is a visible application. All three go through the read
 * helper, which bounds the file size before anything is parsed.
 */
#include "services/VEDesktopEntry.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Desktop entries are small; a larger file is not one.
constexpr ssize_t kDesktopEntryLimit = 256 * 1024;
constexpr const char* kMainGroup = "Desktop Entry";

// Takes ownership of a GLib string: converts it from UTF-8 and frees it. A null pointer gives a
// null QString, so g_key_file getters can be passed straight in.
QString takeString(gchar* value)
{
    const QString result = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return result;
}


// Reads and parses the file; none when it is not a desktop entry. With
// withNames false the localized keys (the costly part) are left empty.
std::optional<VEDesktopEntry> read(int folderFd, const char* name, bool withNames)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO or device, and the S_ISREG check below then
    // rejects such files anyway.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kDesktopEntryLimit) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than the stat size lets the loop notice a file that grew after fstat. For
    // example, a file at exactly the limit that grew reads limit+1 bytes and is rejected below.
    QByteArray data(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const ssize_t n = ::read(fd, data.data() + filled, static_cast<size_t>(data.size() - filled));
        // An interrupted read is retried; end of file (0) or any other error stops the loop with
        // whatever was read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += n;
    }
    ::close(fd);
    if (filled > kDesktopEntryLimit)
        return std::nullopt; // grew meanwhile beyond any desktop entry
    data.truncate(filled);

    GKeyFile* file = g_key_file_new();
    std::optional<VEDesktopEntry> result;
    if (g_key_file_load_from_data(file, data.constData(), static_cast<gsize>(data.size()), G_KEY_FILE_NONE, nullptr)) {
        gchar* start = g_key_file_get_start_group(file);
        // Only a file whose first group is [Desktop Entry] counts as an entry; one that starts
        // with another group gives none.
        if (start && std::strcmp(start, kMainGroup) == 0) {
            VEDesktopEntry entry;
            entry.type = takeString(g_key_file_get_string(file, kMainGroup, "Type", nullptr));
            // A missing key or a non-boolean value reads as false, and the error is ignored.
            entry.noDisplay = g_key_file_get_boolean(file, kMainGroup, "NoDisplay", nullptr);
            entry.hidden = g_key_file_get_boolean(file, kMainGroup, "Hidden", nullptr);
            if (withNames) {
                entry.name = takeString(g_key_file_get_locale_string(file, kMainGroup, "Name", nullptr, nullptr));
                entry.icon = takeString(g_key_file_get_locale_string(file, kMainGroup, "Icon", nullptr, nullptr));
            }
            result = std::move(entry);
        }
        g_free(start);
    }
    g_key_file_free(file);
    return result;
}

} // namespace

bool VEDesktopEntry::isApplication() const
{
    return type == QLatin1String("Application") && !noDisplay && !hidden;
}

std::optional<VEDesktopEntry> VEDesktopEntry::readAt(int folderFd, const char* name)
{
    return read(folderFd, name, true);
}

bool VEDesktopEntry::isApplicationAt(int folderFd, const char* name)
{
    const std::optional<VEDesktopEntry> entry = read(folderFd, name, false);
    return entry && entry->isApplication();
}

std::optional<VEDesktopEntry> VEDesktopEntry::readAtPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return readAt(AT_FDCWD, QFile::encodeName(path).constData());
}
