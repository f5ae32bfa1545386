// The references screen: a sprite slide show whose pages are the same in every language, turned by a
// next and a previous button, with document link areas on its first and third pages.
#include <array>

#include "Game/common/documents.hpp"
#include "Game/common/language.hpp"
#include "Game/common/slide_show.hpp"
#include "Game/town_city/town_city.hpp"

namespace game {

using namespace pm;

namespace {

// The slides object 100217 holds the page; the next button is 100215, the previous button 100216.
constexpr Paging paging{100217, 100215, 100216, pages_from_zero, -1};

struct PageLink {
    double page;
    LinkArea area;
    Document document;
};

// Tried in this order; the first that holds opens its document. The third area reaches down to the end
// of its entry on the page.
constexpr std::array<PageLink, 4> links = {{
    {0, {221, 386, 782, 438}, Document::efsa_report},
    {0, {221, 449, 728, 487}, Document::meat_industry_practices},
    {0, {221, 502, 783, 560}, Document::meat_inspection_manual},
    {2, {225, 243, 783, 286}, Document::surveillance_guidelines},
}};

}  // namespace

void register_references(Registry& r) {
    r.on("o446_slides", Event::Create, [](Self& self) {
        self.set("no_frames", self.get("image_number"));
        self.set("current_frame", 0);
    });
    // Frame current_frame + L x no_frames, drawn modulo the frame count: the same page in every language.
    r.on("o446_slides", Event::Step, [](Self& self) {
        self.set("image_index", self.get("current_frame").number() + current_language() * self.get("no_frames").number());
    });
    r.on("o446_slides", Event::LeftReleased, [](Self& self) {
        for (const PageLink& link : links) {
            if (nearly_equal(self.get("current_frame").number(), link.page) && link.area.holds_pointer()) {
                open_document(link.document);
                return;
            }
        }
    });
    paging_buttons(r, "o446_button_next", "o446_button_previous", paging);
    two_frame_button(r, "o446_button_close", [](Self&) { goto_room("r44_book_store"); });
}

}  // namespace game
