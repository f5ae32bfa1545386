// The way back from the shared screens to the room stored in `previous_room`, and the origin background:
// the backdrop layer of the room that opened the screen is shown and the other one hidden.
#include <array>
#include <span>
#include <string>

#include "Game/common/language.hpp"
#include "Game/shared_screens/shared_screens.hpp"

namespace game {

using namespace pm;

namespace {

struct LayerSwitch {
    const char* layer;
    bool visible;
};

// The room that opened the screen, by name, and the two backdrop switches it asks for, in order.
struct Origin {
    const char* room;
    std::array<LayerSwitch, 2> switches;
};

constexpr std::array<Origin, 2> school_or_book_store = {{
    {"r304_school", {{{"Background_book_store", false}, {"Background_school", true}}}},
    {"r44_book_store", {{{"Background_book_store", true}, {"Background_school", false}}}},
}};

constexpr std::array<Origin, 2> city_or_book_store = {{
    {"r5_city", {{{"Background_city", true}, {"Background_book_store", false}}}},
    {"r44_book_store", {{{"Background_city", false}, {"Background_book_store", true}}}},
}};

// A room that matches none of the origins leaves the layers as the room data gives them.
void show_origin_background(std::span<const Origin> origins) {
    const std::string room_name = room_get_name(global_get("previous_room").number());
    for (const Origin& origin : origins) {
        if (room_name != origin.room) continue;
        for (const LayerSwitch& s : origin.switches) layer_set_visible(s.layer, s.visible);
        return;
    }
}

void school_or_book_store_backdrop() { show_origin_background(school_or_book_store); }

constexpr std::array<const char*, 3> close_buttons = {
    "ox_fact_box_button_close",
    "ox_glossary_button_close",
    "ox_further_information_button_close",
};

}  // namespace

void return_to_previous_room(Self&) { room_goto(global_get("previous_room").number()); }

void show_city_or_book_store_backdrop() { show_origin_background(city_or_book_store); }

void register_shared_screen_return(Registry& r) {
    for (const char* button : close_buttons) two_frame_button(r, button, return_to_previous_room);
    language_button(r, "ox_quiz_button_back", Event::Create, return_to_previous_room);
    r.room_creation("r_fact_box", school_or_book_store_backdrop);
    r.room_creation("r_glossary", school_or_book_store_backdrop);
}

}  // namespace game
