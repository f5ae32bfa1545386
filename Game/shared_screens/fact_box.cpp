// The fact box: one page of key facts in the current language, left by its close button.
#include "Game/common/language.hpp"
#include "Game/shared_screens/shared_screens.hpp"

namespace game {

void register_fact_box(pm::Registry& r) { language_image(r, "ox_fact_box_slide", pm::Event::Create); }

}  // namespace game
