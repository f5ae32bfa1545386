#pragma once
#include "platform/api.hpp"

namespace game {

void register_shared_screens(pm::Registry& registry);
void register_shared_screen_return(pm::Registry& registry);
void register_fact_box(pm::Registry& registry);
void register_quiz(pm::Registry& registry);
void register_glossary(pm::Registry& registry);
void register_further_information(pm::Registry& registry);

// The shared screen return: the room stored in `previous_room`, unchanged.
void return_to_previous_room(pm::Self& self);
// The further-information screen's origin background: the city's or the book store's backdrop.
void show_city_or_book_store_backdrop();

}  // namespace game
