// Where a sprite's mask lies in the room for a position, an origin and scales, mirrored ones included.
#include <gtest/gtest.h>

#include "platform/runtime/room_mask.hpp"

namespace {

struct Case {
    const char* name;
    double xscale, yscale;
    pm::RoomRect expected;
};

// Mask [10, 110) x [5, 55) of a sprite whose origin is (50, 25), placed at (300, 200).
const Case cases[] = {
    {"unscaled", 1, 1, {260, 180, 360, 230}},
    {"doubled", 2, 2, {220, 160, 420, 260}},
    {"halved across", 0.5, 1, {280, 180, 330, 230}},
    {"mirrored across", -1, 1, {240, 180, 340, 230}},
    {"mirrored both ways", -1, -2, {240, 140, 340, 240}},
};

TEST(RoomMask, MaskFollowsPositionOriginAndScale) {
    pm::data::Sprite sprite;
    sprite.width = 120, sprite.height = 60;
    sprite.origin_x = 50, sprite.origin_y = 25;
    sprite.mask = {10, 5, 110, 55};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pm::RoomRect mask = pm::mask_in_room(sprite, 300, 200, c.xscale, c.yscale);
        EXPECT_EQ(mask.left, c.expected.left);
        EXPECT_EQ(mask.top, c.expected.top);
        EXPECT_EQ(mask.right, c.expected.right);
        EXPECT_EQ(mask.bottom, c.expected.bottom);
        EXPECT_TRUE(mask.contains(mask.left, mask.top));
        EXPECT_FALSE(mask.contains(mask.right, mask.top));
        EXPECT_FALSE(mask.contains(mask.left, mask.bottom));
        EXPECT_EQ(mask.centre_x(), (c.expected.left + c.expected.right) / 2);
    }
}

}  // namespace
