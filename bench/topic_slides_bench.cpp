// The nine topic rooms: the cost of one frame (the runner's stages alone, and with drawing by the software
// renderer) with the pointer crossing the menu and the page, the time from the release that enters a room to its first
// drawn frame with a cold picture cache, and the walk through every section and page of every topic room
// in both languages, headless (the runner alone) and with every frame drawn.
#include <benchmark/benchmark.h>

#include <memory>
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

// A game whose frames can be drawn with the software renderer, as headless screenshots are.
struct Play {
    RealGame game;
    Canvas canvas;
    std::unique_ptr<pm::Renderer> renderer;

    explicit Play(bool drawn) {
        if (drawn) renderer = std::make_unique<pm::Renderer>(canvas.sdl.get(), pellomar_test::real_data());
    }
    // One frame with the pointer at (x, y); true when the frame was drawn.
    bool step(double x, double y, bool released) {
        bool shown = game.runner->frame({x, y, released, {}, {}});
        if (shown && renderer) renderer->draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
        return shown;
    }
    void release_at(double x, double y) {
        step(x, y, false);
        step(x, y, true);
    }
    // The centre of the first instance of an object in the current room.
    std::pair<double, double> centre(const std::string& object) {
        const pm::InstanceState* inst = game.runner->first_of_object(pellomar_test::real_data().find_object(object));
        if (!inst) throw std::runtime_error(object + " is not in room " + game.room());
        return *pellomar_bench::centre_of(game, inst->id);
    }
    void click(const std::string& object) {
        auto [x, y] = centre(object);
        release_at(x, y);
    }
    void follow(const std::vector<std::string>& targets) {
        for (const std::string& target : targets) click(target);
    }
    void expect_room(benchmark::State& state, std::string_view room) {
        if (game.room() != room) state.SkipWithError(("ended in " + game.room()).c_str());
    }
};

// The pointer over the menu's first bands, between two bands, on the page and on the next button.
const double points[][2] = {{140, 200}, {140, 251}, {100, 226}, {500, 400}, {930, 724}};

// One frame of the room: its steps alone, or its steps and its drawing.
void room_frame(benchmark::State& state, const Way& way, bool drawn) {
    Play play(drawn);
    play.follow(to_building(way));
    play.click(way.topic);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % std::size(points)];
        play.step(p[0], p[1], false);
    }
    play.expect_room(state, way.room);
}

// From the release on the topic button to the first drawn frame of the topic room, its pictures
// rasterised from a cold cache.
void room_entry(benchmark::State& state, const Way& way) {
    for (auto _ : state) {
        state.PauseTiming();
        auto play = std::make_unique<Play>(false);
        play->follow(to_building(way));
        auto [x, y] = play->centre(way.topic);
        play->step(x, y, false);
        state.ResumeTiming();
        play->renderer = std::make_unique<pm::Renderer>(play->canvas.sdl.get(), pellomar_test::real_data());
        play->step(x, y, true);
        while (!play->step(x, y, false) && !play->game.runner->stopped()) {
        }
        state.PauseTiming();
        play->expect_room(state, way.room);
        play.reset();
        state.ResumeTiming();
    }
}

int pages_of(RealGame& game, const std::string& deck) {
    const auto& data = pellomar_test::real_data();
    const pm::InstanceState* slides = game.runner->first_of_object(data.find_object(deck));
    return static_cast<int>(data.sprites[std::size_t(data.objects[std::size_t(slides->object)].sprite)].frames.size()) / 2;
}

// Every section of every topic room, each page in turn, entering each room from the town map.
void walk_every_page(Play& play) {
    play.follow(to_town);
    for (const Way& way : ways) {
        const game::TopicRoom& topic = game::topic_room(way.code);
        play.follow({way.building, way.topic});
        for (int k = 1; k <= topic.sections; ++k) {
            play.release_at(140, 175 + 51 * (k - 1) + 26);  // the middle of band k
            for (int page = 1; page < pages_of(play.game, topic.deck(k)); ++page)
                play.click(topic.object("button_next"));
        }
        play.follow({topic.object("button_close"), "o400_button_town"});
    }
}

// From the start of the game on the title screen, once in each language.
void walk(benchmark::State& state, bool drawn) {
    for (auto _ : state) {
        for (bool french : {false, true}) {
            Play play(drawn);
            if (french) play.click("o1_title_button_language");
            walk_every_page(play);
            play.expect_room(state, "r4_town");
        }
    }
}

[[maybe_unused]] const bool registered = [] {
    using benchmark::RegisterBenchmark, benchmark::kMicrosecond, benchmark::kMillisecond;
    for (const Way& way : ways) {
        const std::string room = way.room;
        RegisterBenchmark(("TopicStep/" + room).c_str(), room_frame, way, false)->Unit(kMicrosecond);
        RegisterBenchmark(("TopicFrame/" + room).c_str(), room_frame, way, true)->Unit(kMicrosecond);
        RegisterBenchmark(("TopicRoomEntry/" + room).c_str(), room_entry, way)->Unit(kMillisecond)->Iterations(5);
    }
    RegisterBenchmark("TopicWalk/headless_both_languages", walk, false)->Unit(kMillisecond)->Iterations(3);
    RegisterBenchmark("TopicWalk/drawn_both_languages", walk, true)->Unit(kMillisecond)->Iterations(1);
    return true;
}();

}  // namespace
