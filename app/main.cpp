// pellomar: the teaching application in a window, or headless driven by a scenario file.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Game/game.hpp"
#include "platform/data/loader.hpp"
#include "platform/render/window_loop.hpp"
#include "platform/scenario/scenario.hpp"

namespace {

constexpr int exit_bad_input = 2;
constexpr int exit_stopped = 3;

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<std::filesystem::path> script, screenshot_dir, data;
};

const char* usage =
    "usage: pellomar [--data DIR]\n"
    "       pellomar --headless --script FILE [--screenshot-dir DIR] [--data DIR]\n"
    "       pellomar --help | --version\n"
    "\n"
    "Without --headless, opens the application in a window. With --headless, runs the scenario FILE\n"
    "without a window and exits 0 when every expectation held, 1 when one failed, 2 for a bad command\n"
    "line, game data or setting, 3 when the game stopped with an error.\n"
    "  --data DIR            the game data folder (default: the data folder beside the program)\n"
    "  --screenshot-dir DIR  keeps the scenario's screenshots in DIR\n"
    "The environment variable PELLOMAR_DOCUMENTS_HOST sets the host of the linked documents.\n";

std::optional<Options> parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::filesystem::path> {
            if (i + 1 >= args.size()) return std::nullopt;
            return std::filesystem::path(args[++i]);
        };
        if (a == "--help") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--script" && (o.script = value())) continue;
        else if (a == "--screenshot-dir" && (o.screenshot_dir = value())) continue;
        else if (a == "--data" && (o.data = value())) continue;
        else return std::nullopt;
    }
    if (o.headless != o.script.has_value() || (o.screenshot_dir && !o.headless)) return std::nullopt;
    return o;
}

// The data folder beside the program: in the build tree, or installed under share/pellomar.
std::filesystem::path default_data_folder(const char* argv0) {
    std::error_code ec;
    auto program = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) program = std::filesystem::absolute(argv0);
    auto dir = program.parent_path();
    for (auto candidate : {dir / "data", dir.parent_path() / "share" / "pellomar" / "data"})
        if (std::filesystem::is_directory(candidate)) return candidate;
    return dir / "data";
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << usage;
        return exit_bad_input;
    }
    if (options->help) {
        std::cout << usage;
        return 0;
    }
    if (options->version) {
        std::cout << "pellomar " << PELLOMAR_VERSION << '\n';
        return 0;
    }
    try {
        auto folder = std::filesystem::absolute(options->data ? *options->data : default_data_folder(argv[0]));
        pm::data::GameData game = pm::data::load_game(folder);
        pm::Registry registry;
        game::register_all(registry);
        if (!options->headless) return pm::run_window(game, registry, std::cerr);
        pm::ScenarioOptions scenario{*options->script, options->screenshot_dir};
        return pm::run_scenario(game, registry, scenario, std::cout, std::cerr);
    } catch (const pm::data::LoadError& e) {
        std::cerr << e.what() << '\n';
    } catch (const std::invalid_argument& e) {
        std::cerr << "the game data does not match the game: " << e.what() << '\n';
    } catch (const std::exception& e) {
        // Anything else that stops the program (memory running out, say) is a failure, never a pass.
        std::cerr << "pellomar stopped: " << e.what() << '\n';
        return exit_stopped;
    }
    return exit_bad_input;
}
