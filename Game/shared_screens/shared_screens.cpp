#include "Game/shared_screens/shared_screens.hpp"

namespace game {

void register_shared_screens(pm::Registry& registry) {
    register_shared_screen_return(registry);
    register_fact_box(registry);
    register_quiz(registry);
    register_glossary(registry);
    register_further_information(registry);
}

}  // namespace game
