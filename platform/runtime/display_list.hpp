#pragma once
// What one frame draws, in room coordinates, back to front. Built by the runner, drawn by a renderer.
#include <cstdint>
#include <variant>
#include <vector>

namespace pm {

struct DrawSprite {
    int sprite = 0;
    int frame = 0;          // already reduced modulo the sprite's frame count
    double x = 0, y = 0;    // position of the sprite's origin
    double xscale = 1, yscale = 1;
    friend bool operator==(const DrawSprite&, const DrawSprite&) = default;
};

struct DrawSurface {
    int surface = 0;        // id in the SurfaceStore
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const DrawSurface&, const DrawSurface&) = default;
};

struct DisplayList {
    double view_x = 0, view_y = 0, view_width = 1024, view_height = 768;  // view 0
    std::vector<std::variant<DrawSprite, DrawSurface>> items;
    friend bool operator==(const DisplayList&, const DisplayList&) = default;
};

}  // namespace pm
