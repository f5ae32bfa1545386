#include "platform/render/rasterizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "tests/render/render_fixture.hpp"

namespace pm {
namespace {

using test::Pixel;

Pixel pixel_at(const Image& image, int x, int y) {
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// The rectangle holding every pixel that is not fully transparent.
struct InkBounds {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool empty() const { return left > right; }
    double centre_x() const { return (left + right) / 2.0; }
    double centre_y() const { return (top + bottom) / 2.0; }
};

InkBounds ink_bounds(const Image& image) {
    InkBounds bounds;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (pixel_at(image, x, y).a == 0) continue;
            bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
                      std::max(bounds.bottom, y)};
        }
    }
    return bounds;
}

class RasterizerTest : public ::testing::Test {
protected:
    RasterizerTest() {
        game.folder = folder.path();
        game.catalogs = {{{"pig", "Pig"},
                          {"species", "<i>Taenia solium</i> lives in the small intestine."},
                          {"two_lines", "Pig\nPig"},
                          {"broken", "<b>unclosed"},
                          {"long", "The larvae form cysts in the muscles, the brain and the eyes of pigs and "
                                   "of people who swallow the eggs."}},
                         {{"accents", "« Élevage : où se cache le ver ? Cœur, foie, muscles ; ça évolue "
                                      "à l'abattoir. »"}}};
        game.styles["blue"] = test::make_style("blue", 0x0000ffff);
    }

    int text_sprite(const std::string& message, data::Box box, const std::string& style = "blue",
                    int language = 0, int width = 300, int height = 100) {
        const data::Frame frame{"", {{message, language, style, box}}};
        return test::add_sprite(game, test::make_sprite(message, width, height, {frame}));
    }

    int art_sprite(const std::string& art, int width, int height) {
        return test::add_sprite(game, test::make_sprite(art, width, height, {data::Frame{art, {}}}));
    }

    test::DataFolder folder;
    data::GameData game;
};

TEST_F(RasterizerTest, HalfTransparentArtComesOutAsStraightAlpha) {
    folder.write_art("half_red.svg", test::solid_svg(4, 4, "#ff0000", 0.5));
    const Image image = Rasterizer(game).rasterize(art_sprite("half_red.svg", 4, 4), 0);
    ASSERT_EQ(image.rgba.size(), 4u * 4u * 4u);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Pixel pixel = pixel_at(image, x, y);
            EXPECT_GE(pixel.r, 254);
            EXPECT_EQ(pixel.g, 0);
            EXPECT_EQ(pixel.b, 0);
            EXPECT_NEAR(pixel.a, 128, 1);
        }
    }
}

TEST_F(RasterizerTest, ArtIsScaledToTheWholeSprite) {
    folder.write_art("halves.svg",
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\" viewBox=\"0 0 2 2\">"
                     "<rect width=\"1\" height=\"2\" fill=\"#0000ff\"/>"
                     "<rect x=\"1\" width=\"1\" height=\"2\" fill=\"#00ff00\"/></svg>");
    const Image image = Rasterizer(game).rasterize(art_sprite("halves.svg", 40, 40), 0);
    const struct {
        int x, y;
        Pixel expected;
    } cases[] = {{1, 1, {0, 0, 255, 255}}, {18, 38, {0, 0, 255, 255}}, {21, 1, {0, 255, 0, 255}},
                 {38, 38, {0, 255, 0, 255}}};
    for (const auto& c : cases) {
        const Pixel pixel = pixel_at(image, c.x, c.y);
        EXPECT_EQ(pixel.r, c.expected.r) << c.x << "," << c.y;
        EXPECT_EQ(pixel.g, c.expected.g) << c.x << "," << c.y;
        EXPECT_EQ(pixel.b, c.expected.b) << c.x << "," << c.y;
        EXPECT_EQ(pixel.a, c.expected.a) << c.x << "," << c.y;
    }
}

TEST_F(RasterizerTest, TextIsDrawnInsideItsBoxWithUndarkenedEdges) {
    const data::Box box{20, 10, 260, 80};
    const Image image = Rasterizer(game).rasterize(text_sprite("species", box), 0);
    int edge_pixels = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Pixel pixel = pixel_at(image, x, y);
            if (pixel.a == 0) continue;
            EXPECT_TRUE(x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) << x << "," << y;
            // Antialiased edges keep the text's colour: only their alpha is partial.
            EXPECT_EQ(pixel.r, 0);
            EXPECT_EQ(pixel.g, 0);
            EXPECT_EQ(pixel.b, 255) << x << "," << y << " alpha " << pixel.a;
            if (pixel.a < 255) ++edge_pixels;
        }
    }
    EXPECT_GT(edge_pixels, 50);
    EXPECT_FALSE(ink_bounds(image).empty());
}

TEST_F(RasterizerTest, TextIsPlacedByAlignmentAndVerticalAlignment) {
    // The ink's centre falls in the third of the 300 x 100 box that the style names.
    const struct {
        const char* align;
        const char* valign;
        int column, row;  // 0, 1, 2 from the left and from the top
    } cases[] = {{"left", "top", 0, 0},   {"center", "top", 1, 0},     {"right", "top", 2, 0},
                 {"left", "middle", 0, 1}, {"center", "middle", 1, 1}, {"right", "bottom", 2, 2},
                 {"center", "bottom", 1, 2}};
    for (const auto& c : cases) {
        game.styles["placed"] = test::make_style("placed", 0x000000ff, c.align, c.valign);
        const Image image = Rasterizer(game).rasterize(text_sprite("pig", {0, 0, 300, 100}, "placed"), 0);
        const InkBounds ink = ink_bounds(image);
        ASSERT_FALSE(ink.empty()) << c.align << " " << c.valign;
        EXPECT_EQ(static_cast<int>(ink.centre_x() / 100), c.column) << c.align << " " << c.valign;
        EXPECT_EQ(static_cast<int>(ink.centre_y() / (100.0 / 3)), c.row) << c.align << " " << c.valign;
    }
}

TEST_F(RasterizerTest, LineSpacingSpreadsTheLines) {
    const auto ink_height = [this](double line_spacing) {
        game.styles["spaced"] = test::make_style("spaced", 0x000000ff, "left", "top");
        game.styles["spaced"].line_spacing = line_spacing;
        const InkBounds ink = ink_bounds(Rasterizer(game).rasterize(text_sprite("two_lines", {0, 0, 300, 100}, "spaced"), 0));
        return ink.bottom - ink.top;
    };
    const int single = ink_height(1.0);
    const int doubled = ink_height(2.0);
    EXPECT_NEAR(doubled - single, 23, 3);  // one more line height of a 20 px DejaVu Sans line
}

TEST_F(RasterizerTest, UnusableArtThrowsNamingTheFile) {
    folder.write_art("garbage.svg", "this is not a picture");
    const struct {
        const char* art;
    } cases[] = {{"missing.svg"}, {"garbage.svg"}};
    for (const auto& c : cases) {
        const int sprite = art_sprite(c.art, 10, 10);
        try {
            (void)Rasterizer(game).rasterize(sprite, 0);
            ADD_FAILURE() << c.art << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(game.art_path(c.art).string()), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(RasterizerTest, BadMarkupThrowsNamingTheMessage) {
    const int sprite = text_sprite("broken", {0, 0, 300, 100});
    try {
        (void)Rasterizer(game).rasterize(sprite, 0);
        ADD_FAILURE() << "bad markup was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("broken"), std::string::npos) << error.what();
    }
}

TEST_F(RasterizerTest, CheckTextReportsOverflowAndMissingGlyphs) {
    game.catalogs[0]["private"] = "\xee\x80\x80";  // U+E000, a private-use character no font draws
    const struct {
        const char* message;
        int language;
        data::Box box;
        bool unknown_glyphs;
        bool overflows;
    } cases[] = {{"long", 0, {0, 0, 60, 20}, false, true},       {"long", 0, {0, 0, 800, 200}, false, false},
                 {"pig", 0, {0, 0, 300, 100}, false, false},       {"pig", 0, {0, 0, 300, 10}, false, true},
                 {"accents", 1, {0, 0, 800, 200}, false, false}, {"private", 0, {0, 0, 300, 100}, true, false}};
    const Rasterizer rasterizer(game);
    for (const auto& c : cases) {
        const TextReport report = rasterizer.check_text({c.message, c.language, "blue", c.box});
        EXPECT_EQ(report.unknown_glyphs > 0, c.unknown_glyphs) << c.message << " " << c.box.width;
        EXPECT_EQ(report.overflows, c.overflows) << c.message << " " << c.box.width;
    }
}

}  // namespace
}  // namespace pm
