// The town map: four building rollovers that highlight their building and enter its room, the caption
// strip along the bottom, and the back button to the map that the building rooms hold.
//
// The strip shows exactly one caption at every moment: the caption of the building under the pointer
// (the one entered last where shapes overlap); else the book store caption while the pointer is on that
// caption's own shape; else the default caption. Every hover change works the strip out again from the
// rollovers shown and the order they were entered in, so no order of Mouse Enter and Mouse Leave events
// can leave two captions shown or none.
#include <array>

#include "Game/common/language.hpp"
#include "Game/town_city/town_city.hpp"

namespace game {

using namespace pm;

namespace {

struct Building {
    const char* rollover;
    int caption_id;
    const char* room;
};

struct Caption {
    const char* object;
    int id;
};

// The book store's caption comes first: alone of the five it also reacts to the pointer on its shape.
constexpr std::array<Caption, 5> captions = {{
    {"o4_bottom_text_book_store", 100380},
    {"o4_bottom_text_hospital", 100381},
    {"o4_bottom_text_slaughter_house", 100382},
    {"o4_bottom_text_veterinary_clinic", 100383},
    {"o4_bottom_text_default", 100384},
}};
constexpr Caption book_store_caption = captions.front();
constexpr Caption default_caption = captions.back();

constexpr std::array<Building, 4> buildings = {{
    {"o4_slaughter_house", 100382, "r41_slaughter_house"},
    {"o4_veterinary_clinic", 100383, "r42_veterinary_clinic"},
    {"o4_hospital", 100381, "r43_hospital"},
    {"o4_book_store", 100380, "r44_book_store"},
}};

// `entered` of a rollover: 0 until its first Mouse Enter, then a number larger than every other
// rollover's, so the building entered last has the largest. `on_shape` of the book store caption:
// whether the pointer is on the caption's own shape.
double entered(const Building& b) { return object(b.rollover).get("entered").number(); }

int caption_to_show() {
    int shown = default_caption.id;
    double latest = 0;
    for (const Building& b : buildings) {
        Ref rollover = object(b.rollover);
        if (rollover.get("visible").truthy() && greater_than(entered(b), latest)) {
            latest = entered(b);
            shown = b.caption_id;
        }
    }
    if (shown == default_caption.id && instance(book_store_caption.id).get("on_shape").truthy())
        shown = book_store_caption.id;
    return shown;
}

void update_strip() {
    int shown = caption_to_show();
    for (const Caption& c : captions) instance(c.id).set("visible", c.id == shown);
}

void register_rollover(Registry& r, const Building& b) {
    r.require_frames(b.rollover, 2);
    r.on(b.rollover, Event::Create, [](Self& self) {
        self.set("image_index", current_language());
        self.set("entered", 0);
    });
    r.on(b.rollover, Event::MouseEnter, [](Self& self) {
        double last = 0;
        for (const Building& other : buildings) last = max(last, entered(other));
        self.set("entered", last + 1);
        self.set("visible", 1);
        update_strip();
    });
    r.on(b.rollover, Event::MouseLeave, [](Self& self) {
        self.set("visible", 0);
        update_strip();
    });
    r.on(b.rollover, Event::LeftReleased, [room = b.room](Self&) { goto_room(room); });
}

}  // namespace

void register_town_map(Registry& r) {
    for (const Building& b : buildings) register_rollover(r, b);
    for (std::size_t i = 1; i < captions.size(); ++i) language_image(r, captions[i].object, Event::Create);
    const char* book_store = book_store_caption.object;
    r.require_frames(book_store, 2);
    r.on(book_store, Event::Create, [](Self& self) {
        self.set("image_index", current_language());
        self.set("on_shape", 0);
    });
    r.on(book_store, Event::MouseEnter, [](Self& self) {
        self.set("on_shape", 1);
        update_strip();
    });
    r.on(book_store, Event::MouseLeave, [](Self& self) {
        self.set("on_shape", 0);
        update_strip();
    });
    r.room_creation("r4_town", [] { show_language_backgrounds({"Background"}); });
    language_button(r, "o400_button_town", Event::Create, [](Self&) { goto_room("r4_town"); });
}

}  // namespace game
