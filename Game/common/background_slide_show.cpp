#include "Game/common/background_slide_show.hpp"

#include <string>

#include "Game/common/language.hpp"

namespace game {

using namespace pm;

namespace {

double background_of(std::string_view layer) { return layer_background_get_id(layer_get_id(layer)); }

// The sprite holds every page of every language, one language after the other.
double pages_per_language(double sprite) { return sprite_get_number(sprite) / global_get("num_languages").number(); }

// One page forward (+1) or back (-1); the other button is shown as soon as the page leaves its end.
void turn_page(Self& self, const std::string& layer, int direction, int other_id) {
    BackgroundPage page = read_background_page(self, layer);
    double new_frame = page.current_frame + direction;
    self.set("new_frame", new_frame);
    bool exists = direction > 0 ? less_than(new_frame, page.frames) : !less_than(new_frame, 0);
    if (exists) layer_background_index(page.background_id, current_language() * page.frames + new_frame);
    double own_end = direction > 0 ? page.frames - 1 : 0;
    double left_other_end = direction > 0 ? 1 : page.frames - 2;
    if (nearly_equal(new_frame, own_end)) self.set("visible", false);
    if (nearly_equal(new_frame, left_other_end)) instance(other_id).set("visible", true);
}

}  // namespace

BackgroundPage read_background_page(Self& self, std::string_view layer) {
    double background_id = background_of(layer);
    double sprite = layer_background_get_sprite(background_id);
    double frames = pages_per_language(sprite);
    double current_frame = layer_background_get_index(background_id) - current_language() * frames;
    self.set("background_id", background_id);
    self.set("background_sprite", sprite);
    self.set("frames", frames);
    self.set("current_frame", current_frame);
    return {background_id, frames, current_frame};
}

void show_first_background_page(std::string_view layer) {
    double frames = pages_per_language(layer_background_get_sprite(background_of(layer)));
    layer_background_index(background_of(layer), current_language() * frames);
}

void background_paging_buttons(Registry& r, std::string_view next, std::string_view previous,
                               const BackgroundPaging& paging) {
    std::string layer(paging.layer);
    language_button(r, next, Event::Create,
                    [layer, other = paging.previous_id](Self& self) { turn_page(self, layer, +1, other); });
    language_button(r, previous, Event::Create,
                    [layer, other = paging.next_id](Self& self) { turn_page(self, layer, -1, other); });
}

}  // namespace game
