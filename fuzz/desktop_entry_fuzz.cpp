// Desktop entry files: any bytes read as a desktop entry, both ways the
// launcher and the process services read them.
#include "services/VEDesktopEntry.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An anonymous in-memory file, reached by its /proc name.
    const int fd = ::memfd_create("entry.desktop", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            std::abort();
        written += static_cast<size_t>(n);
    }
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    const std::optional<VEDesktopEntry> entry = VEDesktopEntry::readAtPath(QString::fromLatin1(name));
    const bool application = VEDesktopEntry::isApplicationAt(AT_FDCWD, name);
    // The quick check and the full read agree.
    if (application != (entry && entry->isApplication()))
        std::abort();
    ::close(fd);
    return 0;
}
