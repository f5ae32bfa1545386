// The title's video player with its file missing or unplayable: nothing plays, nothing breaks, and the
// rest of the title works as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Game/game.hpp"
#include "platform/data/loader.hpp"
#include "platform/scenario/scenario.hpp"

namespace {

namespace fs = std::filesystem;

const char* script = R"(
frame
expect video o1_video none
key space
frame
key escape
frame
expect video o1_video none
click o1_title_button_video
expect layer Overlay visible
expect layer Video visible
expect o1_video visible 1
expect video o1_video none
frame 5
click o1_button_close
expect layer Overlay hidden
# With no video the close button leaves the player shown.
expect o1_video visible 1
click o1_title_button_language
expect global current_language 1
click o1_title_button_start
expect room r2_main_menu
)";

struct Case {
    const char* name;
    const char* video_content;  // nullptr: no file at all
    bool console_names_file;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VideoFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(VideoFileTest, TitleWorksWithoutAPlayableVideo) {
    const Case& c = GetParam();
    fs::path folder = fs::temp_directory_path() / ("pellomar-video-" + std::string(c.name) + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(fs::path(PELLOMAR_SOURCE_DIR) / "data", folder, fs::copy_options::recursive);
    fs::remove(folder / "media_intro.webm");
    if (c.video_content) std::ofstream(folder / "media_intro.webm") << c.video_content;
    std::ofstream(folder / "check.scn") << script;

    pm::data::GameData game = pm::data::load_game(folder);
    pm::Registry registry;
    game::register_all(registry);
    std::ostringstream out, err;
    auto status = pm::run_scenario(game, registry, {folder / "check.scn", std::nullopt}, out, err);
    EXPECT_EQ(status, pm::scenario_passed) << err.str();
    bool named = out.str().find("media_intro.webm") != std::string::npos;
    EXPECT_EQ(named, c.console_names_file) << out.str();
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Files, VideoFileTest,
                         ::testing::Values(Case{"missing", nullptr, false},
                                           Case{"unplayable", "this is not a video\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
