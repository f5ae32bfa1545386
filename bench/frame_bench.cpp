// The cost of one frame (runner stages plus drawing with the software renderer) on the title and the
// main menu, and the start-up time from loading the game data to the first drawn frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "Game/game.hpp"
#include "platform/data/loader.hpp"
#include "platform/render/renderer.hpp"
#include "platform/runtime/runner.hpp"

namespace {

const std::filesystem::path data_folder = std::filesystem::path(PELLOMAR_SOURCE_DIR) / "data";

class BenchHost : public pm::Host {
public:
    int window_width() const override { return 1024; }
    int window_height() const override { return 768; }
    void set_window_size(int, int) override {}
    void open_url(const std::string&) override {}
};

// A software renderer at the design size, as headless screenshots use.
struct Canvas {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
        SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> sdl{SDL_CreateSoftwareRenderer(surface.get()),
                                                                       SDL_DestroyRenderer};
};

struct Game {
    pm::data::GameData data = pm::data::load_game(data_folder);
    pm::Registry registry;
    BenchHost host;
    std::ostringstream console;
    std::unique_ptr<pm::Runner> runner;
    Game() {
        game::register_all(registry);
        runner = std::make_unique<pm::Runner>(data, registry, host, console, true);
        runner->start();
    }
};

// Pointer positions that the frames cycle through, so hover changes are part of the cost.
void run_frames(benchmark::State& state, bool main_menu) {
    Game game;
    Canvas canvas;
    pm::Renderer renderer(canvas.sdl.get(), game.data);
    if (main_menu) {
        pm::FrameInput click{512, 560, true, {}, {}};
        auto* start = game.runner->first_of_object(game.data.find_object("o1_title_button_start"));
        const auto& sprite = game.data.sprites[std::size_t(game.data.objects[std::size_t(start->object)].sprite)];
        click.pointer_x = start->x - sprite.origin_x + sprite.width / 2.0;
        click.pointer_y = start->y - sprite.origin_y + sprite.height / 2.0;
        game.runner->frame(click);
    }
    const double points[][2] = {{100, 100}, {300, 500}, {450, 260}, {700, 120}, {820, 520}};
    std::size_t i = 0;
    for (auto _ : state) {
        pm::FrameInput input{points[i % 5][0], points[i % 5][1], false, {}, {}};
        ++i;
        if (game.runner->frame(input))
            renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
    }
    if (game.runner->stopped()) state.SkipWithError(game.runner->error()->c_str());
}

void BM_TitleFrame(benchmark::State& state) { run_frames(state, false); }
void BM_MainMenuFrame(benchmark::State& state) { run_frames(state, true); }

void BM_StartUpToFirstDrawnFrame(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        Canvas canvas;
        pm::Renderer renderer(canvas.sdl.get(), game.data);
        while (!game.runner->frame({}) && !game.runner->stopped()) {
        }
        renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
    }
}

}  // namespace

BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
