// The glossary: 88 terms per language in a vertical menu of ten rows, paged nine times by an up and a
// down button; the row chosen shows its term's explanation. Slots 88 and 89 (the last page's rows 9 and
// 10) are empty and cannot be chosen.
#include <cmath>
#include <string>

#include "Game/common/language.hpp"
#include "Game/common/vertical_menu.hpp"
#include "Game/shared_screens/shared_screens.hpp"

namespace game {

using namespace pm;

namespace {

constexpr int down_id = 100262;
constexpr int up_id = 100264;
constexpr int slides_id = 100266;  // the entry of row r is slides_id + r
constexpr int row_8_entry_id = 100274;
constexpr int selected_id = 100278;
constexpr HoverMarker hover{"ox_glossary_menu_hover", 100277};

constexpr int rows = 10;
constexpr int slots_per_language = 90;
constexpr double last_page = 8;
constexpr double empty_slots[] = {88, 89};
constexpr double last_term = 87;

Ref slides() { return instance(slides_id); }
double slides_value(const char* name) { return slides().get(name).number(); }

bool is_empty_slot(double slot) { return nearly_equal(slot, empty_slots[0]) || nearly_equal(slot, empty_slots[1]); }
bool on_last_page() { return nearly_equal(slides_value("current_page"), last_page); }

void slides_create(Self& self) {
    self.set("no_frames", self.get("image_number").number() / 2);
    self.set("current_frame", 0);
    self.set("items_per_page", rows);
    self.set("no_pages", pm::ceil(self.get("image_number").number() / 2 / self.get("items_per_page").number()));
    self.set("current_page", 0);
}

// Shows the chosen term and gives each row the frame of its slot on the current page.
void slides_step(Self& self) {
    double language = current_language();
    double slot = self.get("current_frame").number();
    if (!is_empty_slot(slot)) self.set("image_index", slot + language * self.get("no_frames").number());
    double base = self.get("current_page").number() * self.get("items_per_page").number();
    for (int row = 1; row <= rows; ++row) {
        Ref entry = instance(slides_id + row);
        entry.require();
        entry.set("current_index", base + (row - 1) + language * slots_per_language);
    }
}

void entry_step(Self& self) {
    follow_pointer(hover, on_last_page() ? rows - 2 : rows);
    self.set("image_index", self.get("current_index"));
}

// The empty rows of the last page and the square at the end of row 10 choose nothing.
void entry_released(Self& self) {
    double x = mouse_x(), y = mouse_y();
    if (on_last_page() && point_in_rectangle(x, y, 79, 583, 297, 684)) return;
    if (point_in_rectangle(x, y, 271, 658, 291, 678)) return;
    slides().set("current_frame", std::fmod(self.get("current_index").number(), slides_value("no_frames")));
    select_entry(selected_id, self);
}

// One page down (+1) or up (-1), keeping the row; going down onto an empty slot chooses the last term,
// on row 8. The other button is shown, and this one hidden on the last page it leads to.
void turn_page(Self& self, int direction, int other_id) {
    double last = slides_value("no_pages") - 1;
    double page = slides_value("current_page");
    bool can_move = direction > 0 ? less_than(page, last) : greater_than(page, 0);
    if (self.get("visible").truthy() && can_move) {
        slides().set("current_page", page + direction);
        slides().set("current_frame", pm::max(slides_value("current_frame") + rows * direction, 0));
        if (is_empty_slot(slides_value("current_frame"))) {
            select_entry(selected_id, instance(row_8_entry_id));
            slides().set("current_frame", last_term);
        }
    }
    instance(other_id).set("visible", true);
    self.set("visible", !nearly_equal(slides_value("current_page"), direction > 0 ? last : 0));
}

// A term or text put in an empty slot could never be chosen, so the slot's frames must hold none.
void check_empty_slots(const DataView& data) {
    for (const char* object : {"ox_glossary_slides", "ox_glossary_menu_item"}) {
        for (int language = 0; language < 2; ++language) {
            for (const double slot : empty_slots) {
                const int frame = static_cast<int>(slot) + language * slots_per_language;
                if (data.frame_has_text(object, frame)) {
                    data.refuse_frame(object, frame,
                                      "slot " + std::to_string(static_cast<int>(slot)) +
                                          " of the glossary cannot be chosen (it shows " +
                                          std::to_string(static_cast<int>(last_term) + 1) +
                                          " terms a language), so this frame must hold no text");
                }
            }
        }
    }
}

}  // namespace

void register_glossary(Registry& r) {
    r.check_data(check_empty_slots);
    r.require_frames("ox_glossary_slides", 2 * slots_per_language);
    r.require_frames("ox_glossary_menu_item", 2 * slots_per_language);
    r.on("ox_glossary_slides", Event::Create, slides_create);
    r.on("ox_glossary_slides", Event::Step, slides_step);
    r.on("ox_glossary_menu_item", Event::Step, entry_step);
    r.on("ox_glossary_menu_item", Event::LeftReleased, entry_released);
    r.on("ox_glossary_button_down", Event::LeftReleased, [](Self& self) { turn_page(self, +1, up_id); });
    r.on("ox_glossary_button_up", Event::LeftReleased, [](Self& self) { turn_page(self, -1, down_id); });
    language_image(r, "ox_glossary_title", Event::Create);
}

}  // namespace game
