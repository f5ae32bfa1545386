#include "Game/town_city/town_city.hpp"

namespace game {

void register_town_city(pm::Registry& registry) {
    register_town_map(registry);
    register_building_screens(registry);
    register_book_store(registry);
    register_references(registry);
    register_city(registry);
}

}  // namespace game
