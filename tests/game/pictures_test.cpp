// Every picture of the game data draws: each frame's art rasterises, and each text, in both languages,
// fits its box with no glyph missing from the fonts and no word broken across two lines.
#include <gtest/gtest.h>

#include "platform/render/rasterizer.hpp"
#include "tests/game/real_game.hpp"

namespace {

TEST(Pictures, EveryFrameRasterisesAndEveryTextFits) {
    const auto& data = pellomar_test::real_data();
    pm::Rasterizer rasterizer(data);
    int texts = 0;
    for (const auto& sprite : data.sprites) {
        for (std::size_t f = 0; f < sprite.frames.size(); ++f) {
            pm::Image image = rasterizer.rasterize(sprite.index, int(f));
            EXPECT_EQ(image.width, sprite.width) << sprite.name;
            bool drawn = std::any_of(image.rgba.begin(), image.rgba.end(), [](auto b) { return b != 0; });
            EXPECT_TRUE(drawn) << sprite.name << " frame " << f << " is empty";
            for (const auto& text : sprite.frames[f].texts) {
                pm::TextReport report = rasterizer.check_text(text);
                EXPECT_EQ(report.unknown_glyphs, 0) << sprite.name << ": " << text.message;
                EXPECT_FALSE(report.overflows) << sprite.name << ": " << text.message << " in language "
                                               << text.language << " does not fit its box";
                EXPECT_FALSE(report.breaks_word) << sprite.name << ": " << text.message << " in language "
                                                 << text.language << " breaks a word across two lines";
                ++texts;
            }
        }
    }
    EXPECT_GT(texts, 0);
}

TEST(Pictures, LanguageFramesUseTheirOwnCatalog) {
    // A language image's frame L and a language button's frames 2L and 2L + 1 carry texts of language L.
    const auto& data = pellomar_test::real_data();
    for (const char* object : {"o1_title_text_title", "o2_main_menu_speech_bubble", "o2_main_menu_bottom_text_welcome"}) {
        const auto& sprite = data.sprites[std::size_t(data.objects[std::size_t(data.find_object(object))].sprite)];
        ASSERT_EQ(sprite.frames.size(), 2u) << object;
        for (int language : {0, 1})
            for (const auto& text : sprite.frames[std::size_t(language)].texts) EXPECT_EQ(text.language, language) << object;
    }
    for (const char* object : {"o1_title_button_start", "o2_main_menu_back_button", "o0_button_main_menu"}) {
        const auto& sprite = data.sprites[std::size_t(data.objects[std::size_t(data.find_object(object))].sprite)];
        ASSERT_EQ(sprite.frames.size(), 4u) << object;
        for (int frame = 0; frame < 4; ++frame)
            for (const auto& text : sprite.frames[std::size_t(frame)].texts) EXPECT_EQ(text.language, frame / 2) << object;
    }
}

}  // namespace
