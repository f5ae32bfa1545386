// The pig-pen topic's page 12 links the farmers' handbook: a release inside its rectangle while that
// page is shown opens it. The page is worked out from the frame shown, and kept within the pages of the
// current language, so a release before the first step cannot move the show to another language's page.
#include "Game/common/documents.hpp"
#include "Game/common/language.hpp"
#include "Game/village/village.hpp"

namespace game {

using namespace pm;

namespace {
constexpr double handbook_page = 12;
constexpr LinkArea handbook_area{410, 283, 625, 576};
}  // namespace

void register_pig_pen_link(Registry& r) {
    r.on("o392_slides", Event::LeftReleased, [](Self& self) {
        double pages = self.get("image_number").number() / 2;
        double shown = self.get("image_index").number() - pages * current_language();
        self.set("current_frame", clamp(shown, 0, pages - 1));
        if (nearly_equal(self.get("current_frame").number(), handbook_page) && handbook_area.holds_pointer())
            open_document(Document::farmers_handbook);
    });
}

}  // namespace game
