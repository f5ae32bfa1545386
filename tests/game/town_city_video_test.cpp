// The humane-killing room with its film missing or unplayable: nothing plays, the keys do nothing,
// and the close button only leaves for the slaughter house, on every visit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Game/game.hpp"
#include "platform/data/loader.hpp"
#include "platform/scenario/scenario.hpp"
#include "tests/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* film = "proper_slaughtering_of_a_pig.webm";

const char* walk = R"(
click o1_title_button_start
click o2_main_menu_town_rollover
click o4_slaughter_house
click o41_button_humane_killing_of_a_pig
frame
expect room r411_humane_killing_of_a_pig
expect video o411_video none
key space
frame
expect video o411_video none
key escape
frame
expect video o411_video none
expect room r411_humane_killing_of_a_pig
click o411_button_close
expect room r41_slaughter_house
click o41_text_humane_killing_of_a_pig
frame
expect video o411_video none
click o411_button_close
expect room r41_slaughter_house
)";

// Plays the walk on a copy of the game data whose film is `content`, or missing when it is null.
pm::ScenarioStatus walk_with_film(const char* content, const std::string& check, std::string& report) {
    pellomar_test::TempFolder folder("pellomar-town-film");
    const fs::path data = folder.path() / "data";
    fs::copy(fs::path(PELLOMAR_SOURCE_DIR) / "data", data, fs::copy_options::recursive);
    fs::remove(data / film);
    if (content) std::ofstream(data / film) << content;
    std::ofstream(folder.path() / "walk.scn") << walk << "click o41_button_humane_killing_of_a_pig\nframe\n" << check;
    pm::data::GameData game = pm::data::load_game(data);
    pm::Registry registry;
    game::register_all(registry);
    std::ostringstream out, err;
    auto status = pm::run_scenario(game, registry, {folder.path() / "walk.scn", std::nullopt}, out, err);
    report = err.str() + out.str();
    return status;
}

TEST(TownFilm, FilmRoomWorksWithoutAPlayableFilm) {
    // A missing film leaves the player's handle at -1; an unplayable one gets a handle that does not exist.
    for (auto [content, check] : {std::pair<const char*, const char*>{nullptr, "expect o411_video v -1\n"},
                                  {"not a film\n", "expect video o411_video none\n"}}) {
        SCOPED_TRACE(content ? "unplayable film" : "missing film");
        std::string report;
        EXPECT_EQ(walk_with_film(content, check, report), pm::scenario_passed) << report;
    }
}

}  // namespace
