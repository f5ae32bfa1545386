// Decoding speed of the video extension beside the ffmpeg tool's own decoding of the same file, the
// cost of starting the title room (which holds the intro video's player), and of a drawn frame of the
// title while the intro video plays.
#include "platform/video/video.hpp"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_game.hpp"

namespace {

namespace fs = std::filesystem;

// The intro video when the data folder has it, otherwise a 640x480 VP9 file made for this run.
class BenchVideo {
public:
    BenchVideo() {
        const fs::path intro = fs::path(PELLOMAR_SOURCE_DIR) / "data" / "media_intro.webm";
        if (fs::exists(intro)) {
            path_ = intro.string();
            return;
        }
        made_ = fs::temp_directory_path() / ("pellomar_video_bench_" + std::to_string(::getpid()) + ".webm");
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=8 "
            "-c:v libvpx-vp9 -pix_fmt yuv420p -crf 33 -b:v 0 -deadline realtime '" + made_.string() + "'";
        if (std::system(command.c_str()) == 0) path_ = made_.string();
    }
    ~BenchVideo() {
        if (!made_.empty()) fs::remove(made_);
    }
    BenchVideo(const BenchVideo&) = delete;
    BenchVideo& operator=(const BenchVideo&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    fs::path made_;
};

const std::string& bench_video() {
    static const BenchVideo video;
    return video.path();
}

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds of the children waited for so far: the ffmpeg tool's runs.
double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Beside the wall time, which other work on the machine stretches, the CPU time of every thread (the
// decoder's and FFmpeg's own included) per file.
void BM_ExtensionDecodesWholeFile(benchmark::State& state) {
    const std::string& file = bench_video();
    std::ostringstream console;
    std::int64_t grabs = 0;
    const double cpu_before = process_cpu_seconds();
    for (auto _ : state) {
        pm::VideoExtension videos(true, console);
        const int handle = videos.add(file);
        const auto frame_bytes = static_cast<std::size_t>(videos.width(handle) * videos.height(handle) * 4);
        std::vector<std::uint8_t> frame(frame_bytes);
        videos.play(handle);
        while (videos.is_playing(handle)) {
            videos.grab_frame(handle, frame);
            videos.advance(1.0 / 25);
            ++grabs;
        }
        benchmark::DoNotOptimize(frame.data());
    }
    if (!console.str().empty()) state.SkipWithError(console.str().c_str());
    state.SetLabel(file);
    const auto frames = static_cast<double>(grabs);
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["frames_per_file"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["cpu_s_per_file"] =
        benchmark::Counter(process_cpu_seconds() - cpu_before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExtensionDecodesWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegToolDecodesWholeFile(benchmark::State& state) {
    const std::string command = "ffmpeg -nostdin -v error -i '" + bench_video() + "' -f null -";
    double total_seconds = 0;
    const double cpu_before = children_cpu_seconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (status != 0) {
            state.SkipWithError("the ffmpeg tool failed");
            break;
        }
        state.SetIterationTime(elapsed.count());
        total_seconds += elapsed.count();
    }
    state.SetLabel(bench_video());
    state.counters["ffmpeg_tool_s"] = benchmark::Counter(total_seconds, benchmark::Counter::kAvgIterations);
    state.counters["cpu_s_per_file"] =
        benchmark::Counter(children_cpu_seconds() - cpu_before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FfmpegToolDecodesWholeFile)->Unit(benchmark::kMillisecond)->UseManualTime();

// The language button restarts the title room; each start makes a new intro video player. The CPU time
// counts every thread of the process, the video decoders' included, until the next start.
void BM_TitleRoomStart(benchmark::State& state) {
    pellomar_test::RealGame game;
    const double cpu_before = process_cpu_seconds();
    for (auto _ : state) game.click("o1_title_button_language");
    if (game.runner->stopped()) state.SkipWithError(game.runner->error()->c_str());
    state.counters["cpu_ms_per_start"] =
        benchmark::Counter((process_cpu_seconds() - cpu_before) * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TitleRoomStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drawn frame of the title while the intro video plays: its frame goes from the decoder to the screen.
void BM_TitleFrameWhileTheVideoPlays(benchmark::State& state) {
    pellomar_test::RealGame game;
    game.click("o1_title_button_video");
    constexpr double still[][2] = {{10, 10}};
    pellomar_bench::drawn_frames(state, game, still);
}
BENCHMARK(BM_TitleFrameWhileTheVideoPlays)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
