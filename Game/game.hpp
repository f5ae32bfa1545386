#pragma once
#include "platform/api.hpp"

namespace game {

// Registers every handler and room creation code of the application.
void register_all(pm::Registry& registry);

}  // namespace game
