// Init: gives the cross-room globals their defaults, only where they do not exist yet, so that creating
// it again (each time the title starts) keeps the user's choices.
#include <cstdio>

#include "Game/startup/startup.hpp"

namespace game {

using namespace pm;

namespace {
void default_global(const char* name, const Value& value) {
    if (!variable_global_exists(name)) global_set(name, value);
}
}  // namespace

void register_init(Registry& r) {
    r.on("Init", Event::Create, [](Self&) {
        default_global("current_language", 0);
        default_global("num_languages", 2);
        default_global("man_and_pig_seen", 0);
        for (int house = 1; house <= 10; ++house) {
            char name[24];
            std::snprintf(name, sizeof name, "house_%02d_visited", house);
            default_global(name, 0);
        }
    });
}

}  // namespace game
