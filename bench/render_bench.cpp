// Cost of the picture side: rasterising a text frame, and drawing a room's worth of cached sprites with
// SDL's software renderer (the headless and screenshot path), at the design size and in a letterbox twice
// as large, where the sprites come from textures of twice the resolution.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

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

// The argument is the letterbox scale: the output is that many times the 1024 x 768 design size.
void draw_cached_sprites(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    test::DataFolder folder;
    folder.write_art("tile.svg", test::solid_svg(160, 120, "#7a4b1e", 0.8));
    data::GameData game;
    game.folder = folder.path();
    const int sprite = test::add_sprite(game, test::make_sprite("tile", 160, 120, {data::Frame{"tile.svg", {}}}));
    DisplayList list;
    for (int i = 0; i < 20; ++i) list.items.emplace_back(DrawSprite{sprite, 0, (i % 5) * 200.0, (i / 5) * 180.0});

    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> target(
        SDL_CreateRGBSurfaceWithFormat(0, 1024 * scale, 768 * scale, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
    const std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> sdl(SDL_CreateSoftwareRenderer(target.get()),
                                                                           SDL_DestroyRenderer);
    const SurfaceStore surfaces;
    Renderer renderer(sdl.get(), game);
    const Letterbox box{0, 0, 1024.0 * scale, 768.0 * scale};
    renderer.draw(list, surfaces, box);  // fills the cache
    for (auto _ : state) {
        renderer.draw(list, surfaces, box);
        SDL_RenderFlush(sdl.get());
    }
}
BENCHMARK(draw_cached_sprites)->ArgName("letterbox_scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
