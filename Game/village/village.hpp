#pragma once
#include "platform/api.hpp"

namespace game {

void register_village(pm::Registry& registry);
void register_village_map(pm::Registry& registry);
void register_layer_slide_shows(pm::Registry& registry);
void register_sprite_slide_shows(pm::Registry& registry);
void register_pig_pen_link(pm::Registry& registry);
void register_school(pm::Registry& registry);
void register_extension_officer(pm::Registry& registry);
void register_house_story_pictures(pm::Registry& registry);
void register_health_facility(pm::Registry& registry);

}  // namespace game
