#include "platform/runtime/room_mask.hpp"

#include <algorithm>
#include <utility>

#include "platform/runtime/runner.hpp"

namespace pm {

namespace {

// The room span of the sprite span [a, b) seen from an origin at `origin`, placed at `pos`.
std::pair<double, double> span(double pos, double origin, double a, double b, double scale) {
    const double p = pos + (a - origin) * scale, q = pos + (b - origin) * scale;
    return {std::min(p, q), std::max(p, q)};
}

}  // namespace

RoomRect mask_in_room(const data::Sprite& sprite, double x, double y, double xscale, double yscale) {
    const auto [left, right] = span(x, sprite.origin_x, sprite.mask.left, sprite.mask.right, xscale);
    const auto [top, bottom] = span(y, sprite.origin_y, sprite.mask.top, sprite.mask.bottom, yscale);
    return {left, top, right, bottom};
}

std::optional<RoomRect> mask_in_room(const data::GameData& game, const InstanceState& inst) {
    const int sprite = game.objects[static_cast<std::size_t>(inst.object)].sprite;
    if (sprite < 0) return std::nullopt;
    return mask_in_room(game.sprites[static_cast<std::size_t>(sprite)], inst.x, inst.y, inst.xscale, inst.yscale);
}

}  // namespace pm
