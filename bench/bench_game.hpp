#pragma once
// What the benchmarks share: a software renderer at the design size, as headless screenshots use, and
// walks through the real game by the objects or instances a user clicks.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/real_game.hpp"

namespace pellomar_bench {

struct Canvas {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
        SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> sdl{SDL_CreateSoftwareRenderer(surface.get()),
                                                                       SDL_DestroyRenderer};
};

// The centre of a clickable instance's mask, in room coordinates; an instance id or an object name.
inline std::pair<double, double> centre_of(pellomar_test::RealGame& game, const std::string& target) {
    const auto& data = pellomar_test::real_data();
    bool by_id = !target.empty() && std::isdigit(static_cast<unsigned char>(target[0]));
    pm::InstanceState* inst = by_id ? game.runner->find_instance(std::stoi(target))
                                    : game.runner->first_of_object(data.find_object(target));
    if (!inst) throw std::runtime_error(target + " is not in room " + game.room());
    const auto& sprite = data.sprites[std::size_t(data.objects[std::size_t(inst->object)].sprite)];
    return {inst->x + ((sprite.mask.left + sprite.mask.right) / 2 - sprite.origin_x) * inst->xscale,
            inst->y + ((sprite.mask.top + sprite.mask.bottom) / 2 - sprite.origin_y) * inst->yscale};
}

// Releases the button over each target in turn, as a user walking to a room would.
inline void walk(pellomar_test::RealGame& game, const std::vector<std::string>& targets) {
    for (const auto& target : targets) {
        auto [x, y] = centre_of(game, target);
        game.runner->frame({x, y, false, {}, {}});
        game.runner->frame({x, y, true, {}, {}});
    }
    game.runner->frame({});
}

}  // namespace pellomar_bench
