#include "platform/render/renderer.hpp"
#include "platform/render/screenshot.hpp"

#include <SDL2/SDL.h>
#include <cairo/cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/render/render_fixture.hpp"

namespace pm {
namespace {

using test::Pixel;

constexpr Pixel black{0, 0, 0, 255};
constexpr Pixel red{255, 0, 0, 255};
constexpr Pixel dim_red{128, 0, 0, 255};  // half-transparent red over black
constexpr Pixel green{0, 255, 0, 255};
constexpr Pixel blue{0, 0, 255, 255};
constexpr Pixel white{255, 255, 255, 255};

Pixel from_argb(std::uint32_t word) {
    return {static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff),
            static_cast<int>(word & 0xff), static_cast<int>(word >> 24)};
}

struct Expectation {
    int x, y;
    Pixel colour;
};

void expect_colour(const Pixel& found, const Pixel& expected, const std::string& where) {
    EXPECT_NEAR(found.r, expected.r, 2) << where;
    EXPECT_NEAR(found.g, expected.g, 2) << where;
    EXPECT_NEAR(found.b, expected.b, 2) << where;
    EXPECT_NEAR(found.a, expected.a, 2) << where;  // SDL's blending may leave 254 over opaque black
}

void expect_pixels(const std::vector<Expectation>& expectations, auto&& pixel_at, const std::string& name) {
    for (const Expectation& e : expectations)
        expect_colour(pixel_at(e.x, e.y), e.colour, name + " at " + std::to_string(e.x) + "," + std::to_string(e.y));
}

// A 64 x 48 game with solid sprites, one with its origin in the middle, a two-colour sprite, sprites
// crossed by a thin line on and off the pixel grid and a red square with a transparent margin.
class RendererTest : public ::testing::Test {
protected:
    RendererTest() {
        game.folder = folder.path();
        game.settings.design_width = 64;
        game.settings.design_height = 48;
        folder.write_art("red.svg", test::solid_svg(8, 8, "#ff0000"));
        folder.write_art("half_red.svg", test::solid_svg(8, 8, "#ff0000", 0.5));
        folder.write_art("blue_green.svg",
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                         "<rect width=\"4\" height=\"8\" fill=\"#0000ff\"/>"
                         "<rect x=\"4\" width=\"4\" height=\"8\" fill=\"#00ff00\"/></svg>");
        // A white line a design pixel wide, a third of a pixel off the pixel grid: x from 3 1/3 to 4 1/3.
        folder.write_art("line.svg",
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 24 24\">"
                         "<rect x=\"10\" width=\"3\" height=\"24\" fill=\"#ffffff\"/></svg>");
        folder.write_art("framed.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                                       "<rect x=\"2\" y=\"2\" width=\"4\" height=\"4\" fill=\"#ff0000\"/></svg>");
        // A white line a design pixel wide from x 2.5 to 3.5: two half-covered pixels at the design size,
        // two whole ones at twice the size.
        folder.write_art("half_line.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                                          "<rect x=\"2.5\" width=\"1\" height=\"8\" fill=\"#ffffff\"/></svg>");
        red_sprite = add("red.svg");
        half_red_sprite = add("half_red.svg");
        blue_green_sprite = add("blue_green.svg");
        centred_sprite = add("red.svg");
        line_sprite = add("line.svg");
        framed_sprite = add("framed.svg");
        half_line_sprite = add("half_line.svg");
        game.sprites[static_cast<std::size_t>(centred_sprite)].origin_x = 4;
        game.sprites[static_cast<std::size_t>(centred_sprite)].origin_y = 4;
        green_surface = surfaces.create(4, 4);
        surfaces.fill(green_surface, 0x00ff00ff);
        white_surface = surfaces.create(4, 4);
        surfaces.fill(white_surface, 0xffffffff);
    }

    int add(const std::string& art) {
        return test::add_sprite(game, test::make_sprite(art, 8, 8, {data::Frame{art, {}}}));
    }

    test::DataFolder folder;
    data::GameData game;
    SurfaceStore surfaces;
    int red_sprite = 0, half_red_sprite = 0, blue_green_sprite = 0, centred_sprite = 0, line_sprite = 0,
        framed_sprite = 0, half_line_sprite = 0, green_surface = 0, white_surface = 0;
};

constexpr std::size_t square_bytes(int side) { return static_cast<std::size_t>(side) * side * 4; }

using CairoSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

TEST_F(RendererTest, ScreenshotShowsTheListThroughTheView) {
    const struct {
        const char* name;
        DisplayList list;
        std::vector<Expectation> expected;
    } cases[] = {
        {"view equal to the design size",
         {0, 0, 64, 48,
          {DrawSprite{red_sprite, 0, 4, 10}, DrawSurface{green_surface, 20, 4, 8, 4},
           DrawSprite{half_red_sprite, 0, 40, 30}}},
         {{4, 10, red}, {11, 17, red}, {12, 17, black}, {3, 10, black}, {11, 18, black},
          {20, 4, green}, {27, 7, green}, {28, 7, black}, {20, 8, black},
          {44, 34, dim_red}, {0, 47, black}}},
        {"a view of half the size doubles everything",
         {0, 0, 32, 24, {DrawSprite{red_sprite, 0, 4, 10}, DrawSurface{green_surface, 20, 4, 8, 4}}},
         {{8, 20, red}, {23, 35, red}, {24, 35, black}, {7, 20, black}, {23, 36, black},
          {40, 8, green}, {55, 15, green}, {56, 15, black}, {55, 16, black}}},
        {"a moved view moves the picture the other way",
         {10, 5, 64, 48, {DrawSprite{red_sprite, 0, 14, 15}}},
         {{4, 10, red}, {11, 17, red}, {3, 10, black}, {12, 17, black}}},
        {"origin and scale",
         {0, 0, 64, 48, {DrawSprite{centred_sprite, 0, 30, 30, 2, 2}}},
         {{22, 22, red}, {37, 37, red}, {21, 22, black}, {38, 37, black}, {22, 38, black}}},
        {"negative scale mirrors around the origin",
         {0, 0, 64, 48, {DrawSprite{blue_green_sprite, 0, 20, 10, -1, 1}}},
         {{13, 13, green}, {18, 13, blue}, {11, 13, black}, {20, 13, black}}},
        {"later items cover earlier ones",
         {0, 0, 64, 48, {DrawSprite{red_sprite, 0, 0, 0}, DrawSurface{green_surface, 0, 0, 4, 4}}},
         {{1, 1, green}, {6, 6, red}}},
    };
    const auto file = folder.path() / "shot.png";
    for (const auto& c : cases) {
        write_screenshot(c.list, surfaces, game, file);
        const CairoSurface png{cairo_image_surface_create_from_png(file.c_str()), cairo_surface_destroy};
        ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS) << c.name;
        ASSERT_EQ(cairo_image_surface_get_width(png.get()), 64);
        ASSERT_EQ(cairo_image_surface_get_height(png.get()), 48);
        ASSERT_EQ(cairo_image_surface_get_format(png.get()), CAIRO_FORMAT_RGB24) << "a screenshot is opaque";
        const unsigned char* data = cairo_image_surface_get_data(png.get());
        const int stride = cairo_image_surface_get_stride(png.get());
        expect_pixels(
            c.expected,
            [&](int x, int y) {
                std::uint32_t word = 0;
                std::memcpy(&word, data + y * stride + x * 4, sizeof word);
                return from_argb(word);
            },
            c.name);
    }
}

TEST_F(RendererTest, ScreenshotThatCannotBeWrittenThrowsNamingTheFile) {
    const auto file = folder.path() / "no such folder" / "shot.png";
    try {
        write_screenshot({}, surfaces, game, file);
        ADD_FAILURE() << "the screenshot was written";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
}

// Draws on SDL's software renderer into a memory surface of any size, as the window would.
class SoftwareOutput {
public:
    SoftwareOutput(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface),
          renderer_(SDL_CreateSoftwareRenderer(surface_.get()), SDL_DestroyRenderer) {
        if (!renderer_) throw std::runtime_error(SDL_GetError());
    }

    SDL_Renderer* renderer() const { return renderer_.get(); }

    Pixel pixel_at(int x, int y) const {
        std::uint32_t word = 0;
        const SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer_.get(), &one, SDL_PIXELFORMAT_ARGB8888, &word, 4);
        return from_argb(word);
    }

private:
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_;
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer_;
};

TEST_F(RendererTest, DrawsIntoTheLetterboxAndLeavesTheBarsBlack) {
    SoftwareOutput output(100, 48);
    Renderer renderer(output.renderer(), game);
    const Letterbox box = fit_letterbox(100, 48, 64, 48);  // bars 18 px wide left and right
    // The sprite hangs over the left edge of the view: the part outside must not paint the bar.
    renderer.draw({0, 0, 64, 48, {DrawSprite{red_sprite, 0, -4, 10}, DrawSprite{red_sprite, 0, 60, 30}}}, surfaces,
                  box);
    expect_pixels({{16, 12, black}, {17, 12, black}, {18, 12, red}, {21, 17, red}, {22, 12, black},
                   {78, 30, red}, {81, 30, red}, {82, 30, black}, {90, 30, black}, {50, 2, black}},
                  [&](int x, int y) { return output.pixel_at(x, y); }, "letterboxed");
}

TEST_F(RendererTest, SpriteCacheStaysWithinItsBytes) {
    constexpr std::size_t texture_bytes = 8 * 8 * 4;
    const struct {
        const char* name;
        std::size_t limit;
        std::size_t expected;
    } cases[] = {{"room for all", 1u << 20, 3 * texture_bytes},
                 {"room for two", 2 * texture_bytes + 10, 2 * texture_bytes},
                 {"room for none still keeps the last", 1, texture_bytes}};
    const DisplayList list{0, 0, 64, 48,
                           {DrawSprite{red_sprite, 0, 0, 0}, DrawSprite{half_red_sprite, 0, 10, 0},
                            DrawSprite{blue_green_sprite, 0, 20, 0}, DrawSprite{red_sprite, 0, 30, 0}}};
    for (const auto& c : cases) {
        SoftwareOutput output(64, 48);
        Renderer renderer(output.renderer(), game, c.limit);
        EXPECT_EQ(renderer.cached_bytes(), 0u) << c.name;
        for (int round = 0; round < 2; ++round) {
            renderer.draw(list, surfaces, {0, 0, 64, 48});
            EXPECT_EQ(renderer.cached_bytes(), c.expected) << c.name;
            // Evicted frames are rasterised again when needed: every sprite is still drawn.
            expect_pixels({{1, 1, red}, {11, 1, dim_red}, {21, 1, blue}, {31, 1, red}},
                          [&](int x, int y) { return output.pixel_at(x, y); }, c.name);
        }
    }
}

TEST_F(RendererTest, SpritesAreDrawnFromATextureOfTheirSizeOnTheOutput) {
    // Three times enlarged, the line covers three whole output pixels with black on either side; a
    // design-size texture would show it as two blocks of grey.
    const struct {
        const char* name;
        int output_width, output_height;
        DisplayList list;
        int line_left;  // first output column of the line
    } cases[] = {
        {"3x letterbox", 192, 144, {0, 0, 64, 48, {DrawSprite{line_sprite, 0, 2, 2}}}, 16},
        {"view a third of the design size", 64, 48, {0, 0, 64 / 3.0, 16, {DrawSprite{line_sprite, 0, 2, 2}}}, 16},
        {"image scale 3", 64, 48, {0, 0, 64, 48, {DrawSprite{line_sprite, 0, 2, 2, 3, 3}}}, 12},
        {"1.5 letterbox and image scale 2", 96, 72, {0, 0, 64, 48, {DrawSprite{line_sprite, 0, 4, 2, 2, 2}}}, 16},
        {"mirrored", 64, 48, {0, 0, 64, 48, {DrawSprite{line_sprite, 0, 26, 2, -3, 3}}}, 13},
    };
    // In the background mode too: a frame drawn for the first time is rasterised at once.
    for (const auto rasterising : {Renderer::Rasterising::on_first_use, Renderer::Rasterising::in_background}) {
        for (const auto& c : cases) {
            SoftwareOutput output(c.output_width, c.output_height);
            Renderer renderer(output.renderer(), game, Renderer::default_cache_bytes, rasterising);
            renderer.draw(c.list, surfaces, fit_letterbox(c.output_width, c.output_height, 64, 48));
            const int left = c.line_left, row = 20;
            expect_pixels({{left - 1, row, black}, {left, row, white}, {left + 1, row, white}, {left + 2, row, white},
                           {left + 3, row, black}},
                          [&](int x, int y) { return output.pixel_at(x, y); }, c.name);
        }
    }
}

TEST_F(RendererTest, SpriteCacheHoldsEachFrameAtTheResolutionsTheLastDrawUsed) {
    // One 8 x 8 sprite drawn in turn at each of these sizes; resolutions go up in quarter steps from a
    // quarter to four, a texture of ceil(8 * step) squared pixels each. Once a frame is drawn at one
    // resolution, its textures at the others are dropped; two sizes drawn together keep both.
    constexpr auto square = square_bytes;
    const Letterbox design{0, 0, 64, 48}, doubled{0, 0, 128, 96};
    const struct {
        const char* name;
        double view_width, view_height;
        Letterbox box;
        std::vector<std::pair<double, double>> scales;  // one instance of the sprite at each
        std::size_t held_bytes;
    } steps[] = {
        {"design size", 64, 48, design, {{1, 1}}, square(8)},
        {"2x letterbox: the design-size texture dropped", 64, 48, doubled, {{1, 1}}, square(16)},
        {"design size again", 64, 48, design, {{1, 1}}, square(8)},
        {"image scale 2", 64, 48, design, {{2, 2}}, square(16)},
        {"the more enlarged axis counts", 64, 48, design, {{0.5, 2}}, square(16)},
        {"mirrored: the same texture", 64, 48, design, {{-2, -2}}, square(16)},
        {"two sizes in one draw: both kept", 64, 48, design, {{1, 1}, {2, 2}}, square(8) + square(16)},
        {"image scale 0.5", 64, 48, design, {{0.5, 0.5}}, square(4)},
        {"1.1 rounds up to 1.25", 64, 48, design, {{1.1, 1.1}}, square(10)},
        {"six times stops at four", 64, 48, doubled, {{3, 3}}, square(32)},
        {"a view a third of the design size", 64 / 3.0, 16, design, {{1, 1}}, square(24)},
        {"a tenth stops at a quarter", 64, 48, design, {{0.1, 0.1}}, square(2)},
    };
    SoftwareOutput output(128, 96);
    Renderer renderer(output.renderer(), game);
    for (const auto& step : steps) {
        DisplayList list{0, 0, step.view_width, step.view_height, {}};
        for (const auto& [xscale, yscale] : step.scales)
            list.items.emplace_back(DrawSprite{red_sprite, 0, 10, 10, xscale, yscale});
        renderer.draw(list, surfaces, step.box);
        EXPECT_EQ(renderer.cached_bytes(), step.held_bytes) << step.name;
    }
}

TEST_F(RendererTest, ABackdropLargerThanTheViewIsRasterisedOnlyAroundItsVisiblePart) {
    // A 512 x 384 backdrop under the 64 x 48 view: blue left of x 32, green elsewhere, a red square from
    // (40, 20) to (48, 28) and a white one from (300, 200) to (310, 210). Only the part around the view is
    // rasterised, grown by a quarter on each side and out to a grid of 64 design pixels.
    folder.write_art("backdrop.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"384\">"
                                     "<rect width=\"512\" height=\"384\" fill=\"#00ff00\"/>"
                                     "<rect width=\"32\" height=\"384\" fill=\"#0000ff\"/>"
                                     "<rect x=\"40\" y=\"20\" width=\"8\" height=\"8\" fill=\"#ff0000\"/>"
                                     "<rect x=\"300\" y=\"200\" width=\"10\" height=\"10\" fill=\"#ffffff\"/></svg>");
    const int backdrop = test::add_sprite(game, test::make_sprite("backdrop.svg", 512, 384, {data::Frame{"backdrop.svg", {}}}));
    const struct {
        const char* name;
        DisplayList list;
        std::vector<Expectation> expected;
        std::size_t held_bytes;
    } cases[] = {
        {"the view's corner: 128 x 64 of it",
         {0, 0, 64, 48, {DrawSprite{backdrop, 0, 0, 0}}},
         {{10, 10, blue}, {31, 40, blue}, {32, 40, green}, {40, 20, red}, {47, 27, red}, {48, 28, green}},
         std::size_t{128} * 64 * 4},
        {"moved over the white square: 128 x 128 from (256, 128)",
         {280, 190, 64, 48, {DrawSprite{backdrop, 0, 0, 0}}},
         {{19, 9, green}, {20, 10, white}, {29, 19, white}, {30, 20, green}},
         std::size_t{128} * 128 * 4},
        {"zoomed in twice on the red square: at twice the resolution",
         {32, 16, 32, 24, {DrawSprite{backdrop, 0, 0, 0}}},
         {{15, 8, green}, {16, 8, red}, {31, 23, red}, {32, 24, green}},
         std::size_t{128} * 64 * 4 * 4},
        {"mirrored: the same part of the output",
         {0, 0, 64, 48, {DrawSprite{backdrop, 0, 512, 0, -1, 1}}},
         {{10, 10, green}, {32, 30, green}, {63, 30, green}},
         std::size_t{128} * 64 * 4},
    };
    for (const auto& c : cases) {
        SoftwareOutput output(64, 48);
        Renderer renderer(output.renderer(), game);
        renderer.draw(c.list, surfaces, {0, 0, 64, 48});
        expect_pixels(c.expected, [&](int x, int y) { return output.pixel_at(x, y); }, c.name);
        EXPECT_EQ(renderer.cached_bytes(), c.held_bytes) << c.name;
    }
}

TEST_F(RendererTest, FilteredEdgesBlendWithTheirOwnColourNotBlack) {
    // The red square drawn over white at sizes that need filtering: every output pixel lies between red
    // and white (full red, equal green and blue), none is darkened by the transparent margin.
    const struct {
        const char* name;
        double xscale, yscale;
    } cases[] = {{"enlarged 1.3 times", 1.3, 1.3}, {"enlarged 2.7 times", 2.7, 2.7}, {"shrunk to 0.6", 0.6, 0.6},
                 {"stretched", 3.3, 1.2}};
    for (const auto& c : cases) {
        SoftwareOutput output(64, 48);
        Renderer renderer(output.renderer(), game);
        renderer.draw({0, 0, 64, 48,
                       {DrawSurface{white_surface, 0, 0, 64, 48}, DrawSprite{framed_sprite, 0, 3.3, 2.6, c.xscale, c.yscale}}},
                      surfaces, {0, 0, 64, 48});
        int blended = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const Pixel pixel = output.pixel_at(x, y);
                const std::string where = std::string(c.name) + " at " + std::to_string(x) + "," + std::to_string(y);
                EXPECT_GE(pixel.r, 253) << where;
                EXPECT_NEAR(pixel.g, pixel.b, 2) << where;
                blended += pixel.g > 20 && pixel.g < 235;
            }
        }
        EXPECT_GT(blended, 4) << c.name << ": the edges are filtered";
    }
}

TEST_F(RendererTest, SurfacesAreUploadedAgainOnlyWhenTheirVersionChanges) {
    SoftwareOutput output(64, 48);
    Renderer renderer(output.renderer(), game);
    const DisplayList list{0, 0, 64, 48, {DrawSurface{green_surface, 0, 0, 8, 8}}};
    const auto colour_drawn = [&] {
        renderer.draw(list, surfaces, {0, 0, 64, 48});
        return output.pixel_at(4, 4);
    };
    expect_colour(colour_drawn(), green, "first upload");

    // Pixels changed behind the store's back keep the old texture until the version moves on.
    Surface& surface = *surfaces.find(green_surface);
    for (std::size_t i = 0; i < surface.rgba.size(); i += 4) {
        surface.rgba[i + 1] = 0;
        surface.rgba[i + 2] = 255;
    }
    expect_colour(colour_drawn(), green, "same version");
    ++surface.version;
    expect_colour(colour_drawn(), blue, "new version");

    surfaces.remove(green_surface);
    expect_colour(colour_drawn(), black, "removed surface");
}

// The view over the 64 x 48 design zoomed in `zoom` times.
DisplayList zoomed(double zoom, std::vector<std::variant<DrawSprite, DrawSurface>> items) {
    return {0, 0, 64 / zoom, 48 / zoom, std::move(items)};
}

// Calls `attempt` every 10 ms until it succeeds, for five seconds at most; says whether it did.
bool keep_trying(const std::function<bool()>& attempt) {
    for (int round = 0; round < 500; ++round) {
        if (attempt()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// An art file turned into a named pipe: whoever reads it waits until release() writes the SVG into it and
// puts the file back as an ordinary one. A frame drawn from it holds the worker inside that one
// rasterisation, so that a test can queue work behind it without depending on timing.
class HeldArt {
public:
    HeldArt(std::filesystem::path file, std::string svg) : file_(std::move(file)), svg_(std::move(svg)) {
        std::filesystem::remove(file_);
        if (mkfifo(file_.c_str(), 0600) != 0) throw std::runtime_error("cannot make the pipe " + file_.string());
    }
    ~HeldArt() { release(); }
    HeldArt(const HeldArt&) = delete;
    HeldArt& operator=(const HeldArt&) = delete;

    // Waits up to five seconds for a reader to open the pipe; true once one has.
    bool reader_came() {
        for (int round = 0; round < 500 && writer_ < 0; ++round) {
            writer_ = open(file_.c_str(), O_WRONLY | O_NONBLOCK);  // fails while nobody reads
            if (writer_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return writer_ >= 0;
    }

    // Makes the file ordinary again, then hands the reader the document; false when no reader came.
    bool release() {
        if (released_) return true;
        if (!reader_came()) return false;
        std::filesystem::remove(file_);
        std::ofstream(file_) << svg_;
        released_ = write(writer_, svg_.data(), svg_.size()) == static_cast<ssize_t>(svg_.size());
        close(writer_);
        return released_;
    }

private:
    std::filesystem::path file_;
    std::string svg_;
    int writer_ = -1;
    bool released_ = false;
};

class BackgroundRendererTest : public RendererTest {
protected:
    BackgroundRendererTest() {
        folder.write_art("held.svg", test::solid_svg(8, 8, "#00ff00"));
        held_sprite = add("held.svg");
    }

    Renderer make_renderer(SDL_Renderer* sdl) {
        return Renderer(sdl, game, Renderer::default_cache_bytes, Renderer::Rasterising::in_background);
    }

    // Makes the worker wait inside its next rasterisation of the held sprite, which must be cached by now.
    HeldArt hold_worker() { return HeldArt(folder.path() / "art" / "held.svg", test::solid_svg(8, 8, "#00ff00")); }

    int held_sprite = 0;
};

TEST_F(BackgroundRendererTest, ZoomStretchesTheCachedResolutionUntilTheWantedOneArrives) {
    SoftwareOutput output(64, 48);
    Renderer renderer = make_renderer(output.renderer());
    const std::vector<std::variant<DrawSprite, DrawSurface>> items{DrawSprite{half_line_sprite, 0, 2, 2},
                                                                   DrawSprite{red_sprite, 0, 12, 2}};
    const auto pixel = [&](int x, int y) { return output.pixel_at(x, y); };
    renderer.draw(zoomed(1, items), surfaces, {0, 0, 64, 48});
    EXPECT_EQ(renderer.cached_bytes(), 2 * square_bytes(8)) << "a first draw rasterises at once";

    // Twice as large: the design-size textures stretched over the same rectangles. The line's two
    // half-covered pixels become four grey columns, none of them white.
    const DisplayList doubled = zoomed(2, items);
    renderer.draw(doubled, surfaces, {0, 0, 64, 48});
    expect_pixels({{24, 4, red}, {39, 19, red}, {23, 4, black}, {40, 19, black}, {24, 20, black}}, pixel,
                  "stretched red square");
    for (int x = 8; x < 12; ++x) {
        const Pixel found = pixel(x, 10);
        EXPECT_GT(found.r, 20) << "stretched line at " << x;
        EXPECT_LT(found.r, 200) << "stretched line at " << x;
    }
    EXPECT_EQ(renderer.background_results(), 0u);

    ASSERT_TRUE(keep_trying([&] {
        renderer.draw(doubled, surfaces, {0, 0, 64, 48});
        return renderer.background_results() == 2;
    }));
    expect_pixels({{24, 4, red}, {39, 19, red}, {23, 4, black}, {40, 19, black}, {24, 20, black},
                   {8, 10, black}, {9, 10, white}, {10, 10, white}, {11, 10, black}},
                  pixel, "sharp at twice the size");
    EXPECT_EQ(renderer.cached_bytes(), 2 * square_bytes(16)) << "the stretched design-size textures are dropped";
}

TEST_F(BackgroundRendererTest, TextFrameFromTheWorkerMatchesOneRasterisedAtOnce) {
    game.catalogs = {{{"pig", "Pig <i>sus</i>"}}};
    game.styles["blue"] = test::make_style("blue", 0x0000ffff, "center", "middle", 10);
    const data::Frame text{"", {{"pig", 0, "blue", {0, 0, 32, 16}}}};
    const int sprite = test::add_sprite(game, test::make_sprite("pig", 32, 16, {text}));
    const DisplayList doubled = zoomed(2, {DrawSprite{sprite, 0, 1, 2}});
    SoftwareOutput at_once(64, 48), from_worker(64, 48);
    Renderer(at_once.renderer(), game).draw(doubled, surfaces, {0, 0, 64, 48});

    Renderer renderer = make_renderer(from_worker.renderer());
    renderer.draw(zoomed(1, {DrawSprite{sprite, 0, 1, 2}}), surfaces, {0, 0, 64, 48});
    ASSERT_TRUE(keep_trying([&] {
        renderer.draw(doubled, surfaces, {0, 0, 64, 48});
        return renderer.background_results() == 1;
    }));
    int inked = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Pixel expected = at_once.pixel_at(x, y);
            expect_colour(from_worker.pixel_at(x, y), expected, "at " + std::to_string(x) + "," + std::to_string(y));
            inked += expected.b > 0;
        }
    }
    EXPECT_GT(inked, 20) << "the text is drawn";
}

TEST_F(BackgroundRendererTest, ManyNewTextsShowAtOnceOrAFewDrawsLaterAsTheyWouldAtOnce) {
    // Forty text frames new in one draw, more than the first draw takes time for: those left to the
    // worker are missing from that draw only, and every one then matches the picture drawn at once.
    game.catalogs = {{{"pig", "Pig <i>sus</i> scrofa domesticus, the domestic pig"}}};
    game.styles["blue"] = test::make_style("blue", 0x0000ffff, "left", "top", 4);
    DisplayList list{0, 0, 64, 48, {}};
    for (int i = 0; i < 40; ++i) {
        const data::Frame text{"", {{"pig", 0, "blue", {0, 0, 8, 6}}}};
        const int sprite = test::add_sprite(game, test::make_sprite("pig" + std::to_string(i), 8, 6, {text}));
        list.items.emplace_back(DrawSprite{sprite, 0, double(i % 8) * 8, double(i / 8) * 8});
    }
    SoftwareOutput at_once(64, 48), from_worker(64, 48);
    Renderer(at_once.renderer(), game).draw(list, surfaces, {0, 0, 64, 48});
    Renderer renderer = make_renderer(from_worker.renderer());
    ASSERT_TRUE(keep_trying([&] {
        renderer.draw(list, surfaces, {0, 0, 64, 48});
        return renderer.cached_bytes() == 40 * square_bytes(8) * 6 / 8;
    }));
    renderer.draw(list, surfaces, {0, 0, 64, 48});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            expect_colour(from_worker.pixel_at(x, y), at_once.pixel_at(x, y),
                          "at " + std::to_string(x) + "," + std::to_string(y));
}

TEST_F(BackgroundRendererTest, OnlyTheNewestResolutionAskedForIsRasterisedAndOnlyOnce) {
    SoftwareOutput output(64, 48);
    Renderer renderer = make_renderer(output.renderer());
    const DrawSprite held{held_sprite, 0, 0, 0}, target{red_sprite, 0, 10, 0}, last{blue_green_sprite, 0, 0, 10};
    renderer.draw(zoomed(1, {held, target, last}), surfaces, {0, 0, 64, 48});
    HeldArt art = hold_worker();
    renderer.draw(zoomed(2, {held, target}), surfaces, {0, 0, 64, 48});  // the held sprite first, then the target
    ASSERT_TRUE(art.reader_came()) << "the worker never read the held art";
    for (int round = 0; round < 3; ++round) {
        renderer.draw(zoomed(2, {held}), surfaces, {0, 0, 64, 48});    // being rasterised: not queued again
        renderer.draw(zoomed(3, {target}), surfaces, {0, 0, 64, 48});  // replaces the waiting 2x, queued once
    }
    renderer.draw(zoomed(3, {last}), surfaces, {0, 0, 64, 48});  // queued behind everything else
    ASSERT_TRUE(art.release());

    // One worker takes the frames in the order queued: once the last has arrived, all have.
    const DisplayList list = zoomed(3, {target, last});
    ASSERT_TRUE(keep_trying([&] {
        renderer.draw(list, surfaces, {0, 0, 64, 48});
        return renderer.background_results() >= 3;
    }));
    EXPECT_EQ(renderer.background_results(), 3u) << "held 2x, target 3x, last 3x";
    // The held frame, not drawn since its 2x arrived, keeps both; the others only their 3x.
    EXPECT_EQ(renderer.cached_bytes(), square_bytes(8) + square_bytes(16) + 2 * square_bytes(24));
}

TEST_F(BackgroundRendererTest, FrameTheWorkerCannotRasteriseIsThrownByALaterDraw) {
    folder.write_art("changing.svg", test::solid_svg(8, 8, "#ff0000"));
    const int changing = add("changing.svg");
    SoftwareOutput output(64, 48);
    Renderer renderer = make_renderer(output.renderer());
    renderer.draw(zoomed(1, {DrawSprite{changing, 0, 0, 0}}), surfaces, {0, 0, 64, 48});
    folder.write_art("changing.svg", "<svg");
    std::string failure;
    const DisplayList doubled = zoomed(2, {DrawSprite{changing, 0, 0, 0}});
    const bool thrown = keep_trying([&] {
        try {
            renderer.draw(doubled, surfaces, {0, 0, 64, 48});
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        return !failure.empty();
    });
    ASSERT_TRUE(thrown);
    EXPECT_NE(failure.find("changing.svg"), std::string::npos) << failure;
}

TEST_F(BackgroundRendererTest, DestroyingTheRendererWithWorkPendingStopsTheWorker) {
    SoftwareOutput output(64, 48);
    std::optional<Renderer> renderer(std::in_place, output.renderer(), game, Renderer::default_cache_bytes,
                                     Renderer::Rasterising::in_background);
    const DrawSprite held{held_sprite, 0, 0, 0}, red{red_sprite, 0, 10, 0}, last{blue_green_sprite, 0, 0, 10};
    renderer->draw(zoomed(1, {held, red, last}), surfaces, {0, 0, 64, 48});
    HeldArt art = hold_worker();
    renderer->draw(zoomed(2, {held, red, last}), surfaces, {0, 0, 64, 48});
    ASSERT_TRUE(art.reader_came()) << "the worker never read the held art";  // one running, two waiting
    const std::jthread releaser([&] { art.release(); });
    renderer.reset();  // the running rasterisation ends once released, the waiting ones are dropped
    SUCCEED();
}

}  // namespace
}  // namespace pm
