// The town and the city: the video extension decoding the humane-killing film beside the ffmpeg tool
// decoding the same file, both as frames per second; and one step and one draw of the town map.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_game.hpp"
#include "platform/render/renderer.hpp"
#include "platform/video/video.hpp"

namespace {

using pellomar_bench::Canvas;
using pellomar_test::RealGame;

const std::string& film() {
    static const std::string path =
        (std::filesystem::path(PELLOMAR_SOURCE_DIR) / "data" / "proper_slaughtering_of_a_pig.webm").string();
    return path;
}
constexpr double film_frame_seconds = 1.0 / 25;

// Plays the film to its end through the extension, grabbing every frame; returns the frames grabbed.
std::int64_t decode_film(std::ostream& console) {
    pm::VideoExtension videos(true, console);
    const int handle = videos.add(film());
    std::vector<std::uint8_t> frame(std::size_t(videos.width(handle) * videos.height(handle) * 4));
    std::int64_t frames = 0;
    videos.play(handle);
    for (; videos.is_playing(handle); ++frames) {
        videos.grab_frame(handle, frame);
        videos.advance(film_frame_seconds);
    }
    benchmark::DoNotOptimize(frame.data());
    return frames;
}

void BM_FilmThroughExtension(benchmark::State& state) {
    std::ostringstream console;
    std::int64_t frames = 0;
    for (auto _ : state) frames += decode_film(console);
    if (!console.str().empty()) state.SkipWithError(console.str().c_str());
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_film"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FilmThroughExtension)->Unit(benchmark::kMillisecond)->UseRealTime();

// `ffmpeg -i FILE -f null -`, timed from outside; its rate counts the frames the extension grabbed.
void BM_FilmThroughFfmpegTool(benchmark::State& state) {
    std::ostringstream console;
    const double frames = double(decode_film(console));
    const std::string command = "ffmpeg -nostdin -v error -i '" + film() + "' -f null -";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the ffmpeg tool failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(frames * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilmThroughFfmpegTool)->Unit(benchmark::kMillisecond)->UseManualTime();

// The pointer goes round the four buildings, their overlap, the book store caption and the sky, so
// every step changes what is hovered.
constexpr double town_points[][2] = {{174, 418}, {530, 450}, {664, 414}, {910, 461}, {900, 730}, {500, 150}};

// Walks from the title into the town map, the way the benchmarks' explorer found.
RealGame& town(RealGame& game) {
    static const std::vector<int> route = pellomar_bench::routes_to_every_room().at("r4_town");
    pellomar_bench::walk(game, route);
    return game;
}

void BM_TownMapStep(benchmark::State& state) {
    RealGame game;
    town(game);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = town_points[i++ % std::size(town_points)];
        benchmark::DoNotOptimize(game.runner->frame({p[0], p[1], false, {}, {}}));
    }
    if (game.room() != "r4_town") state.SkipWithError(("ended in " + game.room()).c_str());
}
BENCHMARK(BM_TownMapStep)->Unit(benchmark::kMicrosecond);

// Draws the map as it stands with each of the points hovered, every picture already rasterised.
void BM_TownMapDraw(benchmark::State& state) {
    RealGame game;
    town(game);
    std::vector<pm::DisplayList> shown;
    for (const auto& p : town_points) {
        game.runner->frame({p[0], p[1], false, {}, {}});
        shown.push_back(game.runner->display());
    }
    Canvas canvas;
    pm::Renderer renderer(canvas.sdl.get(), pellomar_test::real_data());
    for (const auto& list : shown) renderer.draw(list, game.runner->surfaces(), {0, 0, 1024, 768});
    std::size_t i = 0;
    for (auto _ : state) renderer.draw(shown[i++ % shown.size()], game.runner->surfaces(), {0, 0, 1024, 768});
}
BENCHMARK(BM_TownMapDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
