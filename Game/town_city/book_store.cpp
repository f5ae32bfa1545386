// The book store: its title, four shared screen buttons that come back to the book store, and the
// references button.
#include <array>
#include <utility>

#include "Game/common/language.hpp"
#include "Game/common/shared_screen.hpp"
#include "Game/town_city/town_city.hpp"

namespace game {

using namespace pm;

namespace {

// Each button and the shared screen it opens.
constexpr std::array<std::pair<const char*, const char*>, 4> shared_screens = {{
    {"o44_facts_box", "r_fact_box"},
    {"o44_further_information", "r_further_information"},
    {"o44_glossary", "r_glossary"},
    {"o44_quiz", "r_quiz"},
}};

}  // namespace

void register_book_store(Registry& r) {
    language_image(r, "o44_title", Event::Create);
    for (auto [button, screen] : shared_screens) shared_screen_button(r, button, "r44_book_store", screen);
    // The references screen comes back by name: this button stores no room.
    language_button(r, "o44_references", Event::Create, [](Self&) { goto_room("r446_references"); });
}

}  // namespace game
