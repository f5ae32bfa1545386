#include "Game/game.hpp"

#include "Game/shared_screens/shared_screens.hpp"
#include "Game/startup/startup.hpp"
#include "Game/topic_slides/topic_slides.hpp"
#include "Game/town_city/town_city.hpp"
#include "Game/village/village.hpp"

namespace game {

void register_all(pm::Registry& registry) {
    register_startup(registry);
    register_village(registry);
    register_shared_screens(registry);
    register_town_city(registry);
    register_topic_rooms(registry);
}

}  // namespace game
