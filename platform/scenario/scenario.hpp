#pragma once
// Headless scenario files: a game run frame by frame from a script of input and expectations.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/api.hpp"
#include "platform/data/game_data.hpp"

namespace pm {

// Exit statuses of a headless run.
enum ScenarioStatus { scenario_passed = 0, scenario_failed = 1, scenario_bad_input = 2, scenario_runner_error = 3 };

struct ScenarioCommand {
    int line = 0;
    std::vector<std::string> words;  // a quoted word keeps its quotes
    std::optional<int> language;     // `in L COMMAND`: run only in the run in language L; words are COMMAND's
};

// Reads a scenario file; throws std::runtime_error "FILE:LINE: what is wrong" for an unknown command,
// a wrong argument count, a malformed TARGET or a number that is malformed or does not fit an int, and
// for a `languages` line that is not the first command or an `in L` whose L that line does not list.
std::vector<ScenarioCommand> parse_scenario(const std::filesystem::path& file);

struct ScenarioOptions {
    std::filesystem::path script;
    std::optional<std::filesystem::path> screenshot_dir;
};

ScenarioStatus run_scenario(const data::GameData& game, const Registry& registry, const ScenarioOptions& options,
                            std::ostream& out, std::ostream& err);

}  // namespace pm
