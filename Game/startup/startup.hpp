#pragma once
#include "platform/api.hpp"

namespace game {

void register_startup(pm::Registry& registry);
void register_init(pm::Registry& registry);
void register_title(pm::Registry& registry);
void register_main_menu(pm::Registry& registry);
void register_video_players(pm::Registry& registry);
void register_camera_zoom(pm::Registry& registry);

}  // namespace game
