// The sprite slide shows: a slides object shows page `current_frame` of its two-language sprite in the
// current language, and a next and a previous button step it by one page. Also the one-page topic and
// the life-cycle screen's close button.
#include <array>

#include "Game/common/language.hpp"
#include "Game/common/slide_show.hpp"
#include "Game/village/village.hpp"

namespace game {

using namespace pm;

namespace {

struct SpriteSlideShow {
    const char* slides;
    const char* next;
    const char* previous;
    Paging paging;  // slides object, next and previous button ids
};

constexpr auto paging(int slides, int next, int previous) { return Paging{slides, next, previous, pages_from_zero, -1}; }

constexpr std::array<SpriteSlideShow, 5> shows = {{
    {"o33_slides", "o33_button_next", "o33_button_previous", paging(100353, 100351, 100352)},
    {"o307_slides", "o307_button_next", "o307_button_previous", paging(100281, 100279, 100280)},
    {"s3041_slides", "o3041_button_next", "o3041_button_previous", paging(100300, 100301, 100302)},
    {"o391_slides", "o3091_button_next", "o3091_button_previous", paging(100015, 100013, 100014)},
    {"o392_slides", "o3092_button_next", "o3092_button_previous", paging(100019, 100017, 100018)},
}};

// The feed-and-water topic has fewer pages in English than in French.
constexpr const char* uneven_pages = "o391_slides";
constexpr double uneven_page_counts[] = {2, 3};

double pages_per_language(Self& self) {
    double even = self.get("image_number").number() / 2;
    if (self.object_name() != uneven_pages) return even;
    double language = current_language();
    for (int l = 0; l < 2; ++l)
        if (nearly_equal(language, l)) return uneven_page_counts[l];
    return even;
}

}  // namespace

void register_sprite_slide_shows(Registry& r) {
    for (const SpriteSlideShow& show : shows) {
        r.on(show.slides, Event::Create, [](Self& self) {
            self.set("no_frames", pages_per_language(self));
            self.set("current_frame", 0);
        });
        r.on(show.slides, Event::Step, [](Self& self) {
            self.set("image_index", self.get("current_frame").number() + current_language() * self.get("no_frames").number());
        });
        paging_buttons(r, show.next, show.previous, show.paging);
    }
    language_image(r, "o393_slides", Event::Create);
    two_frame_button(r, "o3041_button_close", [](Self&) { goto_room("r304_school"); });
}

}  // namespace game
