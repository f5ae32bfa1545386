// The vertical menu of a topic room: one entry per section, showing the section's title. Every Step puts
// the hover marker on the band under the pointer, or hides it; a click on an entry moves the selected
// marker onto it, hides every section layer and shows the entry's own.
#include <cmath>

#include "Game/common/language.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

// Band k is one row of the menu column: top(k) < y <= top(k) + 50 and 79 <= x <= 199, except that band 1
// keeps both x edges outside. The row top(k) itself belongs to no band.
struct Bands {
    double left, right, first_top, pitch, height;
    double top(int k) const { return first_top + pitch * (k - 1); }
    bool hold(int k, double x, double y) const {
        bool rows = greater_than(y, top(k)) && !greater_than(y, top(k) + height);
        bool columns = k == 1 ? greater_than(x, left) && less_than(x, right) : !less_than(x, left) && !greater_than(x, right);
        return rows && columns;
    }
};

constexpr Bands bands{79, 199, 175, 51, 50};

void follow_pointer(const TopicRoom& room, const std::string& hover_object) {
    object(hover_object).set("visible", true);
    for (int k = 1; k <= room.sections(); ++k) {
        if (bands.hold(k, mouse_x(), mouse_y())) {
            instance(room.hover_marker).set("x", bands.left);
            instance(room.hover_marker).set("y", bands.top(k));
            return;
        }
    }
    object(hover_object).set("visible", false);
}

void choose_section(const TopicRoom& room, Self& entry) {
    instance(room.selected_marker).set("x", entry.get("x"));
    instance(room.selected_marker).set("y", entry.get("y"));
    double n = room.sections();
    entry.set("menu_item", std::fmod(entry.get("image_index").number() + 1, n));
    if (nearly_equal(entry.get("menu_item").number(), 0)) entry.set("menu_item", n);
    for (int k = 1; k <= room.sections(); ++k) layer_set_visible(section_layer(k), false);
    layer_set_visible("Menu_" + string(entry.get("menu_item")), true);
}

}  // namespace

void register_section_menus(Registry& r) {
    for (const TopicRoom& room : topic_rooms()) {
        std::string entry = room.object("menu");
        r.require_frames(entry, 2 * room.sections());
        r.on(entry, Event::Create, [](Self& self) {
            self.set("image_index", self.get("image_index").number() + self.get("image_number").number() / 2 * current_language());
        });
        r.on(entry, Event::Step, [&room, hover = room.object("menu_hover")](Self&) { follow_pointer(room, hover); });
        r.on(entry, Event::LeftReleased, [&room](Self& self) { choose_section(room, self); });
    }
}

}  // namespace game
