// The school: its title, three shared screen buttons (fact box, glossary, quiz) that come back to the
// school, and the life-cycle button.
#include "Game/common/language.hpp"
#include "Game/common/shared_screen.hpp"
#include "Game/village/village.hpp"

namespace game {

using namespace pm;

void register_school(Registry& r) {
    language_image(r, "o34_title", Event::Create);
    shared_screen_button(r, "o34_facts_box", "r304_school", "r_fact_box");
    shared_screen_button(r, "o34_glossary", "r304_school", "r_glossary");
    shared_screen_button(r, "o34_quiz", "r304_school", "r_quiz");
    language_button(r, "o34_life_cycle", Event::Create, [](Self&) { goto_room("r3041_life_cycle"); });
}

}  // namespace game
