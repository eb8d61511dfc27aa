#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

// The icons a window offers of itself (_NET_WM_ICON): a list of images, each
// its width, its height and then width × height pixels as 32-bit ARGB values,
// row by row. Pure functions, any thread.
namespace VEWindowIcons {

// The largest side an image may have; larger ones are skipped.
inline constexpr uint32_t kMaxSide = 1024;

// The images in the values, in their order. An image whose side is 0 or above
// kMaxSide is skipped; a size that runs past the end of the values ends the
// list (the images before it stay).
std::vector<QImage> imagesFromValues(const uint32_t* values, size_t count);

// The image whose larger side is nearest to `pixelSide`; of two as near, the
// larger one (scaling down looks better than scaling up). A null image for an
// empty list.
QImage nearestImage(const std::vector<QImage>& images, int pixelSide);

// The icon an older client gives in its WM_HINTS: a pixmap and an optional
// mask, read as X images (ZPixmap). `depth` 1 is a bitmap drawn in black
// where its bits are set; 24 or 32 are 32-bit pixels (0xRRGGBB in the
// server's byte order). The mask's set bits are the opaque ones; without a
// mask a bitmap's clear bits are clear and deeper pixmaps are opaque. Rows are
// `stride` (and `maskStride`) bytes apart; bits run least significant first
// when `lsbFirst`. A null image for sizes the data cannot hold, a depth not
// handled, or a side above kMaxSide.
QImage imageFromPixmap(const uint8_t* data, size_t size, int width, int height, int depth, int stride,
                       bool littleEndian, bool lsbFirst, const uint8_t* mask = nullptr, size_t maskSize = 0,
                       int maskStride = 0);

} // namespace VEWindowIcons
