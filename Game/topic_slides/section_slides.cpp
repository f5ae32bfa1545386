// The section slides objects: each holds the pages of one section, all pages of language 0 and then the
// same pages in language 1, and starts on the first page of the current language. The frame it shows is
// the section's page, which the paging buttons move. Section 1 of 431 keeps its page in `current_slide`
// and copies it into the frame it shows every step.
#include <string>

#include "Game/common/language.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

void first_page(Self& self) { self.set("image_index", self.get("image_number").number() / 2 * current_language()); }

}  // namespace

void register_section_slides(Registry& r) {
    for (const TopicRoom& room : topic_rooms()) {
        for (int k = 1; k <= room.sections; ++k) {
            std::string slides = room.deck(k);
            if (k == 1 && room.first_deck_keeps_current_slide) {
                r.on(slides, Event::Create, [](Self& self) {
                    first_page(self);
                    self.set("current_slide", self.get("image_index"));
                });
                r.on(slides, Event::Step, [](Self& self) { self.set("image_index", self.get("current_slide")); });
            } else {
                r.on(slides, Event::Create, first_page);
            }
        }
    }
}

}  // namespace game
