#pragma once
// The pieces of a vertical menu down the left of a screen: ten fixed menu bands, a hover marker that
// follows the band under the pointer, and a selected marker that stays on the entry last chosen.
#include <string_view>

#include "platform/api.hpp"

namespace game {

inline constexpr int most_menu_bands = 10;

// Band k (1 .. 10): rows top(k) < y <= top(k) + 50, columns 79 <= x <= 199; band 1 leaves out both
// x edges. The top row of each band belongs to no band.
double menu_band_top(int band);
double menu_band_left();
bool menu_band_holds_pointer(int band);
// The first of bands 1 .. `bands` that holds the pointer, or 0 when none does.
int menu_band_under_pointer(int bands);

// The hover marker: shown by object reference, moved by its room instance id.
struct HoverMarker {
    std::string_view object;
    int id;
};
// Shows the marker at the left of the first of bands 1 .. `bands` that holds the pointer, or hides it.
void follow_pointer(const HoverMarker& marker, int bands);

// Moves the selected marker (by room instance id) to a position; `select_entry` onto a menu entry,
// the instance handled or one reached by reference.
void place_selected_marker(int selected_marker_id, const pm::Value& x, const pm::Value& y);
template <typename Entry>
void select_entry(int selected_marker_id, const Entry& entry) {
    place_selected_marker(selected_marker_id, entry.get("x"), entry.get("y"));
}

}  // namespace game
