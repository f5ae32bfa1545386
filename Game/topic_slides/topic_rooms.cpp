// The table of the nine topic rooms, and the frame every one of them has: a title in the current
// language and a close button back to the topic screen that entered it. At start every room with
// section layers must have its row, and every row's sections their slides objects in its room.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/common/language.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

constexpr auto layers = std::to_array<std::string_view>(
    {"Menu_1", "Menu_2", "Menu_3", "Menu_4", "Menu_5", "Menu_6", "Menu_7", "Menu_8", "Menu_9", "Menu_10"});

constexpr auto rooms = std::to_array<TopicRoom>({
    {"412", "r41_slaughter_house", 100403, 100404, 6},
    {"421", "r42_veterinary_clinic", 100318, 100319, 5},
    {"422", "r42_veterinary_clinic", 100291, 100292, 2},
    {"423", "r42_veterinary_clinic", 100010, 100011, 3},
    {"424", "r42_veterinary_clinic", 100061, 100062, 4},
    {"431", "r43_hospital", 100434, 100435, 10, true},
    {"432", "r43_hospital", 100332, 100333, 4},
    {"433", "r43_hospital", 100177, 100178, 2},
    {"434", "r43_hospital", 100374, 100375, 2},
});

// A row names its topic room by a code of three digits, found once; it has one to ten sections; its
// topic screen is the building's: "r43_..." for code "43x".
constexpr bool well_formed(const TopicRoom& room) {
    const std::string_view c = room.code;
    const bool digits = c.size() == 3 && std::ranges::all_of(c, [](char d) { return d >= '0' && d <= '9'; });
    const std::string_view screen = room.topic_screen;
    return digits && std::ranges::count(rooms, c, &TopicRoom::code) == 1 && room.sections >= 1 &&
           room.sections <= static_cast<int>(layers.size()) && screen.size() > 4 && screen[0] == 'r' &&
           screen.substr(1, 2) == c.substr(0, 2) && screen[3] == '_';
}
static_assert(std::ranges::all_of(rooms, well_formed), "a row of the topic rooms' table is malformed");

bool is_room_of(const TopicRoom& room, std::string_view name) {
    return name.size() > room.code.size() + 2 && name[0] == 'r' && name.substr(1, room.code.size()) == room.code &&
           name[room.code.size() + 1] == '_';
}

// A room with section layers but no row would show its first section and react to nothing.
void refuse_rooms_without_a_row(const DataView& data) {
    for (const std::string& name : data.rooms()) {
        const std::vector<std::string> room_layers = data.layers(name);
        if (std::ranges::find(room_layers, layers[0]) == room_layers.end()) continue;
        if (std::ranges::none_of(rooms, [&](const TopicRoom& room) { return is_room_of(room, name); }))
            data.refuse_layer(name, layers[0], "room " + name + " has topic sections but no row in the topic rooms' table");
    }
}

// The slides and paging code reach section k's pages by object in the room shown, so each section's
// slides object must stand in the row's room.
void refuse_sections_without_their_slides(const DataView& data, const TopicRoom& room) {
    const std::vector<std::string> names = data.rooms();
    const auto name = std::ranges::find_if(names, [&](const std::string& n) { return is_room_of(room, n); });
    for (int k = 1; k <= room.sections; ++k) {
        const std::vector<std::string> placing = data.rooms_placing(room.deck(k));
        if (name == names.end())
            data.refuse_frame(room.deck(k), 0, "its topic room r" + std::string(room.code) + "_... is not in the game");
        if (std::ranges::find(placing, *name) == placing.end())
            data.refuse_layer(*name, section_layer(k), "section " + std::to_string(k) + " of " + *name +
                                                           " needs its pages " + room.deck(k) + " in the room");
    }
}

}  // namespace

std::string TopicRoom::object(std::string_view role) const {
    return "o" + std::string(code) + "_" + std::string(role);
}

std::string TopicRoom::deck(int k) const { return object((k < 10 ? "slides_0" : "slides_") + std::to_string(k)); }

std::span<const TopicRoom> topic_rooms() { return rooms; }

const TopicRoom& topic_room(std::string_view code) {
    const auto found = std::ranges::find(rooms, code, &TopicRoom::code);
    if (found == rooms.end()) throw std::logic_error("no topic room " + std::string(code));
    return *found;
}

std::string_view section_layer(int k) { return layers.at(static_cast<std::size_t>(k - 1)); }

std::optional<int> visible_section(const TopicRoom& room) {
    for (int k = 1; k <= room.sections; ++k)
        if (layer_get_visible(section_layer(k))) return k;
    return std::nullopt;
}

double page_in_language(const TopicRoom& room, int k) {
    Ref slides = object(room.deck(k));
    return slides.get("image_index").number() - slides.get("image_number").number() / 2 * current_language();
}

void register_topic_rooms(Registry& r) {
    for (const TopicRoom& room : rooms) {
        language_image(r, room.object("title"), Event::Create);
        two_frame_button(r, room.object("button_close"), [screen = room.topic_screen](Self&) { goto_room(screen); });
        r.check_data([&room](const DataView& data) { refuse_sections_without_their_slides(data, room); });
    }
    r.check_data(refuse_rooms_without_a_row);
    register_section_menus(r);
    register_section_slides(r);
    register_section_paging(r);
    register_topic_document_links(r);
}

}  // namespace game
