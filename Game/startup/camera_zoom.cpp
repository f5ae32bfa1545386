// The camera zoom: keypad plus zooms view 0 in towards the pointer, keypad minus zooms it out around
// the point of the last zoom-in step, between 1 and 3 times, by 0.1 a step.
#include "Game/startup/startup.hpp"

namespace game {

using namespace pm;

namespace {

template <typename Target> double num(const Target& self, const char* name) { return self.get(name).number(); }

// Sets the view size for the present zoom and returns it.
std::pair<double, double> resize_view(double camera, const Ref& self) {
    double width = num(self, "base_width") / num(self, "zoom");
    double height = num(self, "base_height") / num(self, "zoom");
    camera_set_view_size(camera, width, height);
    return {width, height};
}

// The place of a room point within the view, 0 at its left or top edge, 1 at its right or bottom edge.
std::pair<double, double> place_in_view(double camera, double px, double py) {
    return {(px - camera_get_view_x(camera)) / camera_get_view_width(camera),
            (py - camera_get_view_y(camera)) / camera_get_view_height(camera)};
}

void place_view(double camera, const Ref& self, double x, double y) {
    self.set("_clampX", x);
    self.set("_clampY", y);
    camera_set_view_pos(camera, x, y);
}

void zoom_in(const Ref& self) {
    double c = view_camera(0);
    double mx = mouse_x(), my = mouse_y();
    self.set("_last_in_x", mx);
    self.set("_last_in_y", my);
    auto [rx, ry] = place_in_view(c, mx, my);
    auto [width, height] = resize_view(c, self);
    double ox = width * rx, oy = height * ry;
    place_view(c, self, clamp(mx - ox, 0, num(self, "base_width")), clamp(my - oy, 0, num(self, "base_height")));
}

void zoom_out(const Ref& self) {
    double c = view_camera(0);
    double fx = num(self, "_last_in_x"), fy = num(self, "_last_in_y");
    auto [rx, ry] = place_in_view(c, fx, fy);
    auto [width, height] = resize_view(c, self);
    double ox = clamp(width * rx, 0, num(self, "base_width"));
    double oy = clamp(height * ry, 0, num(self, "base_height"));
    if (nearly_equal(num(self, "zoom"), 1))
        place_view(c, self, 0, 0);
    else
        place_view(c, self, clamp(fx - ox, 0, num(self, "base_width")), clamp(fy - oy, 0, num(self, "base_height")));
}

}  // namespace

void register_camera_zoom(Registry& r) {
    r.on("oCameraZoom", Event::Create, [](Self& self) {
        self.set("zoom", 1);
        self.set("zoom_min", 1);
        self.set("zoom_max", 3);
        self.set("zoom_spd", 0.1);
        self.set("base_width", 1024);
        self.set("base_height", 768);
    });
    r.on("oCameraZoom", Event::Step, [](Self& self) {
        // The routines are bound to this instance by its id, so they never outlive it.
        Ref me = instance(self.id());
        self.set("updateZoomIn", Value::method([me] { zoom_in(me); return Value(); }));
        self.set("updateZoomOut", Value::method([me] { zoom_out(me); return Value(); }));
        if (keyboard_check(vk_add) && less_than(num(self, "zoom"), num(self, "zoom_max"))) {
            self.set("zoom", num(self, "zoom") + num(self, "zoom_spd"));
            self.get("updateZoomIn").call();
        }
        if (keyboard_check(vk_subtract) && greater_than(num(self, "zoom"), num(self, "zoom_min"))) {
            self.set("zoom", num(self, "zoom") - num(self, "zoom_spd"));
            self.get("updateZoomOut").call();
        }
    });
}

}  // namespace game
