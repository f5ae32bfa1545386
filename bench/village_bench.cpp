// The village's rooms: the cost of one frame (runner stages plus drawing with the software renderer)
// and of entering each room, from the release that asks for it to its first drawn frame with every
// picture of that frame rasterised from a cold cache.
#include <benchmark/benchmark.h>

#include "bench/bench_game.hpp"
#include "platform/render/renderer.hpp"

namespace {

using pellomar_bench::Canvas;
using pellomar_test::RealGame;

// The route of every village room: the rooms whose code starts with 3.
const std::map<std::string, std::vector<int>>& village_routes() {
    static const auto routes = [] {
        auto all = pellomar_bench::routes_to_every_room();  // a copy, narrowed to the village
        std::erase_if(all, [](const auto& route) { return !route.first.starts_with("r3"); });
        return all;
    }();
    return routes;
}

// The room's frames, the pointer moving over five points so that hover changes are part of the cost.
void room_frame(benchmark::State& state, const std::string& room, const std::vector<int>& route) {
    RealGame game;
    pellomar_bench::walk(game, route);
    constexpr double points[][2] = {{100, 100}, {300, 500}, {450, 260}, {700, 120}, {820, 520}};
    pellomar_bench::drawn_frames(state, game, points);
    if (game.room() != room) state.SkipWithError(("ended in " + game.room()).c_str());
}

void room_entry(benchmark::State& state, const std::string& room, const std::vector<int>& route) {
    for (auto _ : state) {
        state.PauseTiming();
        RealGame game;
        pellomar_bench::walk(game, {route.begin(), route.end() - 1});
        auto [x, y] = *pellomar_bench::centre_of(game, route.back());
        game.runner->frame({x, y, false, {}, {}});
        Canvas canvas;
        state.ResumeTiming();
        pm::Renderer renderer(canvas.sdl.get(), pellomar_test::real_data());
        game.runner->frame({x, y, true, {}, {}});
        while (!game.runner->frame({x, y, false, {}, {}}) && !game.runner->stopped()) {
        }
        renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
        state.PauseTiming();
        if (game.room() != room) state.SkipWithError(("ended in " + game.room()).c_str());
        state.ResumeTiming();
    }
}

[[maybe_unused]] const bool registered = [] {
    for (const auto& [room, route] : village_routes()) {
        benchmark::RegisterBenchmark(("VillageFrame/" + room).c_str(), room_frame, room, route)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("VillageRoomEntry/" + room).c_str(), room_entry, room, route)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    return true;
}();

}  // namespace
