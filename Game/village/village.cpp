#include "Game/village/village.hpp"

namespace game {

void register_village(pm::Registry& registry) {
    register_village_map(registry);
    register_layer_slide_shows(registry);
    register_sprite_slide_shows(registry);
    register_pig_pen_link(registry);
    register_school(registry);
    register_extension_officer(registry);
    register_house_story_pictures(registry);
    register_health_facility(registry);
}

}  // namespace game
