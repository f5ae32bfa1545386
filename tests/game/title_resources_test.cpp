// Walking in and out of the title screen, with and without the video played, leaves no video, frame
// buffer or surface behind: the room's resources end with it.
#include <gtest/gtest.h>

#include "tests/game/real_game.hpp"

namespace {

using pellomar_test::RealGame;

TEST(TitleResources, LeavingTheTitleReleasesTheVideoPlayersResources) {
    RealGame game;
    for (int visit = 0; visit < 5; ++visit) {
        ASSERT_EQ(game.room(), "r1_title");
        EXPECT_EQ(game.runner->videos().open_count(), 1u);
        game.click("o1_title_button_video");
        game.frames(10);
        // One frame buffer, and the surface that the first Draw made.
        EXPECT_EQ(game.runner->buffers_open(), 1u);
        EXPECT_EQ(game.runner->surfaces_open(), 1u);
        game.click(visit % 2 ? "o1_button_close" : "o1_title_button_language");
        game.click("o1_title_button_start");
        ASSERT_EQ(game.room(), "r2_main_menu");
        EXPECT_EQ(game.runner->videos().open_count(), 0u);
        EXPECT_EQ(game.runner->buffers_open(), 0u);
        EXPECT_EQ(game.runner->surfaces_open(), 0u);
        game.click("o2_main_menu_back_button");
    }
    EXPECT_FALSE(game.runner->stopped()) << game.runner->error().value_or("");
}

// The frame buffer holds one frame of 4-byte RGBA pixels, as the surface it fills does, and no more.
TEST(TitleResources, TheFrameBufferHoldsOneFrame) {
    RealGame game;
    const pm::InstanceState& player = *game.runner->first_of_object(pellomar_test::real_data().find_object("o1_video"));
    const auto number = [&](const char* name) { return game.runner->variable(player, name)->number(); };
    const auto frame_bytes = static_cast<std::size_t>(number("w") * number("h") * 4);
    EXPECT_EQ(frame_bytes, 640u * 480 * 4);
    EXPECT_EQ(game.runner->buffers().size(static_cast<int>(number("buff"))), frame_bytes);
}

TEST(TitleResources, EscapeReleasesEverythingAtOnce) {
    RealGame game;
    game.click("o1_title_button_video");
    game.frames(3);
    game.runner->frame({0, 0, false, {pm::vk_escape}, {}});
    EXPECT_EQ(game.runner->videos().open_count(), 0u);
    EXPECT_EQ(game.runner->buffers_open(), 0u);
    EXPECT_EQ(game.runner->surfaces_open(), 0u);
}

TEST(TitleResources, GameEndReleasesThePlayersResources) {
    RealGame game;
    game.click("o1_title_button_video");
    game.frames(3);
    game.runner->end();
    EXPECT_EQ(game.runner->videos().open_count(), 0u);
    EXPECT_EQ(game.runner->buffers_open(), 0u);
}

}  // namespace
