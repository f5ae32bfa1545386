// The cost of one frame (runner stages plus drawing with the software renderer) on the title and the
// main menu, and the start-up time from loading the game data to the first drawn frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/render/renderer.hpp"
#include "bench/bench_game.hpp"

namespace {

using pellomar_test::RealGame;

using pellomar_bench::Canvas;

// The pointer goes over the map's areas, so hover changes are part of the cost.
constexpr double menu_points[][2] = {{100, 100}, {300, 500}, {450, 260}, {700, 120}, {820, 520}};

void run_frames(benchmark::State& state, bool main_menu) {
    RealGame game;
    if (main_menu) game.click("o1_title_button_start");
    pellomar_bench::drawn_frames(state, game, menu_points);
}

void BM_TitleFrame(benchmark::State& state) { run_frames(state, false); }
void BM_MainMenuFrame(benchmark::State& state) { run_frames(state, true); }

// Loading the data folder, starting the first room, running frames until one is drawn, and drawing it.
void BM_StartUpToFirstDrawnFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto data = pm::data::load_game(std::filesystem::path(PELLOMAR_SOURCE_DIR) / "data");
        pm::Registry registry;
        game::register_all(registry);
        pellomar_test::SilentHost host;
        std::ostringstream console;
        pm::Runner runner(data, registry, host, console, false);
        runner.start();
        while (!runner.frame({}) && !runner.stopped()) {
        }
        Canvas canvas;
        pm::Renderer(canvas.sdl.get(), data).draw(runner.display(), runner.surfaces(), {0, 0, 1024, 768});
    }
}

}  // namespace

BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
