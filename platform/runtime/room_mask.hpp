#pragma once
// Where an instance's collision mask lies in the room: the runner tests the pointer against it, and the
// scenario driver, the tests and the benchmarks aim the pointer at it.
#include <optional>

#include "platform/data/game_data.hpp"

namespace pm {

struct InstanceState;

// A rectangle in room coordinates, half-open: [left, right) x [top, bottom).
struct RoomRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool contains(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
    double centre_x() const { return (left + right) / 2; }
    double centre_y() const { return (top + bottom) / 2; }
};

// The sprite's mask drawn with its origin at (x, y) and the given scales. Each edge keeps its distance
// from the origin times the scale, so a negative scale mirrors the mask about the origin.
RoomRect mask_in_room(const data::Sprite& sprite, double x, double y, double xscale, double yscale);
// The mask of a running instance; none when its object has no sprite.
std::optional<RoomRect> mask_in_room(const data::GameData& game, const InstanceState& inst);

}  // namespace pm
