/*
 * Both letterbox functions are checked against a 1024 x 768 design: fit_letterbox places the
 * largest centred picture in a window, and window_to_port takes a window point back to design
 * coordinates. The second test feeds boxes from the first function into the second, so an error in
 * the fit shows in both.
 */
#include "platform/render/letterbox.hpp"

#include <gtest/gtest.h>

namespace pm {
namespace {

TEST(Letterbox, FitsTheDesignSizeWithBars) {
    // The smaller ratio sets the scale: 800 x 300 gives 300 / 768 = 0.390625, so the picture is
    // 400 wide and (800 - 400) / 2 = 200 is left on each side. A 0 x 0 window is taken as one
    // pixel wide, which keeps the box from having no size to divide by.
    const struct {
        const char* name;
        int window_width, window_height;
        Letterbox expected;
    } cases[] = {
        {"exact fit", 1024, 768, {0, 0, 1024, 768}},
        {"doubled", 2048, 1536, {0, 0, 2048, 1536}},
        {"wide window: bars left and right", 1600, 768, {288, 0, 1024, 768}},
        {"tall window: bars top and bottom", 1024, 1000, {0, 116, 1024, 768}},
        {"small wide window", 800, 300, {200, 0, 400, 300}},
        {"small tall window", 512, 800, {0, 208, 512, 384}},
        {"minimised window: one pixel wide, still finite", 0, 0, {0, 0.125, 1, 0.75}},
    };
    for (const auto& c : cases) {
        const Letterbox box = fit_letterbox(c.window_width, c.window_height, 1024, 768);
        EXPECT_DOUBLE_EQ(box.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(box.y, c.expected.y) << c.name;
        EXPECT_DOUBLE_EQ(box.width, c.expected.width) << c.name;
        EXPECT_DOUBLE_EQ(box.height, c.expected.height) << c.name;
    }
}

TEST(Letterbox, MapsWindowPixelsToPortPixels) {
    const Letterbox wide = fit_letterbox(1600, 768, 1024, 768);    // bars 288 px left and right
    const Letterbox tall = fit_letterbox(512, 800, 1024, 768);     // half scale, bars 208 px above and below
    const Letterbox exact = fit_letterbox(1024, 768, 1024, 768);
    // Points on the bars are not clamped: in the tall window y 700 becomes (700 - 208) * 2 = 984,
    // below the port's 768.
    const struct {
        const char* name;
        // A reference, so the three boxes above must outlive the table.
        const Letterbox& box;
        Point window, expected;
    } cases[] = {
        {"exact: identity", exact, {300, 200}, {300, 200}},
        {"wide: picture's top-left corner", wide, {288, 0}, {0, 0}},
        {"wide: picture's centre", wide, {800, 384}, {512, 384}},
        {"wide: left bar maps left of the port", wide, {100, 50}, {-188, 50}},
        {"wide: right bar maps right of the port", wide, {1500, 50}, {1212, 50}},
        {"tall: picture's centre", tall, {256, 400}, {512, 384}},
        {"tall: top bar maps above the port", tall, {256, 100}, {512, -216}},
        {"tall: bottom bar maps below the port", tall, {256, 700}, {512, 984}},
        {"tall: bottom-right corner", tall, {512, 592}, {1024, 768}},
    };
    for (const auto& c : cases) {
        const Point port = window_to_port(c.box, c.window, 1024, 768);
        EXPECT_DOUBLE_EQ(port.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(port.y, c.expected.y) << c.name;
    }
}

}  // namespace
}  // namespace pm
