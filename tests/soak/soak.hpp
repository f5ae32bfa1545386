#pragma once
// A long random use of the real game: pointer moves, clicks on the instances that have handlers and
// anywhere else, and the keys space, escape, add and subtract, from a seed, so a failing run repeats.
#include <cstdint>
#include <map>
#include <string>

#include "platform/api.hpp"
#include "platform/data/game_data.hpp"

namespace pellomar_soak {

struct SoakReport {
    long frames = 0;
    std::map<std::string, long> frames_in_room;  // by room name
    std::map<int, long> frames_in_language;      // by current_language
    std::string error;                           // the runner's error report, if the run stopped
};

SoakReport soak(const pm::data::GameData& game, const pm::Registry& registry, long frames, std::uint32_t seed);

}  // namespace pellomar_soak
