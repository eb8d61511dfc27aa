// The images a window offers of itself (_NET_WM_ICON), as the switcher reads
// them from other programs: any list of values gives whole images or none.
#include "platform/VEWindowIcons.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An image's values: its size, then every pixel of the one colour.
std::vector<uint32_t> image(uint32_t width, uint32_t height, uint32_t argb)
{
    // Two leading values give the size, then width × height pixels: image(2, 3, red) gives 2 + 6 =
    // 8 values.
    std::vector<uint32_t> values{width, height};
    // The product is taken in size_t, so a large size does not overflow in the helper itself.
    values.insert(values.end(), size_t(width) * height, argb);
    return values;
}

// Puts several images' values end to end, as one property holds every size a window offers.
std::vector<uint32_t> joined(std::initializer_list<std::vector<uint32_t>> parts)
{
    std::vector<uint32_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// Every case must give only the sizes of whole images. A list that ends partway through an image
// gives the images before it and stops.
TEST(WindowIconsTest, ValuesGiveTheirWholeImagesAndNothingPastTheEnd)
{
    const uint32_t red = 0xffff0000, blue = 0xff0000ff;
    // A whole 16 × 16 image (258 values) followed by a 48 × 48 header with two pixels instead of
    // 2304, so the second image is cut short.
    std::vector<uint32_t> cut = image(16, 16, red);
    cut.insert(cut.end(), {48, 48, blue, blue});
    const struct Case {
        const char* what;
        std::vector<uint32_t> values;
        std::vector<QSize> sizes;
    } cases[] = {
        {"none", {}, {}},
        {"a size alone", {16}, {}},
        {"one", image(2, 3, red), {QSize(2, 3)}},
        {"two", joined({image(16, 16, red), image(48, 48, blue)}), {QSize(16, 16), QSize(48, 48)}},
        {"the second cut short", cut, {QSize(16, 16)}},
        {"a size past the end", {0xffffffffu, 0xffffffffu, red}, {}},
        {"an empty one between", joined({image(0, 5, red), image(4, 4, blue)}), {QSize(4, 4)}},
        {"too large, skipped whole", joined({image(1025, 1, red), image(4, 4, blue)}), {QSize(4, 4)}},
        {"width times height wraps 32 bits", {0x10000, 0x10000, red, red}, {}},
    };
    for (const Case& c : cases) {
        // The count passed is the number of 32-bit values, not bytes.
        const std::vector<QImage> images = VEWindowIcons::imagesFromValues(c.values.data(), c.values.size());
        std::vector<QSize> sizes;
        for (const QImage& i : images)
            sizes.push_back(i.size());
        // The sizes are compared in order, so the images must also keep the order of the values.
        EXPECT_EQ(sizes, c.sizes) << c.what;
    }
    // The pixels are the values, alpha included.
    const std::vector<uint32_t> values = {2, 1, 0x80ff0000, 0xff00ff00};
    const std::vector<QImage> images = VEWindowIcons::imagesFromValues(values.data(), values.size());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].pixel(0, 0), 0x80ff0000u);
    EXPECT_EQ(images[0].pixel(1, 0), 0xff00ff00u);
    // A null pointer gives nothing even with a nonzero count.
    EXPECT_TRUE(VEWindowIcons::imagesFromValues(nullptr, 4).empty());
}

// Ties go to the larger side. 32 is 16 from both 16 and 48, so 48 wins. 20 is 4 from 16 and 28
// from 48, so 16 wins. 96 is 48 from 48 and 32 from 128, so 128 wins.
TEST(WindowIconsTest, TheNearestSizeWinsAndTheLargerOfTwoAsNear)
{
    auto square = [](int side) { return QImage(side, side, QImage::Format_ARGB32); };
    const std::vector<QImage> images{square(16), square(48), square(128)};
    const struct {
        int asked;
        int side;
    } cases[] = {{16, 16}, {20, 16}, {32, 48}, {40, 48}, {64, 48}, {96, 128}, {512, 128}, {1, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(VEWindowIcons::nearestImage(images, c.asked).width(), c.side) << c.asked;
    // With no images there is nothing to choose, and a null image comes back.
    EXPECT_TRUE(VEWindowIcons::nearestImage({}, 16).isNull());
}

// An older client's WM_HINTS icon: a bitmap (black where set), or 32-bit
// pixels, with the mask's set bits opaque; data too short gives nothing.
TEST(WindowIconsTest, PixmapsAndMasksOfOlderClientsBecomeImages)
{
    // A 3 × 2 bitmap, rows padded to 4 bytes: 101 / 010.
    const uint8_t lsb[] = {0b101, 0, 0, 0, 0b010, 0, 0, 0};
    // The same rows as lsb, with each row's bits held from the high end of the byte.
    const uint8_t msb[] = {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0};
    const uint8_t mask[] = {0b011, 0, 0, 0, 0b111, 0, 0, 0};
    // Each case gives the expected ARGB pixels. Where the mask is clear the pixel is 0, fully
    // transparent. Where it is set the pixel is opaque, black or white as the bitmap says.
    const struct Case {
        const char* what;
        const uint8_t* data;
        bool lsbFirst;
        const uint8_t* mask;
        std::vector<uint32_t> pixels; // row by row
    } cases[] = {
        {"bitmap, least significant bit first", lsb, true, nullptr,
         {0xff000000, 0, 0xff000000, 0, 0xff000000, 0}},
        {"bitmap, most significant bit first", msb, false, nullptr,
         {0xff000000, 0, 0xff000000, 0, 0xff000000, 0}},
        {"bitmap with a mask", lsb, true, mask, {0xff000000, 0xffffffff, 0, 0xffffffff, 0xff000000, 0xffffffff}},
    };
    for (const Case& c : cases) {
        // The arguments are the data and its byte count, width 3, height 2, depth 1 and 4 bytes
        // per line, then the byte-order and bit-order flags, then the mask with its byte count and
        // bytes per line. Without a mask both mask numbers are 0.
        const QImage image = VEWindowIcons::imageFromPixmap(c.data, sizeof lsb, 3, 2, 1, 4, true, c.lsbFirst, c.mask,
                                                            c.mask ? sizeof mask : 0, c.mask ? 4 : 0);
        ASSERT_EQ(image.size(), QSize(3, 2)) << c.what;
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                pixels.push_back(image.pixel(x, y));
        EXPECT_EQ(pixels, c.pixels) << c.what;
    }
    // 32-bit pixels in either byte order.
    const uint8_t little[] = {0x30, 0x20, 0x10, 0x00};
    const uint8_t big[] = {0x00, 0x10, 0x20, 0x30};
    // At depth 24 the fourth byte is ignored and alpha comes out opaque. The byte-order flag
    // decides whether the first byte is the lowest (little) or the highest (big).
    EXPECT_EQ(VEWindowIcons::imageFromPixmap(little, 4, 1, 1, 24, 4, true, true).pixel(0, 0), 0xff102030u);
    EXPECT_EQ(VEWindowIcons::imageFromPixmap(big, 4, 1, 1, 24, 4, false, true).pixel(0, 0), 0xff102030u);
    // Too little data, a depth not handled, no size: nothing.
    EXPECT_TRUE(VEWindowIcons::imageFromPixmap(lsb, 4, 3, 2, 1, 4, true, true).isNull());
    EXPECT_TRUE(VEWindowIcons::imageFromPixmap(lsb, sizeof lsb, 3, 2, 8, 4, true, true).isNull());
    EXPECT_TRUE(VEWindowIcons::imageFromPixmap(lsb, sizeof lsb, 0, 2, 1, 4, true, true).isNull());
    // A row of 64 one-bit pixels needs 8 bytes, more than the 4 bytes per line given.
    EXPECT_TRUE(VEWindowIcons::imageFromPixmap(lsb, sizeof lsb, 64, 2, 1, 4, true, true).isNull());
}
