// Process start to the first drawn frame, as a user waits for it: the real program is started, and a
// probe loaded into it notes the time when the first picture leaves its renderer (presented in the
// window, or read back for a headless screenshot). Three programs are started in turn, round after round,
// so that all see the same load on the machine: a minimal SDL2 program presenting one frame (the
// reference), the application on the real game data, and on a course with 16 times the topic pages made
// from it. Reported: the median of each, and the ratios to the reference and to the real data.
// The window needs a display (Xvfb on a machine without one); headless needs none.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/startup/course_copy.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int rounds = 9;
constexpr int course_times = 16;
constexpr auto patience = std::chrono::seconds(30);

// The environment of this process with the probe preloaded and the given variables added.
std::vector<std::string> probe_environment(const fs::path& time_file, const std::vector<std::string>& extra) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        if (!text.starts_with("LD_PRELOAD=") && !text.starts_with("SDL_VIDEODRIVER=")) variables.push_back(text);
    }
    variables.push_back(std::string("LD_PRELOAD=") + PELLOMAR_FIRST_PICTURE_PROBE);
    variables.push_back("PELLOMAR_FIRST_PICTURE_FILE=" + time_file.string());
    variables.insert(variables.end(), extra.begin(), extra.end());
    return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Starts the program and waits for its probe; the milliseconds from the start to the first picture, or
// nothing when the program ended without one or took longer than our patience.
std::optional<double> time_to_first_picture(std::vector<std::string> arguments, const std::vector<std::string>& extra) {
    const fs::path time_file = fs::temp_directory_path() / ("pellomar_first_picture_" + std::to_string(getpid()));
    fs::remove(time_file);
    std::vector<std::string> variables = probe_environment(time_file, extra);
    const std::vector<char*> argv = pointers(arguments), envp = pointers(variables);
    pid_t child = 0;
    const auto start = clock_type::now();
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return std::nullopt;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (clock_type::now() - start > patience) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    long long nanoseconds = 0;
    std::ifstream(time_file) >> nanoseconds;
    fs::remove(time_file);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || nanoseconds == 0) return std::nullopt;
    const auto shown = clock_type::time_point(std::chrono::nanoseconds(nanoseconds));
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

struct Program {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<double> times_ms;
};

void start_up(benchmark::State& state, bool headless) {
    const pellomar_bench::CourseCopy course(fs::path(PELLOMAR_SOURCE_DIR) / "data", course_times);
    const fs::path script = course.folder() / "first_frame.scn";
    std::ofstream(script) << "screenshot first_frame.png\n";
    const auto application = [&](const fs::path& data) {
        std::vector<std::string> arguments{PELLOMAR_PROGRAM, "--data", data.string()};
        if (headless) arguments.insert(arguments.end(), {"--headless", "--script", script.string()});
        return arguments;
    };
    std::vector<Program> programs{{"reference", {PELLOMAR_MINIMAL_WINDOW}, {}},
                                  {"today", application(fs::path(PELLOMAR_SOURCE_DIR) / "data"), {}},
                                  {"course_x16", application(course.folder()), {}}};
    // Headless, the reference opens its window on SDL's dummy video driver, which shows nothing.
    const std::vector<std::string> extra = headless ? std::vector<std::string>{"SDL_VIDEODRIVER=dummy"}
                                                    : std::vector<std::string>{};
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (Program& program : programs) {
                const auto ms = time_to_first_picture(program.arguments, extra);
                if (!ms) return state.SkipWithError((std::string(program.name) + " showed no picture").c_str());
                program.times_ms.push_back(*ms);
            }
        }
    }
    for (const Program& program : programs) state.counters[std::string(program.name) + "_ms"] = median(program.times_ms);
    const double reference = median(programs[0].times_ms), today = median(programs[1].times_ms);
    state.counters["today_per_reference"] = today / reference;
    state.counters["course_x16_per_reference"] = median(programs[2].times_ms) / reference;
    state.counters["course_x16_per_today"] = median(programs[2].times_ms) / today;
    state.counters["topic_pages_x16"] = course.topic_pages();
}

void BM_StartUpInTheWindow(benchmark::State& state) { start_up(state, false); }
void BM_StartUpHeadless(benchmark::State& state) { start_up(state, true); }

}  // namespace

BENCHMARK(BM_StartUpInTheWindow)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_StartUpHeadless)->Unit(benchmark::kSecond)->Iterations(1);
