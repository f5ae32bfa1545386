// Cost of the picture side: rasterising a text frame, and drawing a room's worth of cached sprites with
// SDL's software renderer (the headless and screenshot path), at the design size and in a letterbox twice
// as large, where the sprites come from textures of twice the resolution; and drawing a room while the
// camera zooms, with new resolutions rasterised on first use or in the background.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/render/rasterizer.hpp"
#include "platform/render/renderer.hpp"
#include "tests/render/render_fixture.hpp"

namespace {

using namespace pm;

constexpr const char* paragraph =
    "People catch <i>Taenia solium</i> by eating raw or undercooked pork that holds cysts. Eggs passed "
    "by a tapeworm carrier reach pigs, and people too, through dirty hands, water and food.";

void rasterise_text_frame(benchmark::State& state) {
    test::DataFolder folder;
    data::GameData game;
    game.folder = folder.path();
    game.catalogs = {{{"paragraph", paragraph}}};
    game.styles["body"] = test::make_style("body", 0x3b2410ff, "left", "top", 22);
    const data::Frame frame{"", {{"paragraph", 0, "body", {10, 10, 780, 100}}}};
    const int sprite = test::add_sprite(game, test::make_sprite("paragraph", 800, 120, {frame}));
    const Rasterizer rasterizer(game);
    for (auto _ : state) benchmark::DoNotOptimize(rasterizer.rasterize(sprite, 0));
}
BENCHMARK(rasterise_text_frame)->Unit(benchmark::kMillisecond);

// A room of twenty tiles over the 1024 x 768 design, optionally over a backdrop that is slow to rasterise.
struct TiledRoom {
    test::DataFolder folder;
    data::GameData game;
    DisplayList list;

    explicit TiledRoom(bool with_backdrop) {
        game.folder = folder.path();
        if (with_backdrop) add_backdrop();
        folder.write_art("tile.svg", test::solid_svg(160, 120, "#7a4b1e", 0.8));
        const int tile = test::add_sprite(game, test::make_sprite("tile", 160, 120, {data::Frame{"tile.svg", {}}}));
        for (int i = 0; i < 20; ++i) list.items.emplace_back(DrawSprite{tile, 0, (i % 5) * 200.0, (i / 5) * 180.0});
    }

    // A radial glow under a dozen blurred ellipses: the blur's cost grows with the resolution.
    void add_backdrop() {
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\">"
                          "<defs><filter id=\"soft\"><feGaussianBlur stdDeviation=\"3\"/></filter>"
                          "<radialGradient id=\"glow\"><stop offset=\"0\" stop-color=\"#fff6d8\"/>"
                          "<stop offset=\"1\" stop-color=\"#7fb0d8\"/></radialGradient></defs>"
                          "<rect width=\"1024\" height=\"768\" fill=\"url(#glow)\"/>";
        for (int i = 0; i < 12; ++i) {
            const int x = (i * 173) % 1024, y = 300 + (i * 97) % 468;
            svg += "<g filter=\"url(#soft)\"><ellipse cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) +
                   "\" rx=\"" + std::to_string(80 + i % 7 * 20) + "\" ry=\"" + std::to_string(40 + i % 5 * 15) +
                   "\" fill=\"#" + (i % 2 ? "5f8f3a" : "3f6f2a") + "\" fill-opacity=\"0.6\"/></g>";
        }
        folder.write_art("backdrop.svg", svg + "</svg>");
        const int backdrop =
            test::add_sprite(game, test::make_sprite("backdrop", 1024, 768, {data::Frame{"backdrop.svg", {}}}));
        list.items.emplace_back(DrawSprite{backdrop, 0, 0, 0});
    }
};

// SDL's software renderer drawing into a memory surface of the given size.
struct SoftwareOutput {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> target;
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> sdl;

    SoftwareOutput(int width, int height)
        : target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface),
          sdl(SDL_CreateSoftwareRenderer(target.get()), SDL_DestroyRenderer) {}
};

// The argument is the letterbox scale: the output is that many times the 1024 x 768 design size.
void draw_cached_sprites(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const TiledRoom room(false);
    const SoftwareOutput output(1024 * scale, 768 * scale);
    const SurfaceStore surfaces;
    Renderer renderer(output.sdl.get(), room.game);
    const Letterbox box{0, 0, 1024.0 * scale, 768.0 * scale};
    renderer.draw(room.list, surfaces, box);  // fills the cache
    for (auto _ : state) {
        renderer.draw(room.list, surfaces, box);
        SDL_RenderFlush(output.sdl.get());
    }
}
BENCHMARK(draw_cached_sprites)->ArgName("letterbox_scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The view of the keypad zoom `frame` frames after it started: 0.1 more every frame from 1 to 3, then back.
void zoom_view(DisplayList& list, int frame) {
    const int steps = frame % 40;
    const double zoom = 1 + 0.1 * std::min(steps, 40 - steps);
    list.view_width = 1024 / zoom;
    list.view_height = 768 / zoom;
}

// The keypad zoom over the backdrop room at 30 frames a second. Only the draws are timed; the worker of
// the background mode goes on between frames, as it does in the window. Arguments: background 1
// rasterises new resolutions on the worker, 0 on first use; cached 1 has every resolution of the zoom
// rasterised before the timing starts. The mean is the cost of a frame, longest_ms the worst stall.
void draw_while_zooming(benchmark::State& state) {
    using enum Renderer::Rasterising;
    const auto rasterising = state.range(0) ? in_background : on_first_use;
    TiledRoom room(true);
    const SoftwareOutput output(1024, 768);
    const SurfaceStore surfaces;
    Renderer renderer(output.sdl.get(), room.game, Renderer::default_cache_bytes, rasterising);
    const Letterbox box{0, 0, 1024, 768};
    const int warm_frames = state.range(1) ? 40 : 1;  // the room's first frame, at the design size, at least
    for (int frame = 0; frame < warm_frames; ++frame) {
        zoom_view(room.list, frame);
        renderer.draw(room.list, surfaces, box);
    }
    using clock = std::chrono::steady_clock;
    constexpr auto frame_period = std::chrono::microseconds(33'333);
    double longest = 0;
    int frame = 0;
    for (auto _ : state) {
        zoom_view(room.list, frame++);
        const auto start = clock::now();
        renderer.draw(room.list, surfaces, box);
        SDL_RenderFlush(output.sdl.get());
        const std::chrono::duration<double> took = clock::now() - start;
        state.SetIterationTime(took.count());
        longest = std::max(longest, took.count());
        std::this_thread::sleep_until(start + frame_period);
    }
    state.counters["longest_ms"] = longest * 1000;
    state.counters["from_worker"] = static_cast<double>(renderer.background_results());
}
BENCHMARK(draw_while_zooming)
    ->ArgNames({"background", "cached"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(80)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
