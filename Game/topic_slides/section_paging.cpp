// The next and previous buttons of the topic rooms: language buttons that turn the visible section one
// page forward or back within the current language. Every Step each button shows itself unless the
// section is on its last (next) or first (previous) page; neither acts on the other. The previous button
// stands at an x that depends on the language.
#include "Game/common/language.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

struct Turn {
    const char* role;
    const char* bound_name;                      // where the button keeps the bound it examined last
    double (*bound)(double pages, double language);
    int direction;                               // +1 towards the last page, -1 towards the first
    bool step_reads_page_value;                  // else Step reads the frame shown, also in section 1 of 431
    bool click_shows_new_page;                   // in section 1 of 431 the click also sets the frame shown
};

double last_frame(double pages, double language) { return pages * (language + 1) - 1; }
double first_frame(double pages, double language) { return pages * language; }

constexpr Turn next{"button_next", "end_frame", last_frame, +1, true, false};
constexpr Turn previous{"button_previous", "start_frame", first_frame, -1, false, true};

// x of the previous button in languages 0 and 1.
constexpr double previous_x[] = {764, 664};

// The section's slides object and where its page is kept: the frame it shows, or for section 1 of 431
// its `current_slide`.
struct Section {
    Ref deck;
    bool own_memory;
    const char* page_name() const { return own_memory ? "current_slide" : "image_index"; }
};

Section section(const TopicRoom& room, int k) {
    return {object(room.deck(k)), k == 1 && room.first_deck_keeps_current_slide};
}

double bound_of(const Turn& turn, Self& self, const Section& s) {
    double bound = turn.bound(s.deck.get("image_number").number() / 2, current_language());
    self.set(turn.bound_name, bound);
    return bound;
}

void show_unless_at_bound(const Turn& turn, const TopicRoom& room, Self& self) {
    std::optional<int> k = visible_section(room);
    if (!k) return;
    Section s = section(room, *k);
    double bound = bound_of(turn, self, s);
    double page = s.deck.get(turn.step_reads_page_value ? s.page_name() : "image_index").number();
    self.set("visible", !nearly_equal(page, bound));
}

void turn_page(const Turn& turn, const TopicRoom& room, Self& self) {
    std::optional<int> k = visible_section(room);
    if (!k) return;
    Section s = section(room, *k);
    double bound = bound_of(turn, self, s);
    double page = s.deck.get(s.page_name()).number();
    bool room_to_move = turn.direction > 0 ? less_than(page, bound) : greater_than(page, bound);
    if (!room_to_move) return;
    s.deck.set(s.page_name(), page + turn.direction);
    if (turn.click_shows_new_page && s.own_memory) s.deck.set("image_index", s.deck.get("current_slide"));
}

void register_turn(Registry& r, const Turn& turn, const TopicRoom& room, Handler create) {
    std::string button = room.object(turn.role);
    language_button_highlight(r, button, [&turn, &room](Self& self) { turn_page(turn, room, self); });
    r.on(button, Event::Create, std::move(create));
    r.on(button, Event::Step, [&turn, &room](Self& self) { show_unless_at_bound(turn, room, self); });
}

}  // namespace

void register_section_paging(Registry& r) {
    for (const TopicRoom& room : topic_rooms()) {
        // The next button hides itself at once when section 1 has a single page per language.
        register_turn(r, next, room, [&room](Self& self) {
            button_at_rest(self);
            if (nearly_equal(object(room.deck(1)).get("image_number").number() / 2 - 1, 0)) self.set("visible", false);
        });
        register_turn(r, previous, room, [](Self& self) {
            button_at_rest(self);
            self.set("x", previous_x[nearly_equal(current_language(), 1) ? 1 : 0]);
        });
    }
}

}  // namespace game
