/*
 * Turns the raw icon data a window publishes into QImages and picks one of them by size.
 * imagesFromValues walks a flat array of 32-bit words, where each image is a width/height pair
 * followed by its pixels, and nearestImage chooses among the images it returns. imageFromPixmap
 * separately converts an X pixmap, with an optional mask, into ARGB pixels one row at a time. None
 * of the three keeps any state.
 */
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
    // `at` never passes `count`, because each step is checked before it advances, so the
    // subtraction cannot wrap; fewer than two words left cannot hold another header, and the walk
    // ends.
    while (count - at >= 2) {
        const uint32_t width = values[at];
        const uint32_t height = values[at + 1];
        at += 2;
        // Computed in 64 bits so that two large sides cannot overflow before the bound check.
        const uint64_t pixels = uint64_t(width) * uint64_t(height);
        if (pixels > count - at)
            break;
        // A skipped image's pixels are still stepped over so that the next header is found: with
        // values {0, 5, ...}, at moves past 0 pixels straight to the next pair.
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
        // Ties go to the larger side: for pixelSide 24, a 16 image and a 32 image are both 8 away,
        // and the 32 wins.
        if (!best || distance < bestDistance || (distance == bestDistance && side > bestSide)) {
            best = &image;
            bestDistance = distance;
            bestSide = side;
        }
    }
    return best ? *best : QImage();
}

namespace {

bool bitAt(const uint8_t* row, int x, bool lsbFirst)
{
    const uint8_t byte = row[x / 8];
    // With lsbFirst, x = 3 reads bit 3 (mask 0x08); otherwise it reads bit 7 - 3 = 4 (mask 0x10).
    return lsbFirst ? (byte >> (x % 8)) & 1 : (byte >> (7 - x % 8)) & 1;
}

} // namespace

QImage imageFromPixmap(const uint8_t* data, size_t size, int width, int height, int depth, int stride,
                       bool littleEndian, bool lsbFirst, const uint8_t* mask, size_t maskSize, int maskStride)
{
    if (!data || width <= 0 || height <= 0 || width > int(kMaxSide) || height > int(kMaxSide) || stride <= 0)
        return {};
    const bool bitmap = depth == 1;
    if (!bitmap && depth != 24 && depth != 32)
        return {};
    const size_t rowBytes = bitmap ? size_t((width + 7) / 8) : size_t(width) * 4;
    // The last row needs only rowBytes, not a full stride: for height 2, stride 8 and rowBytes 4,
    // 12 bytes are enough.
    if (size_t(stride) < rowBytes || size < size_t(stride) * size_t(height - 1) + rowBytes)
        return {};
    // A mask too small for the image is ignored rather than rejected, and the pixmap then falls
    // back to its own opacity rule.
    const bool masked = mask && maskStride > 0 && size_t(maskStride) >= size_t((width + 7) / 8) &&
                        maskSize >= size_t(maskStride) * size_t(height - 1) + size_t((width + 7) / 8);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + size_t(y) * size_t(stride);
        const uint8_t* maskRow = masked ? mask + size_t(y) * size_t(maskStride) : nullptr;
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = 0;
            bool opaque = true;
            if (bitmap) {
                const bool set = bitAt(row, x, lsbFirst);
                rgb = set ? 0x000000 : 0xffffff;
                opaque = set;
            } else {
                const uint8_t* p = row + size_t(x) * 4;
                // Depths 24 and 32 both take four bytes per pixel. Little-endian reads blue, green
                // and red at bytes 0 to 2; big-endian reads red, green and blue at bytes 1 to 3;
                // the remaining byte is dropped.
                rgb = littleEndian ? (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                   : (uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            }
            // A mask overrides the bitmap's own rule, so a bitmap pixel whose bit is clear but
            // whose mask bit is set comes out opaque white.
            if (maskRow)
                opaque = bitAt(maskRow, x, lsbFirst);
            // Transparent pixels are all zero, not their colour with alpha 0.
            line[x] = opaque ? (0xff000000u | rgb) : 0u;
        }
    }
    return image;
}

} // namespace VEWindowIcons
