// The health facility's pictures and its language backgrounds. Slides 11 to 15 share one picture
// object whose sprite holds a block of five frames per language; each instance starts on its slide's
// frame of the first block.
#include <array>

#include "Game/common/language.hpp"
#include "Game/village/village.hpp"

namespace game {

using namespace pm;

namespace {

constexpr std::array language_images = {
    "o310_01_title",          "o310_02_text",           "o310_03_poster",         "o310_03_speech_bubble",
    "o310_04_speech_bubble",  "o310_05_speech_bubble",  "o310_06_speech_bubble_01", "o310_06_speech_bubble_02",
    "o310_07_speech_bubble",  "o310_08_text",           "o310_09_speech_bubble",  "o310_10_speech_bubble",
    "o310_16_speech_bubble",
};

constexpr const char* numbered_slides = "o310_11_15_slides";
constexpr int numbered_slides_per_language = 5;

}  // namespace

void register_health_facility(Registry& r) {
    for (const char* object : language_images) language_image(r, object, Event::Create);
    r.require_frames(numbered_slides, 2 * numbered_slides_per_language);
    r.on(numbered_slides, Event::Create, [](Self& self) {
        self.set("image_index", self.get("image_index").number() + current_language() * numbered_slides_per_language);
    });
    r.room_creation("r310_health_facility", [] {
        show_language_backgrounds({"Backgrounds_3", "Backgrounds_4", "Backgrounds_5", "Backgrounds_6", "Backgrounds_7",
                                   "Backgrounds_8", "Backgrounds_9", "Backgrounds_10", "Backgrounds_16"});
    });
}

}  // namespace game
