#pragma once
// The nine topic rooms of the slaughter house, the veterinary clinic and the hospital: each a menu slide
// show whose sections are the room layers "Menu_1" to "Menu_N", chosen from a vertical menu and paged by
// a next and a previous button. One table holds everything in which the rooms differ and that their
// names do not give.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/api.hpp"

namespace game {

// Registers everything of the topic rooms: their frame here, and the parts below.
void register_topic_rooms(pm::Registry& registry);

struct TopicRoom {
    std::string_view code;          // "431": objects are named "o431_...", the room "r431_..."
    std::string_view topic_screen;  // the room the close button returns to
    int hover_marker;               // instance ids of the menu's two markers
    int selected_marker;
    int sections;                   // section k: layer "Menu_k", pages object "o431_slides_kk" (two digits)
    bool first_deck_keeps_current_slide = false;  // section 1 holds its page in `current_slide`

    std::string object(std::string_view role) const;  // "o" + code + "_" + role
    std::string deck(int k) const;                    // section k's slides object: "o431_slides_01" .. "_10"
};

std::span<const TopicRoom> topic_rooms();
// The room of the code; an unknown code is a programming fault: throws logic_error.
const TopicRoom& topic_room(std::string_view code);

// The section layer of section k, 1 to 10, as a fixed name.
std::string_view section_layer(int k);
// The first section, in ascending order, whose layer is visible; none when every layer is hidden.
std::optional<int> visible_section(const TopicRoom& room);

// The page that section k's slides object shows, from 0 within the current language.
double page_in_language(const TopicRoom& room, int k);

// The parts of the topic rooms.
void register_section_menus(pm::Registry& registry);
void register_section_slides(pm::Registry& registry);
void register_section_paging(pm::Registry& registry);
void register_topic_document_links(pm::Registry& registry);

}  // namespace game
