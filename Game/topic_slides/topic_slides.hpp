#pragma once
#include "platform/api.hpp"

namespace game {

void register_topic_rooms(pm::Registry& registry);

}  // namespace game
