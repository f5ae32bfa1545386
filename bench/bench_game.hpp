#pragma once
// What the benchmarks share: a software renderer at the design size, as headless screenshots use, and
// walks through the real game by the instances a user clicks, found by exploring the game itself.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

#include "platform/render/renderer.hpp"
#include "tests/game/real_game.hpp"

namespace pellomar_bench {

struct Canvas {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
        SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> sdl{SDL_CreateSoftwareRenderer(surface.get()),
                                                                       SDL_DestroyRenderer};
};

// The benchmark's iterations as frames of the game, the pointer cycling through the points so that
// hover changes are part of the cost, each drawn frame drawn with the software renderer.
template <std::size_t N>
void drawn_frames(benchmark::State& state, pellomar_test::RealGame& game, const double (&points)[N][2]) {
    Canvas canvas;
    pm::Renderer renderer(canvas.sdl.get(), pellomar_test::real_data());
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = points[i++ % N];
        if (game.runner->frame({p[0], p[1], false, {}, {}}))
            renderer.draw(game.runner->display(), game.runner->surfaces(), {0, 0, 1024, 768});
    }
    if (game.runner->stopped()) state.SkipWithError(game.runner->error()->c_str());
}

// The centre of an instance's mask in room coordinates, or nothing when the room lacks it.
inline std::optional<std::pair<double, double>> centre_of(pellomar_test::RealGame& game, int id) {
    const pm::InstanceState* inst = game.runner->find_instance(id);
    if (!inst) return std::nullopt;
    return pellomar_test::mask_centre(*inst);
}

// The id of the first instance of the object in the current room.
inline int id_of(pellomar_test::RealGame& game, std::string_view object) {
    const pm::InstanceState* inst = game.runner->first_of_object(pellomar_test::real_data().find_object(object));
    if (!inst) throw std::runtime_error(std::string(object) + " is not in room " + game.room());
    return inst->id;
}

// Moves the pointer onto the instance and releases the button there; false when the room lacks it.
inline bool click(pellomar_test::RealGame& game, int id) {
    const auto centre = centre_of(game, id);
    if (!centre) return false;
    game.runner->frame({centre->first, centre->second, false, {}, {}});
    game.runner->frame({centre->first, centre->second, true, {}, {}});
    return true;
}

// Clicks each instance in turn, then runs one frame so that the room reached has taken its first step.
inline void walk(pellomar_test::RealGame& game, const std::vector<int>& ids) {
    for (int id : ids) click(game, id);
    game.runner->frame({});
}

// The clicks from the title screen into every room that clicks reach, found breadth first: the path
// to each room is the shortest the explorer found. Every room is tried in language 0 from the title.
inline std::map<std::string, std::vector<int>> explore_every_room() {
    const auto& data = pellomar_test::real_data();
    pm::Registry registry;
    game::register_all(registry);
    std::set<int> acting;  // objects with a handler of their own
    for (const auto& entry : registry.entries()) acting.insert(data.find_object(entry.object));
    std::map<std::string, std::vector<int>> routes{{data.rooms.front().name, {}}};
    std::deque<std::string> to_explore{data.rooms.front().name};
    while (!to_explore.empty()) {
        const std::vector<int> path = routes[to_explore.front()];
        const auto& room = data.rooms[std::size_t(data.find_room(to_explore.front()))];
        to_explore.pop_front();
        for (const auto& placed : room.instances) {
            if (!acting.contains(placed.object)) continue;
            pellomar_test::RealGame game;
            walk(game, path);
            if (!click(game, placed.id) || game.runner->stopped()) continue;
            game.runner->frame({});
            std::vector<int> longer = path;
            longer.push_back(placed.id);
            if (routes.try_emplace(game.room(), longer).second) to_explore.push_back(game.room());
        }
    }
    return routes;
}

// The routes, explored once per process.
inline const std::map<std::string, std::vector<int>>& routes_to_every_room() {
    static const auto routes = explore_every_room();
    return routes;
}

}  // namespace pellomar_bench
