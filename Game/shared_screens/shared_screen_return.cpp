// The way back from the shared screens to the room stored in `previous_room`, and the origin background
// of the fact box and the glossary: the backdrop of the room that opened them.
#include <string>

#include "Game/common/language.hpp"
#include "Game/shared_screens/shared_screens.hpp"

namespace game {

using namespace pm;

namespace {

void go_back(Self&) { room_goto(global_get("previous_room").number()); }

// Shows the school's or the book store's backdrop, whichever opened the screen.
void school_or_book_store_backdrop() {
    std::string room_name = room_get_name(global_get("previous_room").number());
    if (room_name == "r304_school") {
        layer_set_visible("Background_book_store", false);
        layer_set_visible("Background_school", true);
    } else if (room_name == "r44_book_store") {
        layer_set_visible("Background_book_store", true);
        layer_set_visible("Background_school", false);
    }
}

}  // namespace

void register_shared_screen_return(Registry& r) {
    two_frame_button(r, "ox_fact_box_button_close", go_back);
    two_frame_button(r, "ox_glossary_button_close", go_back);
    language_button(r, "ox_quiz_button_back", Event::Create, go_back);
    r.room_creation("r_fact_box", school_or_book_store_backdrop);
    r.room_creation("r_glossary", school_or_book_store_backdrop);
}

}  // namespace game
