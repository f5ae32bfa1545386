// The village's rooms: the cost of one frame (runner stages plus drawing with the software renderer)
// and of entering each room, from the release that asks for it to its first drawn frame with every
// picture of that frame rasterised from a cold cache.
#include <benchmark/benchmark.h>

#include "bench/bench_game.hpp"
#include "platform/render/renderer.hpp"

namespace {

using pellomar_bench::Canvas;
using pellomar_test::RealGame;

struct Route {
    const char* room;
    std::vector<std::string> before;  // clicks that lead to the room the last click leaves
    std::string last;                 // the click that enters the room
};

const std::vector<std::string> to_village = {"o1_title_button_start", "o2_main_menu_village_rollover"};

std::vector<std::string> then(std::vector<std::string> path, std::initializer_list<std::string> more) {
    path.insert(path.end(), more);
    return path;
}

const std::vector<Route> routes = {
    {"r3_village", {"o1_title_button_start"}, "o2_main_menu_village_rollover"},
    {"r301_pig_keeping", to_village, "100189"},
    {"r302_cooking", to_village, "100190"},
    {"r303_open_defecation", to_village, "100191"},
    {"r304_school", to_village, "100192"},
    {"r3041_life_cycle", then(to_village, {"100192"}), "o34_life_cycle"},
    {"r305_bbq", to_village, "100193"},
    {"r306_pork_market", to_village, "100194"},
    {"r307_slaughtery", to_village, "100195"},
    {"r308_pig_trading", to_village, "100196"},
    {"r309_extension_officer", to_village, "100197"},
    {"r3091_feed_and_water_requirements", then(to_village, {"100197"}), "o39_frame_1"},
    {"r3092_how_to_construct_a_pig_pen", then(to_village, {"100197"}), "o39_frame_2"},
    {"r3093_why_confine_pigs", then(to_village, {"100197"}), "o39_frame_3"},
    {"r310_health_facility", to_village, "100198"},
};

// The room's frames, the pointer moving over five points so that hover changes are part of the cost.
void room_frame(benchmark::State& state, const Route& route) {
    RealGame game;
    pellomar_bench::walk(game, then(route.before, {route.last}));
    Canvas canvas;
    pm::Renderer renderer(canvas.sdl.get(), pellomar_test::real_data());
    const double points[][2] = {{100, 100}, {300, 500}, {450, 260}, {700, 120}, {820, 520}};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % std::size(points)];
        if (game.runner->frame({p[0], p[1], false, {}, {}}))
            renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
    }
    if (game.room() != route.room) state.SkipWithError(("ended in " + game.room()).c_str());
}

void room_entry(benchmark::State& state, const Route& route) {
    for (auto _ : state) {
        state.PauseTiming();
        RealGame game;
        pellomar_bench::walk(game, route.before);
        auto [x, y] = pellomar_bench::centre_of(game, route.last);
        game.runner->frame({x, y, false, {}, {}});
        Canvas canvas;
        state.ResumeTiming();
        pm::Renderer renderer(canvas.sdl.get(), pellomar_test::real_data());
        game.runner->frame({x, y, true, {}, {}});
        while (!game.runner->frame({x, y, false, {}, {}}) && !game.runner->stopped()) {
        }
        renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
        state.PauseTiming();
        if (game.room() != route.room) state.SkipWithError(("ended in " + game.room()).c_str());
        state.ResumeTiming();
    }
}

[[maybe_unused]] const bool registered = [] {
    for (const Route& route : routes) {
        benchmark::RegisterBenchmark((std::string("VillageFrame/") + route.room).c_str(), room_frame, route)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("VillageRoomEntry/") + route.room).c_str(), room_entry, route)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    return true;
}();

}  // namespace
