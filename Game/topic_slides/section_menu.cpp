// The vertical menu of a topic room: one entry per section, showing the section's title. Every Step puts
// the hover marker on the band under the pointer, or hides it; a click on an entry moves the selected
// marker onto it, hides every section layer and shows the entry's own.
#include <cmath>

#include "Game/common/language.hpp"
#include "Game/common/numbered_layers.hpp"
#include "Game/common/vertical_menu.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

// The entry given frame f by the room data chooses section f + 1 in every language: its frame is
// f + N x L, and (f + 1 + N x L) mod N is f + 1, or 0 for the last entry, read as N.
void choose_section(const TopicRoom& room, Self& entry) {
    select_entry(room.selected_marker, entry);
    double n = room.sections;
    entry.set("menu_item", std::fmod(entry.get("image_index").number() + 1, n));
    if (nearly_equal(entry.get("menu_item").number(), 0)) entry.set("menu_item", n);
    for (int k = 1; k <= room.sections; ++k) layer_set_visible(section_layer(k), false);
    layer_set_visible("Menu_" + string(entry.get("menu_item")), true);
}

}  // namespace

void register_section_menus(Registry& r) {
    for (const TopicRoom& room : topic_rooms()) {
        std::string entry = room.object("menu");
        r.require_frames(entry, 2 * room.sections);
        r.check_data([&room, entry](const DataView& data) {
            check_numbered_layers(data, entry, "Menu_", room.sections);
        });
        r.on(entry, Event::Create, [](Self& self) {
            self.set("image_index", self.get("image_index").number() + self.get("image_number").number() / 2 * current_language());
        });
        r.on(entry, Event::Step, [&room, hover = room.object("menu_hover")](Self&) {
            follow_pointer(HoverMarker{hover, room.hover_marker}, room.sections);
        });
        r.on(entry, Event::LeftReleased, [&room](Self& self) { choose_section(room, self); });
    }
}

}  // namespace game
