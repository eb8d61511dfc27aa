#include "platform/VEWindowIcons.h"

#include <algorithm>
#include <cstdlib>

namespace VEWindowIcons {

std::vector<QImage> imagesFromValues(const uint32_t* values, size_t count)
{
    std::vector<QImage> images;
    if (!values)
        return images;
    size_t at = 0;
    while (count - at >= 2) {
        const uint32_t width = values[at];
        const uint32_t height = values[at + 1];
        at += 2;
        const uint64_t pixels = uint64_t(width) * uint64_t(height);
        if (pixels > count - at)
            break;
        if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
            at += size_t(pixels);
            continue;
        }
        QImage image(int(width), int(height), QImage::Format_ARGB32);
        for (uint32_t y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(int(y)));
            for (uint32_t x = 0; x < width; ++x)
                line[x] = values[at + size_t(y) * width + x];
        }
        at += size_t(pixels);
        images.push_back(std::move(image));
    }
    return images;
}

QImage nearestImage(const std::vector<QImage>& images, int pixelSide)
{
    const QImage* best = nullptr;
    int bestDistance = 0;
    int bestSide = 0;
    for (const QImage& image : images) {
        if (image.isNull())
            continue;
        const int side = std::max(image.width(), image.height());
        const int distance = std::abs(side - pixelSide);
        if (!best || distance < bestDistance || (distance == bestDistance && side > bestSide)) {
            best = &image;
            bestDistance = distance;
            bestSide = side;
        }
    }
    return best ? *best : QImage();
}

} // namespace VEWindowIcons
