#pragma once
#include "platform/api.hpp"

namespace game {

void register_shared_screens(pm::Registry& registry);
void register_shared_screen_return(pm::Registry& registry);

}  // namespace game
