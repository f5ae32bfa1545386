// The application in a real window (it needs a display; under Xvfb for a machine without one): the
// resident memory after one and after two walks of every room in both languages (and each walk's time)
// and after a zoom to the maximum and back, the time of each room's entry from the release to the presented frame, worst first,
// the share of one core the window loop uses on a still screen over 10 s, and the gaps between the frames
// it presents while the keypad zoom is held on the title. Also the soak's speed.
#include <SDL.h>
#include <dlfcn.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/bench_game.hpp"
#include "platform/render/renderer.hpp"
#include "platform/shell/window_loop.hpp"
#include "tests/soak/soak.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

double resident_megabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A window with the renderer the application uses, drawing every frame the runner draws.
class Window {
public:
    Window()
        : window_(SDL_CreateWindow("Pellomar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, 0),
                  SDL_DestroyWindow),
          sdl_(window_ ? pm::make_window_renderer(window_.get()) : pm::WindowRenderer(nullptr, SDL_DestroyRenderer)) {
        if (sdl_)
            renderer_.emplace(sdl_.get(), pellomar_test::real_data(), pm::Renderer::default_cache_bytes,
                              pm::Renderer::Rasterising::in_background);
    }
    bool ok() const { return renderer_.has_value(); }

    // One frame; true when it was drawn and presented.
    bool frame(pellomar_test::RealGame& game, const pm::FrameInput& input) {
        if (!game.runner->frame(input)) return false;
        renderer_->draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
        SDL_RenderPresent(sdl_.get());
        return true;
    }

    // Walks to the room; returns the milliseconds from the last release to the first presented frame.
    double enter(pellomar_test::RealGame& game, const std::vector<int>& route) {
        double entry_ms = 0;
        for (std::size_t i = 0; i < route.size(); ++i) {
            const auto centre = pellomar_bench::centre_of(game, route[i]);
            if (!centre) break;
            frame(game, {centre->first, centre->second, false, {}, {}});
            const auto start = clock_type::now();
            frame(game, {centre->first, centre->second, true, {}, {}});
            while (!frame(game, {centre->first, centre->second, false, {}, {}}) && !game.runner->stopped()) {
            }
            entry_ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        }
        return entry_ms;
    }

private:
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_;
    pm::WindowRenderer sdl_;
    std::optional<pm::Renderer> renderer_;
};

struct SdlVideo {
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ~SdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// Every room in English, then every room in French (the language button first), each from the title.
std::vector<std::pair<std::string, std::vector<int>>> walk_of_every_room() {
    const auto& routes = pellomar_bench::routes_to_every_room();
    pellomar_test::RealGame title;
    const int language_button = pellomar_bench::id_of(title, "o1_title_button_language");
    std::vector<std::pair<std::string, std::vector<int>>> walk;
    for (int language : {0, 1})
        for (const auto& [room, route] : routes) {
            std::vector<int> path = route;
            if (language == 1) path.insert(path.begin(), language_button);
            walk.emplace_back(room + (language == 1 ? " (fr)" : ""), path);
        }
    return walk;
}

void BM_WindowWalkOfEveryRoom(benchmark::State& state) {
    SdlVideo video;
    Window window;
    if (!video.ok || !window.ok()) return state.SkipWithError("no window can be opened here");
    const auto walk = walk_of_every_room();
    std::vector<std::pair<double, std::string>> entries;
    std::vector<double> after_walk, walk_seconds;
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            const auto start = clock_type::now();
            for (const auto& [room, route] : walk) {
                pellomar_test::RealGame game;
                const double ms = window.enter(game, route);
                if (round == 0) entries.emplace_back(ms, room);
            }
            walk_seconds.push_back(std::chrono::duration<double>(clock_type::now() - start).count());
            after_walk.push_back(resident_megabytes());
        }
        pellomar_test::RealGame game;
        window.enter(game, pellomar_bench::routes_to_every_room().at("r3_village"));
        for (int key : {pm::vk_add, pm::vk_subtract})
            for (int step = 0; step < 25; ++step) window.frame(game, {512, 384, false, {}, {key}});
        for (int step = 0; step < 60; ++step) window.frame(game, {512, 384, false, {}, {}});
    }
    std::ranges::sort(entries, std::greater{});
    std::cout << "Room entry in the window, worst first (ms):\n";
    for (const auto& [ms, room] : entries) std::cout << "  " << room << ": " << ms << '\n';
    state.counters["rss_after_walk_1_MB"] = after_walk.at(0);
    state.counters["rss_after_walk_2_MB"] = after_walk.at(1);
    state.counters["walk_1_s"] = walk_seconds.at(0);
    state.counters["walk_2_s"] = walk_seconds.at(1);
    state.counters["rss_after_zoom_MB"] = resident_megabytes();
    state.counters["worst_entry_ms"] = entries.front().first;
}

// Runs the real window loop from the title while, 3 s after its start, a user thread does `act`; the
// window is closed when that is done. False when no window can be opened.
bool run_window_while(const std::function<void()>& act) {
    std::jthread user([&act] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        act();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    pm::Registry registry;
    game::register_all(registry);
    std::ostringstream console;
    return pm::run_window(pellomar_test::real_data(), registry, console) != 2;
}

// The real window loop on the title screen, left still: its CPU time over 10 s after 3 s of start.
void BM_WindowStillScreenCoreShare(benchmark::State& state) {
    for (auto _ : state) {
        double share = 0;
        const bool ran = run_window_while([&share] {
            const double before = cpu_seconds();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            share = (cpu_seconds() - before) / 10;
        });
        if (!ran) return state.SkipWithError("no window can be opened here");
        state.counters["core_share_percent"] = share * 100;
    }
}

// The times of the frames the window presents, while recording: SDL's own present is called through.
struct Presents {
    std::mutex lock;
    std::atomic<bool> recording = false;
    std::vector<clock_type::time_point> times;
};
Presents& presents() {
    static Presents recorded;
    return recorded;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto present = reinterpret_cast<void (*)(SDL_Renderer*)>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    present(renderer);
    Presents& recorded = presents();
    const std::scoped_lock lock(recorded.lock);
    if (recorded.recording) recorded.times.push_back(clock_type::now());
}

namespace {

void push_key(Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

// The real window loop on the title, keypad plus and minus held in turn for 0.6 s each over 9.6 s after
// 3 s of start, so that the view changes in every step (twenty steps reach the zoom's limits): the median
// and worst gap between presented frames, and the frames presented.
void BM_WindowHeldZoomPresentGaps(benchmark::State& state) {
    for (auto _ : state) {
        const bool ran = run_window_while([] {
            presents().recording = true;
            for (int hold = 0; hold < 16; ++hold) {
                const SDL_Keycode key = hold % 2 ? SDLK_KP_MINUS : SDLK_KP_PLUS;
                push_key(SDL_KEYDOWN, key);
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                push_key(SDL_KEYUP, key);
            }
            presents().recording = false;
        });
        if (!ran) return state.SkipWithError("no window can be opened here");
        const std::scoped_lock lock(presents().lock);
        const auto& times = presents().times;
        std::vector<double> gaps;
        for (std::size_t i = 1; i < times.size(); ++i)
            gaps.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        std::ranges::sort(gaps);
        if (gaps.empty()) return state.SkipWithError("no frame was presented");
        state.counters["presented"] = double(times.size());
        state.counters["gap_median_ms"] = gaps[gaps.size() / 2];
        state.counters["gap_worst_ms"] = gaps.back();
    }
}

void BM_SoakFramesPerSecond(benchmark::State& state) {
    pm::Registry registry;
    game::register_all(registry);
    for (auto _ : state) {
        const auto report = pellomar_soak::soak(pellomar_test::real_data(), registry, 20000, 7);
        if (!report.error.empty()) state.SkipWithError(report.error.c_str());
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}

}  // namespace

BENCHMARK(BM_WindowWalkOfEveryRoom)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WindowStillScreenCoreShare)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WindowHeldZoomPresentGaps)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SoakFramesPerSecond)->Unit(benchmark::kSecond)->Iterations(1);
