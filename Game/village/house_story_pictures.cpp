// The pictures of the house stories that carry words: each shows the current language from its Create.
// Figures (people, pigs, scenes, numbered points) have no code: they show the frame the room gives them.
#include <array>

#include "Game/common/language.hpp"
#include "Game/village/village.hpp"

namespace game {

using namespace pm;

namespace {

constexpr std::array language_images = {
    // Pig keeping
    "o31_01_title", "o31_02_speech_bubble", "o31_04_speech_bubble", "o31_05_speech_bubble", "o31_06_speech_bubble",
    "o31_07_speech_bubble", "o31_08_text", "o31_09_speech_bubble",
    // Cooking
    "o32_01_title", "o32_01_text", "o32_02_text", "o32_03_text", "o32_04_text", "o32_05_text", "o32_06_text",
    "o32_07_slide", "o32_08_text", "o32_09_speech_bubble", "o32_10_speech_bubble",
    // Barbecue
    "o35_01_title", "o35_01_speech_bubble", "o35_02_speech_bubble", "o35_04_speech_bubble", "o35_05_speech_bubble",
    // Pork market
    "o36_01_title", "o36_02_speech_bubble", "o36_03_speech_bubble", "o36_04_speech_bubble", "o36_05_speech_bubble",
    "o36_06_speech_bubble", "o36_07_speech_bubble_01", "o36_08_speech_bubble",
    // Pig trading
    "o38_01_title", "o38_01_text", "o38_02_speech_bubble", "o38_03_speech_bubble", "o38_04_speech_bubble",
    "o38_05_speech_bubble", "o38_06_speech_bubble", "o38_07_speech_bubble", "o38_09_speech_bubble",
    "o38_10_speech_bubble", "o38_11_text", "o38_12_text",
};

// The bad farmer of the sixth pig-keeping slide holds two frames per language and shows the first of each.
constexpr const char* paired_picture = "o31_06_bad_farmer";

}  // namespace

void register_house_story_pictures(Registry& r) {
    for (const char* object : language_images) language_image(r, object, Event::Create);
    r.require_frames(paired_picture, 4);
    r.on(paired_picture, Event::Create, [](Self& self) { self.set("image_index", current_language() * 2); });
}

}  // namespace game
