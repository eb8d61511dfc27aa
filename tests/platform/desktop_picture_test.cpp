/*
 * Checks how desktop picture option names map to placement numbers: "scaled", "zoom" and the empty
 * name all give 0, and each other name gets its own number.
 */
#include "platform/linux/VELinuxDesktopPicture.h"

#include <gtest/gtest.h>

#include <utility>

TEST(DesktopPictureTest, PlacementOfThePictureOptions)
{
    const std::pair<const char*, int> cases[] = {{"zoom", 0},      {"stretched", 1}, {"centered", 2},
                                                 {"wallpaper", 3}, {"scaled", 0},    {"", 0}};
    for (const auto& [options, placement] : cases)
        EXPECT_EQ(VELinuxDesktopPicture::placementForPictureOptions(QString::fromLatin1(options)), placement)
            << options;
}
