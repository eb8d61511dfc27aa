// The icons of other programs' windows (_NET_WM_ICON): any values read as a
// list of images.
#include "platform/VEWindowIcons.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> values(size / 4);
    if (!values.empty())
        std::memcpy(values.data(), data, values.size() * 4);
    const std::vector<QImage> images = VEWindowIcons::imagesFromValues(values.data(), values.size());
    size_t used = 0;
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > int(VEWindowIcons::kMaxSide) || image.height() > int(VEWindowIcons::kMaxSide))
            std::abort();
        used += 2 + size_t(image.width()) * size_t(image.height());
    }
    if (used > values.size())
        std::abort();
    (void)VEWindowIcons::nearestImage(images, 32);
    return 0;
}
