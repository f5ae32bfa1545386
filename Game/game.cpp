#include "Game/game.hpp"

#include "Game/startup/startup.hpp"

namespace game {

void register_all(pm::Registry& registry) { register_startup(registry); }

}  // namespace game
