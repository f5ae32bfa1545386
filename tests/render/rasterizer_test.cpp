#include "platform/render/rasterizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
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

void expect_pixel(const Pixel& found, const Pixel& expected, const std::string& where) {
    EXPECT_EQ(found.r, expected.r) << where;
    EXPECT_EQ(found.g, expected.g) << where;
    EXPECT_EQ(found.b, expected.b) << where;
    EXPECT_EQ(found.a, expected.a) << where;
}

std::string place(double scale, int x, int y) {
    return "scale " + std::to_string(scale) + " at " + std::to_string(x) + "," + std::to_string(y);
}

TEST_F(RasterizerTest, ArtIsScaledToTheWholeSprite) {
    folder.write_art("halves.svg",
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\" viewBox=\"0 0 2 2\">"
                     "<rect width=\"1\" height=\"2\" fill=\"#0000ff\"/>"
                     "<rect x=\"1\" width=\"1\" height=\"2\" fill=\"#00ff00\"/></svg>");
    const int sprite = art_sprite("halves.svg", 40, 40);
    constexpr Pixel blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    const struct {
        double scale;
        int x, y;
        Pixel expected;
    } cases[] = {{1, 1, 1, blue},  {1, 18, 38, blue},  {1, 21, 1, green},  {1, 38, 38, green},
                 {2, 1, 1, blue},  {2, 38, 78, blue},  {2, 41, 1, green},  {2, 78, 78, green},
                 {0.5, 0, 0, blue}, {0.5, 9, 19, blue}, {0.5, 10, 0, green}, {0.5, 19, 19, green}};
    const Rasterizer rasterizer(game);
    for (const auto& c : cases) expect_pixel(pixel_at(rasterizer.rasterize(sprite, 0, c.scale), c.x, c.y), c.expected,
                                             place(c.scale, c.x, c.y));
}

TEST_F(RasterizerTest, ArtAloneFillsThePictureAskedFor) {
    folder.write_art("halves.svg",
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\" viewBox=\"0 0 2 2\">"
                     "<rect width=\"1\" height=\"2\" fill=\"#0000ff\"/>"
                     "<rect x=\"1\" width=\"1\" height=\"2\" fill=\"#00ff00\" fill-opacity=\"0.5\"/></svg>");
    const Image icon = Rasterizer(game).rasterize_art("halves.svg", 64, 64);
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    expect_pixel(pixel_at(icon, 1, 1), {0, 0, 255, 255}, "left half");
    expect_pixel(pixel_at(icon, 62, 62), {0, 255, 0, 128}, "right half, straight alpha");
    EXPECT_THROW((void)Rasterizer(game).rasterize_art("missing.svg", 64, 64), std::runtime_error);
}

TEST_F(RasterizerTest, TransparentPixelsBesideInkTakeItsColour) {
    // Red and blue bars, three pixels high, with a transparent column between them and rows above and below.
    folder.write_art("bars.svg",
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"5\" viewBox=\"0 0 9 5\">"
                     "<rect y=\"1\" width=\"4\" height=\"3\" fill=\"#ff0000\"/>"
                     "<rect x=\"5\" y=\"1\" width=\"4\" height=\"3\" fill=\"#0000ff\"/></svg>");
    const Image image = Rasterizer(game).rasterize(art_sprite("bars.svg", 9, 5), 0);
    const struct {
        const char* name;
        int x, y;
        Pixel expected;
    } cases[] = {{"above the red bar", 1, 0, {255, 0, 0, 0}},
                 {"below the blue bar", 7, 4, {0, 0, 255, 0}},
                 {"between the bars: their mix", 4, 2, {128, 0, 128, 0}},
                 {"diagonally between the bars", 4, 0, {128, 0, 128, 0}},
                 {"ink itself is kept", 2, 2, {255, 0, 0, 255}}};
    for (const auto& c : cases) expect_pixel(pixel_at(image, c.x, c.y), c.expected, c.name);
}

TEST_F(RasterizerTest, ScaledPictureHoldsTheWholeScaledFrame) {
    const struct {
        int width, height;
        double scale;
        int expected_width, expected_height;
    } cases[] = {{300, 100, 2, 600, 200},  {300, 100, 1.25, 375, 125}, {301, 101, 0.5, 151, 51},
                 {10, 10, 1.1, 11, 11},    {7, 3, 0.25, 2, 1},         {64, 48, 4, 256, 192}};
    const Rasterizer rasterizer(game);
    for (const auto& c : cases) {
        const std::string art = "red_" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".svg";
        folder.write_art(art, test::solid_svg(c.width, c.height, "#ff0000"));
        const Image image = rasterizer.rasterize(art_sprite(art, c.width, c.height), 0, c.scale);
        const std::string name = art + " at " + std::to_string(c.scale);
        ASSERT_EQ(image.width, c.expected_width) << name;
        ASSERT_EQ(image.height, c.expected_height) << name;
        EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(c.expected_width) * c.expected_height * 4) << name;
        // Rounded up, not further: the art reaches into the last column and row.
        EXPECT_GT(pixel_at(image, image.width - 1, image.height - 1).a, 0) << name;
    }
}

TEST_F(RasterizerTest, ScaleThatIsNotPositiveAndFiniteIsRefused) {
    const int sprite = art_sprite("", 10, 10);
    for (const double scale : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()})
        EXPECT_THROW((void)Rasterizer(game).rasterize(sprite, 0, scale), std::invalid_argument) << scale;
}

// Block averages of the alpha of a picture drawn at a whole `factor`, back at the design size.
Image shrunk_alpha(const Image& image, int factor) {
    Image shrunk{image.width / factor, image.height / factor, {}};
    shrunk.rgba.resize(static_cast<std::size_t>(shrunk.width) * static_cast<std::size_t>(shrunk.height) * 4);
    for (int y = 0; y < shrunk.height; ++y) {
        for (int x = 0; x < shrunk.width; ++x) {
            int sum = 0;
            for (int row = 0; row < factor; ++row)
                for (int column = 0; column < factor; ++column) sum += pixel_at(image, x * factor + column, y * factor + row).a;
            shrunk.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shrunk.width) + static_cast<std::size_t>(x)) * 4 + 3] =
                static_cast<std::uint8_t>(sum / (factor * factor));
        }
    }
    return shrunk;
}

bool inked_near(const Image& image, int x, int y) {
    for (int row = std::max(y - 1, 0); row <= std::min(y + 1, image.height - 1); ++row)
        for (int column = std::max(x - 1, 0); column <= std::min(x + 1, image.width - 1); ++column)
            if (pixel_at(image, column, row).a > 0) return true;
    return false;
}

// The share of the pixels more than half inked in `first` that have no ink within a pixel in `second`.
double stray_ink(const Image& first, const Image& second) {
    int stray = 0, inked = 0;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            if (pixel_at(first, x, y).a < 128) continue;
            ++inked;
            stray += !inked_near(second, x, y);
        }
    }
    return static_cast<double>(stray) / std::max(inked, 1);
}

double mask_mismatch(const Image& a, const Image& b) { return std::max(stray_ink(a, b), stray_ink(b, a)); }

TEST_F(RasterizerTest, ScaledTextKeepsTheLayoutOfTheDesignSize) {
    // Shrunk back to the design size, the sharper picture inks the same pixels give or take one: a changed
    // line break strays about a tenth of the ink, a text moved by two pixels a fortieth.
    const struct {
        const char* message;
        int language;
        double size;
    } cases[] = {{"long", 0, 17}, {"species", 0, 22}, {"accents", 1, 19}};
    const Rasterizer rasterizer(game);
    for (const auto& c : cases) {
        game.styles["body"] = test::make_style("body", 0x000000ff, "left", "top", c.size);
        const int sprite = text_sprite(c.message, {10, 10, 280, 180}, "body", c.language, 300, 200);
        const Image design = rasterizer.rasterize(sprite, 0);
        const InkBounds design_ink = ink_bounds(design);
        ASSERT_FALSE(design_ink.empty()) << c.message;
        for (const int factor : {2, 3, 4}) {
            const Image scaled = rasterizer.rasterize(sprite, 0, factor);
            ASSERT_EQ(scaled.width, 300 * factor) << c.message;
            const InkBounds ink = ink_bounds(scaled);
            const std::string name = std::string(c.message) + " at " + std::to_string(factor);
            EXPECT_NEAR(ink.left / double(factor), design_ink.left, 1.5) << name;
            EXPECT_NEAR(ink.top / double(factor), design_ink.top, 1.5) << name;
            EXPECT_NEAR((ink.right + 1) / double(factor), design_ink.right + 1, 1.5) << name;
            EXPECT_NEAR((ink.bottom + 1) / double(factor), design_ink.bottom + 1, 1.5) << name;
            EXPECT_LT(mask_mismatch(shrunk_alpha(scaled, factor), design), 0.005) << name;
        }
    }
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

TEST_F(RasterizerTest, BulletedParagraphsWrapUnderTheirText) {
    // In a 120 px box each paragraph wraps; the second line starts flush left after a plain paragraph
    // and under the text, past the bullet, in a bulleted one, whichever paragraph comes first.
    game.catalogs[0]["plain"] = "Pigs eat stool and eggs";
    game.catalogs[0]["bulleted"] = "\xe2\x80\xa2 Pigs eat stool and eggs";
    game.catalogs[0]["plain_first"] = "Pigs eat stool and eggs\n\xe2\x80\xa2 Pigs eat stool";
    game.catalogs[0]["bulleted_first"] = "\xe2\x80\xa2 Pigs eat <b>stool</b> and eggs\nPigs";
    game.styles["list"] = test::make_style("list", 0x000000ff, "left", "top");
    const struct {
        const char* message;
        bool hangs;
    } cases[] = {{"plain", false}, {"bulleted", true}, {"plain_first", false}, {"bulleted_first", true}};
    const Rasterizer rasterizer(game);
    for (const auto& c : cases) {
        const Image image = rasterizer.rasterize(text_sprite(c.message, {0, 0, 120, 200}, "list"), 0);
        int second_line_left = INT_MAX;  // rows 26 to 45 hold the second line of a 20 px text
        for (int y = 26; y < 46; ++y)
            for (int x = 0; x < image.width; ++x)
                if (pixel_at(image, x, y).a != 0) second_line_left = std::min(second_line_left, x);
        ASSERT_NE(second_line_left, INT_MAX) << c.message;
        if (c.hangs)
            EXPECT_GE(second_line_left, 10) << c.message;
        else
            EXPECT_LE(second_line_left, 3) << c.message;
        EXPECT_FALSE(rasterizer.check_text({c.message, 0, "list", {0, 0, 120, 200}}).overflows) << c.message;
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

TEST_F(RasterizerTest, CheckTextReportsOverflowMissingGlyphsAndBrokenWords) {
    game.catalogs[0]["private"] = "\xee\x80\x80";  // U+E000, a private-use character no font draws
    game.catalogs[0]["hyphen"] = "pig-pen";
    const struct {
        const char* message;
        int language;
        data::Box box;
        bool unknown_glyphs;
        bool overflows;
        bool breaks_word;
    } cases[] = {{"long", 0, {0, 0, 60, 20}, false, true, true},
                 {"long", 0, {0, 0, 800, 200}, false, false, false},
                 {"long", 0, {0, 0, 40, 4000}, false, false, true},    // "larvae" split over two lines
                 {"long", 0, {0, 0, 120, 4000}, false, false, false},  // wrapped between words only
                 {"hyphen", 0, {0, 0, 50, 4000}, false, false, false},  // wrapped after the hyphen
                 {"two_lines", 0, {0, 0, 300, 100}, false, false, false},
                 {"pig", 0, {0, 0, 300, 100}, false, false, false},
                 {"pig", 0, {0, 0, 300, 10}, false, true, false},
                 {"accents", 1, {0, 0, 800, 200}, false, false, false},
                 {"private", 0, {0, 0, 300, 100}, true, false, false}};
    const Rasterizer rasterizer(game);
    for (const auto& c : cases) {
        const TextReport report = rasterizer.check_text({c.message, c.language, "blue", c.box});
        EXPECT_EQ(report.unknown_glyphs > 0, c.unknown_glyphs) << c.message << " " << c.box.width;
        EXPECT_EQ(report.overflows, c.overflows) << c.message << " " << c.box.width;
        EXPECT_EQ(report.breaks_word, c.breaks_word) << c.message << " " << c.box.width;
    }
}

}  // namespace
}  // namespace pm
