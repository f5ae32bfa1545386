// The nine topic rooms: the cost of one frame (runner stages plus drawing with the software renderer) with
// the pointer crossing the menu and the page, the time from the release that enters a room to its first
// drawn frame with a cold picture cache, and the walk through every section and page of every topic room
// in both languages, headless (the runner alone) and with every frame drawn.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Game/topic_slides/topic_slides.hpp"
#include "bench/bench_game.hpp"
#include "platform/render/renderer.hpp"

namespace {

using pellomar_bench::Canvas;
using pellomar_test::RealGame;

// How a user reaches each topic room from the town map.
struct Way {
    std::string_view code;
    const char* room;
    const char* building;
    const char* topic;
};

const Way ways[] = {
    {"412", "r412_meat_inspection", "o4_slaughter_house", "o41_button_meat_inspection"},
    {"421", "r421_diagnosis", "o4_veterinary_clinic", "o42_button_diagnosis"},
    {"422", "r422_risk_factors", "o4_veterinary_clinic", "o42_button_risk_factors"},
    {"423", "r423_treatment", "o4_veterinary_clinic", "o42_button_treatment"},
    {"424", "r424_prevention", "o4_veterinary_clinic", "o42_button_prevention"},
    {"431", "r431_diagnosis", "o4_hospital", "o43_button_diagnosis"},
    {"432", "r432_risk_factors", "o4_hospital", "o43_button_risk_factors"},
    {"433", "r433_treatment", "o4_hospital", "o43_button_treatment"},
    {"434", "r434_prevention", "o4_hospital", "o43_button_prevention"},
};

const std::vector<std::string> to_town = {"o1_title_button_start", "o2_main_menu_town_rollover"};

std::vector<std::string> to_building(const Way& way) {
    std::vector<std::string> path = to_town;
    path.push_back(way.building);
    return path;
}

// The pointer over the menu's first bands, between two bands, on the page and on the next button.
const double points[][2] = {{140, 200}, {140, 251}, {100, 226}, {500, 400}, {930, 724}};

void room_frame(benchmark::State& state, const Way& way) {
    RealGame game;
    std::vector<std::string> path = to_building(way);
    path.push_back(way.topic);
    pellomar_bench::walk(game, path);
    Canvas canvas;
    pm::Renderer renderer(canvas.sdl.get(), pellomar_test::real_data());
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % std::size(points)];
        if (game.runner->frame({p[0], p[1], false, {}, {}}))
            renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
    }
    if (game.room() != way.room) state.SkipWithError(("ended in " + game.room()).c_str());
}

void room_entry(benchmark::State& state, const Way& way) {
    for (auto _ : state) {
        state.PauseTiming();
        RealGame game;
        pellomar_bench::walk(game, to_building(way));
        auto [x, y] = pellomar_bench::centre_of(game, way.topic);
        game.runner->frame({x, y, false, {}, {}});
        Canvas canvas;
        state.ResumeTiming();
        pm::Renderer renderer(canvas.sdl.get(), pellomar_test::real_data());
        game.runner->frame({x, y, true, {}, {}});
        while (!game.runner->frame({x, y, false, {}, {}}) && !game.runner->stopped()) {
        }
        renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
        state.PauseTiming();
        if (game.room() != way.room) state.SkipWithError(("ended in " + game.room()).c_str());
        state.ResumeTiming();
    }
}

// Releases the button at (x, y), drawing every frame when a renderer is given.
void release_at(RealGame& game, pm::Renderer* renderer, double x, double y) {
    for (bool released : {false, true}) {
        if (game.runner->frame({x, y, released, {}, {}}) && renderer)
            renderer->draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
    }
}

void click(RealGame& game, pm::Renderer* renderer, const std::string& target) {
    auto [x, y] = pellomar_bench::centre_of(game, target);
    release_at(game, renderer, x, y);
}

int pages_of(RealGame& game, int deck) {
    const auto& data = pellomar_test::real_data();
    const pm::InstanceState* slides = game.runner->find_instance(deck);
    return static_cast<int>(data.sprites[std::size_t(data.objects[std::size_t(slides->object)].sprite)].frames.size()) / 2;
}

// Every section of every topic room, each page in turn, entering each room from the town map.
void walk_every_page(RealGame& game, pm::Renderer* renderer) {
    for (const std::string& target : to_town) click(game, renderer, target);
    for (const Way& way : ways) {
        const game::TopicRoom& topic = *std::find_if(game::topic_rooms().begin(), game::topic_rooms().end(),
                                                     [&](const game::TopicRoom& t) { return t.code == way.code; });
        click(game, renderer, way.building);
        click(game, renderer, way.topic);
        for (int k = 1; k <= topic.sections(); ++k) {
            release_at(game, renderer, 140, 175 + 51 * (k - 1) + 26);  // the middle of band k
            for (int page = 1; page < pages_of(game, topic.decks[std::size_t(k - 1)]); ++page)
                click(game, renderer, topic.object("button_next"));
        }
        click(game, renderer, topic.object("button_close"));
        click(game, renderer, "o400_button_town");
    }
}

void walk(benchmark::State& state, bool drawn) {
    for (auto _ : state) {
        for (bool french : {false, true}) {
            state.PauseTiming();
            RealGame game;
            Canvas canvas;
            std::unique_ptr<pm::Renderer> renderer;
            if (drawn) renderer = std::make_unique<pm::Renderer>(canvas.sdl.get(), pellomar_test::real_data());
            state.ResumeTiming();
            if (french) click(game, renderer.get(), "o1_title_button_language");
            walk_every_page(game, renderer.get());
            state.PauseTiming();
            if (game.room() != "r4_town") state.SkipWithError(("ended in " + game.room()).c_str());
            state.ResumeTiming();
        }
    }
}

[[maybe_unused]] const bool registered = [] {
    for (const Way& way : ways) {
        benchmark::RegisterBenchmark((std::string("TopicFrame/") + way.room).c_str(), room_frame, way)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("TopicRoomEntry/") + way.room).c_str(), room_entry, way)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("TopicWalk/headless_both_languages", walk, false)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("TopicWalk/drawn_both_languages", walk, true)->Unit(benchmark::kMillisecond)->Iterations(1);
    return true;
}();

}  // namespace
