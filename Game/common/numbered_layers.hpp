#pragma once
// Slide shows whose slides are room layers numbered from 1 ("Instances_1", "Menu_3"): a layer numbered
// beyond the show's count is never hidden and would show through every slide, so it is refused at start.
#include <string_view>

#include "platform/api.hpp"

namespace game {

// Refuses, in every room that places `object`, a layer named `stem` and a number that is 0 or above
// `count` (leading zeros allowed: "Instances_07").
void check_numbered_layers(const pm::DataView& data, std::string_view object, std::string_view stem, int count);

}  // namespace game
