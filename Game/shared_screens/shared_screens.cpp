#include "Game/shared_screens/shared_screens.hpp"

namespace game {

void register_shared_screens(pm::Registry& registry) { register_shared_screen_return(registry); }

}  // namespace game
