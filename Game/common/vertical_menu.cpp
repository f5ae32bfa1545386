#include "Game/common/vertical_menu.hpp"

namespace game {

using namespace pm;

namespace {
// Where band 1 starts, how far apart the bands are and how high each is, and the columns they span.
struct BandGeometry {
    double first_top, pitch, height, left, right;
};
constexpr BandGeometry geometry{175, 51, 50, 79, 199};
}  // namespace

double menu_band_top(int band) { return geometry.first_top + geometry.pitch * (band - 1); }
double menu_band_left() { return geometry.left; }

bool menu_band_holds_pointer(int band) {
    double x = mouse_x(), y = mouse_y(), top = menu_band_top(band);
    bool in_rows = y > top && y <= top + geometry.height;
    bool in_columns = band == 1 ? x > geometry.left && x < geometry.right : x >= geometry.left && x <= geometry.right;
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
        instance(marker.id).set("x", geometry.left);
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
