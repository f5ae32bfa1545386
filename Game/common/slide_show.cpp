#include "Game/common/slide_show.hpp"

#include "Game/common/language.hpp"

namespace game {

using namespace pm;

namespace {

// x of the next and the previous button in languages 0 and 1.
constexpr double next_x[] = {481, 516};
constexpr double previous_x[] = {422, 387};

void place_for_language(Self& self, const double (&x)[2]) {
    double language = current_language();
    for (int l = 0; l < 2; ++l)
        if (nearly_equal(language, l)) self.set("x", x[l]);
}

double counter(const Paging& p) { return instance(p.counter_id).get("current_frame").number(); }
double last(const Paging& p) { return instance(p.counter_id).get("no_frames").number() + p.last_offset; }

// One step of the counter towards `end` (+1 or -1), then the other button shown and this one hidden at
// the end of the run.
void step(Self& self, const Paging& p, int direction, int other_id) {
    auto can_move = [&] { return direction > 0 ? less_than(counter(p), last(p)) : greater_than(counter(p), p.first); };
    if (self.get("visible").truthy() && can_move()) instance(p.counter_id).set("current_frame", counter(p) + direction);
    instance(other_id).set("visible", 1);
    self.set("visible", !nearly_equal(counter(p), direction > 0 ? last(p) : p.first));
}

void register_button(Registry& r, std::string_view object, const double (&x)[2], Handler click) {
    language_button_highlight(r, object, std::move(click));
    r.on(object, Event::Create, [&x](Self& self) {
        button_at_rest(self);
        place_for_language(self, x);
    });
}

}  // namespace

void paging_buttons(Registry& r, std::string_view next, std::string_view previous, const Paging& paging) {
    register_button(r, next, next_x, [paging](Self& self) { step(self, paging, +1, paging.previous_id); });
    register_button(r, previous, previous_x, [paging](Self& self) { step(self, paging, -1, paging.next_id); });
}

}  // namespace game
