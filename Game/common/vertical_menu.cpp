#include "Game/common/vertical_menu.hpp"

namespace game {

using namespace pm;

namespace {
constexpr double first_top = 175;
constexpr double band_pitch = 51;
constexpr double band_height = 50;
constexpr double band_left = 79;
constexpr double band_right = 199;
}  // namespace

double menu_band_top(int band) { return first_top + band_pitch * (band - 1); }
double menu_band_left() { return band_left; }

bool menu_band_holds_pointer(int band) {
    double x = mouse_x(), y = mouse_y(), top = menu_band_top(band);
    bool in_rows = y > top && y <= top + band_height;
    bool in_columns = band == 1 ? x > band_left && x < band_right : x >= band_left && x <= band_right;
    return in_rows && in_columns;
}

int menu_band_under_pointer(int bands) {
    for (int band = 1; band <= bands; ++band)
        if (menu_band_holds_pointer(band)) return band;
    return 0;
}

void follow_pointer(const HoverMarker& marker, int bands) {
    object(marker.object).set("visible", true);
    if (int band = menu_band_under_pointer(bands)) {
        instance(marker.id).set("x", band_left);
        instance(marker.id).set("y", menu_band_top(band));
        return;
    }
    object(marker.object).set("visible", false);
}

void place_selected_marker(int selected_marker_id, const Value& x, const Value& y) {
    instance(selected_marker_id).set("x", x);
    instance(selected_marker_id).set("y", y);
}

}  // namespace game
