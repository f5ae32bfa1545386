#pragma once
#include "platform/api.hpp"

namespace game {

void register_town_city(pm::Registry& registry);
void register_town_map(pm::Registry& registry);
void register_building_screens(pm::Registry& registry);
void register_book_store(pm::Registry& registry);
void register_references(pm::Registry& registry);
void register_city(pm::Registry& registry);

}  // namespace game
