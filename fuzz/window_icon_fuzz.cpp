// The icons of other programs' windows (_NET_WM_ICON): any values read as a
// list of images.
#include "platform/VEWindowIcons.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Runs the window icon parsers on fuzzed input and aborts whenever a parsed image breaks a size
// rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes past the last multiple of four are dropped, so 10 bytes give 2 values. The copy also
    // avoids reading unaligned 32-bit values from data.
    std::vector<uint32_t> values(size / 4);
    if (!values.empty())
        std::memcpy(values.data(), data, values.size() * 4);
    const std::vector<QImage> images = VEWindowIcons::imagesFromValues(values.data(), values.size());
    size_t used = 0;
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > int(VEWindowIcons::kMaxSide) || image.height() > int(VEWindowIcons::kMaxSide))
            std::abort();
        // Each image takes two values for its size plus one per pixel, so a 2×3 image uses 8
        // values. The images together may never use more values than were given.
        used += 2 + size_t(image.width()) * size_t(image.height());
    }
    if (used > values.size())
        std::abort();
    (void)VEWindowIcons::nearestImage(images, 32);
    // The same bytes as an older client's WM_HINTS pixmap and mask.
    if (size >= 4) {
        // The first four bytes choose a width and height below 70, a stride below 300, a depth of
        // 1, 24 or 32, and two flags. The rest of the bytes serve as both pixmap and mask data.
        const int width = data[0] % 70, height = data[1] % 70, stride = data[2] % 300;
        const int depth = (data[3] & 3) == 0 ? 1 : ((data[3] & 3) == 1 ? 24 : 32);
        const QImage pixmap = VEWindowIcons::imageFromPixmap(data + 4, size - 4, width, height, depth, stride,
                                                             data[3] & 4, data[3] & 8, data + 4, size - 4, stride);
        // A non-null result must have exactly the size that was asked for.
        if (!pixmap.isNull() && (pixmap.width() != width || pixmap.height() != height))
            std::abort();
    }
    return 0;
}
