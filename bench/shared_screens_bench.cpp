// The glossary, the heaviest of the shared screens: the cost of one frame (runner stages plus drawing with
// the software renderer) while the pointer moves over the menu, the entry from the school's release to the
// first drawn frame with its term pictures rasterised from a cold cache, and a page turn with the ten new
// row titles and the explanation rasterised.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/bench_game.hpp"
#include "platform/render/renderer.hpp"

namespace {

// The game at the school, a canvas and, once made, a renderer with an empty cache.
class School {
public:
    School() { pellomar_bench::walk(game_, pellomar_bench::routes_to_every_room().at("r304_school")); }

    void make_renderer() { renderer_.emplace(canvas_.sdl.get(), pellomar_test::real_data()); }

    // One frame with the pointer at `target`'s centre; the frame is drawn when the runner drew it.
    void frame_over(const std::string& object, bool released) {
        auto [x, y] = *pellomar_bench::centre_of(game_, pellomar_bench::id_of(game_, object));
        frame_at(x, y, released);
    }
    bool frame_at(double x, double y, bool released) {
        bool drawn = game_.runner->frame({x, y, released, {}, {}});
        if (drawn && renderer_) renderer_->draw(game_.runner->display(), game_.runner->surfaces(), {0, 0, 1024, 768});
        return drawn;
    }
    // Frames with the pointer still until one is drawn.
    void until_drawn(const std::string& object) {
        auto [x, y] = *pellomar_bench::centre_of(game_, pellomar_bench::id_of(game_, object));
        while (!frame_at(x, y, false) && !game_.runner->stopped()) {
        }
    }
    bool in_glossary(benchmark::State& state) {
        if (game_.room() == "r_glossary") return true;
        state.SkipWithError(("ended in " + game_.room()).c_str());
        return false;
    }

private:
    pellomar_test::RealGame game_;
    pellomar_bench::Canvas canvas_;
    std::optional<pm::Renderer> renderer_;
};

// Over rows 1, 4 and 9, between two rows, and over the explanation: the hover marker moves and hides.
void BM_GlossaryFrame(benchmark::State& state) {
    School school;
    school.frame_over("o34_glossary", false);
    school.frame_over("o34_glossary", true);
    school.make_renderer();
    const double points[][2] = {{150, 200}, {150, 350}, {150, 600}, {150, 226}, {600, 400}};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % std::size(points)];
        school.frame_at(p[0], p[1], false);
    }
    school.in_glossary(state);
}

void BM_GlossaryEntry(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        School school;
        school.frame_over("o34_glossary", false);
        state.ResumeTiming();
        school.make_renderer();
        school.frame_over("o34_glossary", true);
        school.until_drawn("ox_glossary_slides");
        state.PauseTiming();
        school.in_glossary(state);
        state.ResumeTiming();
    }
}

// The release on the down button and the frame it draws, on a page not drawn before.
void BM_GlossaryPageTurn(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        School school;
        school.frame_over("o34_glossary", false);
        school.frame_over("o34_glossary", true);
        school.make_renderer();
        school.frame_over("ox_glossary_button_down", false);
        state.ResumeTiming();
        school.frame_over("ox_glossary_button_down", true);
        state.PauseTiming();
        school.in_glossary(state);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_GlossaryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlossaryEntry)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GlossaryPageTurn)->Unit(benchmark::kMillisecond)->Iterations(5);
