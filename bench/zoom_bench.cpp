// The keypad zoom held in five rooms on SDL's software renderer at 1024 x 768, as the window draws it:
// 25 frames with plus held (twenty zoom steps, then the view stays at 3), then 25 with minus held, one
// frame every 33.3 ms with the worker rasterising between frames. Each frame's runner stages and draw are
// timed: mean, median and worst, and the frames over the 33 ms budget. Beside it, in the same run, a
// minimal program's frame: one 1024 x 768 texture drawn at 3 times its size, opaque and blended. Also the
// most the sprite cache held meanwhile.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_game.hpp"
#include "platform/render/renderer.hpp"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto frame_period = std::chrono::microseconds(33'333);
constexpr int frames_per_key = 25;

// The window's software renderer draws into a surface of the display's pixel format.
struct WindowLikeOutput {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
        SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> sdl{SDL_CreateSoftwareRenderer(surface.get()),
                                                                       SDL_DestroyRenderer};
};

struct FrameTimes {
    std::vector<double> ms;

    void report(benchmark::State& state, const std::string& prefix) const {
        std::vector<double> sorted = ms;
        std::ranges::sort(sorted);
        state.counters[prefix + "mean_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
        state.counters[prefix + "median_ms"] = sorted[sorted.size() / 2];
        state.counters[prefix + "worst_ms"] = sorted.back();
    }
    double median() const {
        std::vector<double> sorted = ms;
        std::ranges::sort(sorted);
        return sorted[sorted.size() / 2];
    }
};

// Runs `frame` once per frame period and times each call.
template <class Frame>
FrameTimes paced(int frames, Frame frame) {
    FrameTimes times;
    for (int i = 0; i < frames; ++i) {
        const auto start = clock_type::now();
        frame(i);
        times.ms.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
        std::this_thread::sleep_until(start + frame_period);
    }
    return times;
}

// The minimal program: one texture, drawn at 3 times its size around the output's centre.
FrameTimes minimal_program_frames(SDL_BlendMode blend) {
    WindowLikeOutput output;
    std::unique_ptr<SDL_Texture, decltype(&SDL_DestroyTexture)> texture{
        SDL_CreateTexture(output.sdl.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1024, 768),
        SDL_DestroyTexture};
    std::vector<Uint32> pixels(1024 * 768);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Uint32(i * 2654435761u) | 0xff000000u;
    SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), 1024 * 4);
    SDL_SetTextureBlendMode(texture.get(), blend);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    const SDL_FRect target{-1024, -768, 3072, 2304};
    return paced(2 * frames_per_key, [&](int) {
        SDL_RenderClear(output.sdl.get());
        SDL_RenderCopyF(output.sdl.get(), texture.get(), nullptr, &target);
        SDL_RenderFlush(output.sdl.get());
    });
}

// The room reached, drawn still for a second so that the worker's texts are in, then the held zoom.
void held_zoom(benchmark::State& state, const std::string& room) {
    for (auto _ : state) {
        pellomar_test::RealGame game;
        pellomar_bench::walk(game, pellomar_bench::routes_to_every_room().at(room));
        if (game.room() != room) return state.SkipWithError(("ended in " + game.room()).c_str());
        WindowLikeOutput output;
        pm::Renderer renderer(output.sdl.get(), pellomar_test::real_data(), pm::Renderer::default_cache_bytes,
                              pm::Renderer::Rasterising::in_background);
        std::size_t peak_bytes = 0;
        const auto frame = [&](std::vector<int> held) {
            game.runner->frame({600, 420, false, {}, std::move(held)});
            renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
            SDL_RenderFlush(output.sdl.get());
            peak_bytes = std::max(peak_bytes, renderer.cached_bytes());
        };
        paced(30, [&](int) { frame({}); });
        const FrameTimes zoom = paced(2 * frames_per_key, [&](int i) {
            frame({i < frames_per_key ? pm::vk_add : pm::vk_subtract});
        });
        const FrameTimes opaque = minimal_program_frames(SDL_BLENDMODE_NONE);
        const FrameTimes blended = minimal_program_frames(SDL_BLENDMODE_BLEND);
        zoom.report(state, "");
        state.counters["over_33ms"] = double(std::ranges::count_if(zoom.ms, [](double ms) { return ms > 33; }));
        state.counters["minimal_opaque_median_ms"] = opaque.median();
        state.counters["minimal_blended_median_ms"] = blended.median();
        state.counters["median_per_minimal_blended"] = zoom.median() / blended.median();
        state.counters["peak_cache_MB"] = double(peak_bytes) / (1 << 20);
    }
}

}  // namespace

BENCHMARK_CAPTURE(held_zoom, glossary, std::string("r_glossary"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(held_zoom, topic_room_r421, std::string("r421_diagnosis"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(held_zoom, village_map, std::string("r3_village"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(held_zoom, main_menu, std::string("r2_main_menu"))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(held_zoom, town_map, std::string("r4_town"))->Iterations(1)->Unit(benchmark::kSecond);
