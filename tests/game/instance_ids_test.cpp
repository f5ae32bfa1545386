// Every instance id that the application's code names stands in the real game data, so no room misses
// an instance its code reads or sets by id.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "tests/game/real_game.hpp"

namespace {

namespace fs = std::filesystem;

// Every number of six or seven digits written in the code, with the file that names each first: instance
// ids start at 100000, so a mistyped id of any range is among them.
std::map<int, std::string> ids_named_in_code() {
    std::map<int, std::string> ids;
    const std::regex id(R"(\b[1-9]\d{5,6}\b)");
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PELLOMAR_SOURCE_DIR) / "Game")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".hpp") continue;
        std::ifstream in(entry.path());
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
            ids.try_emplace(std::stoi(it->str()), entry.path().filename().string());
    }
    return ids;
}

TEST(InstanceIds, EveryIdTheCodeNamesIsPlacedInARoom) {
    std::map<int, std::string> placed;  // id -> room
    for (const auto& room : pellomar_test::real_data().rooms)
        for (const auto& inst : room.instances) placed[inst.id] = room.name;
    const auto named = ids_named_in_code();
    ASSERT_FALSE(named.empty());
    for (const auto& [id, file] : named) EXPECT_TRUE(placed.contains(id)) << id << " named in " << file;
}

}  // namespace
