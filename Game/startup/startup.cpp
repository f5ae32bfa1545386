#include "Game/startup/startup.hpp"

namespace game {

void register_startup(pm::Registry& registry) {
    register_init(registry);
    register_title(registry);
    register_main_menu(registry);
    register_video_players(registry);
    register_camera_zoom(registry);
}

}  // namespace game
