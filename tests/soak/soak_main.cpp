// pellomar_soak FRAMES [SEED]: runs the real game on random input for FRAMES frames and prints the
// frames spent in each room and language; exits 1 when the runner's error report stopped the run.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "Game/game.hpp"
#include "platform/data/loader.hpp"
#include "tests/soak/soak.hpp"

namespace {

template <typename T> bool parse(std::string_view text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 0;
    std::uint32_t seed = 1;
    if (argc < 2 || argc > 3 || !parse(argv[1], frames) || frames < 1 || (argc == 3 && !parse(argv[2], seed))) {
        std::cerr << "usage: pellomar_soak FRAMES [SEED]\n";
        return 2;
    }
    const auto game = pm::data::load_game(std::filesystem::path(PELLOMAR_SOURCE_DIR) / "data");
    pm::Registry registry;
    game::register_all(registry);
    const auto start = std::chrono::steady_clock::now();
    const auto report = pellomar_soak::soak(game, registry, frames, seed);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << report.frames << " frames in " << seconds << " s (" << report.frames / seconds << " frames/s)\n";
    for (const auto& [room, count] : report.frames_in_room) std::cout << "  " << room << ": " << count << '\n';
    for (const auto& [language, count] : report.frames_in_language)
        std::cout << "  language " << language << ": " << count << '\n';
    if (report.error.empty()) return 0;
    std::cerr << "the run stopped after " << report.frames << " frames: " << report.error << '\n';
    return 1;
}
