// pellomar: the teaching application in a window, or headless driven by a scenario file.
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/game.hpp"
#include "platform/data/loader.hpp"
#include "platform/scenario/scenario.hpp"
#include "platform/shell/window_loop.hpp"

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

// A command line that cannot be run; what() names the option at fault.
struct BadCommandLine : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&] {
            if (i + 1 >= args.size()) throw BadCommandLine("option " + a + " needs a value");
            return std::filesystem::path(args[++i]);
        };
        if (a == "--help") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--script") o.script = value();
        else if (a == "--screenshot-dir") o.screenshot_dir = value();
        else if (a == "--data") o.data = value();
        else throw BadCommandLine("unknown option " + a);
    }
    if (o.headless && !o.script) throw BadCommandLine("option --headless needs --script FILE");
    if (o.script && !o.headless) throw BadCommandLine("option --script needs --headless");
    if (o.screenshot_dir && !o.headless) throw BadCommandLine("option --screenshot-dir needs --headless");
    return o;
}

// A data folder that cannot be the game's: the message names the folder and --data.
struct NoDataFolder : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* data_hint = "; --data DIR names the folder that holds game.yaml";

// The data folder beside the program: in the build tree, or installed under the data root (share)/pellomar.
std::filesystem::path default_data_folder(const char* argv0) {
    std::error_code ec;
    auto program = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) program = std::filesystem::absolute(argv0);
    auto dir = program.parent_path();
    const std::filesystem::path candidates[] = {dir / "data",
                                                dir.parent_path() / PELLOMAR_INSTALL_DATADIR / "pellomar" / "data"};
    for (const auto& candidate : candidates)
        if (std::filesystem::is_directory(candidate)) return candidate;
    throw NoDataFolder("no game data folder was found beside the program: searched " + candidates[0].string() +
                       " and " + candidates[1].string() + data_hint);
}

std::filesystem::path data_folder(const Options& options, const char* argv0) {
    if (!options.data) return default_data_folder(argv0);
    auto folder = std::filesystem::absolute(*options.data);
    if (!std::filesystem::is_directory(folder))
        throw NoDataFolder("the game data folder " + folder.string() + " named by --data does not exist" + data_hint);
    return folder;
}

// The game data of the folder, or NoDataFolder when it holds no game.yaml.
pm::data::GameData load(const std::filesystem::path& folder) {
    if (!std::filesystem::is_regular_file(folder / "game.yaml"))
        throw NoDataFolder(folder.string() + " is no game data folder: it holds no game.yaml" + data_hint);
    return pm::data::load_game(folder);
}

// Reports an error that stops the start; in window mode also in a message box, for a user who started
// the window from a desktop menu and sees no terminal.
int refuse(const Options& options, const std::string& message) {
    if (options.headless) std::cerr << message << '\n';
    else pm::show_start_error(message, std::cerr);
    return exit_bad_input;
}

int run(const Options& options, const char* argv0) {
    try {
        pm::data::GameData game = load(data_folder(options, argv0));
        pm::Registry registry;
        game::register_all(registry);
        if (!options.headless) return pm::run_window(game, registry, std::cerr);
        return pm::run_scenario(game, registry, {*options.script, options.screenshot_dir}, std::cout, std::cerr);
    } catch (const NoDataFolder& e) {
        return refuse(options, e.what());
    } catch (const pm::data::LoadError& e) {
        return refuse(options, e.what());
    } catch (const std::invalid_argument& e) {
        return refuse(options, std::string("the game data does not match the game: ") + e.what());
    } catch (const std::exception& e) {
        // Anything else that stops the program (memory running out, say) is a failure, never a pass.
        std::cerr << "pellomar stopped: " << e.what() << '\n';
        return exit_stopped;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const BadCommandLine& e) {
        std::cerr << "pellomar: " << e.what() << "\n\n" << usage;
        return exit_bad_input;
    }
    if (options.help) {
        std::cout << usage;
        return 0;
    }
    if (options.version) {
        std::cout << "pellomar " << PELLOMAR_VERSION << '\n';
        return 0;
    }
    return run(options, argv[0]);
}
