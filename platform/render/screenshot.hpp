#pragma once
// Screenshots: the picture of one display list written as a PNG file.
#include <filesystem>

#include "platform/data/game_data.hpp"
#include "platform/runtime/display_list.hpp"
#include "platform/services/surfaces.hpp"

namespace pm {

// Draws one list on SDL's software renderer at the design size and writes it as an opaque PNG file.
// Throws std::runtime_error when the file cannot be written.
void write_screenshot(const DisplayList& list, const SurfaceStore& surfaces, const data::GameData& game,
                      const std::filesystem::path& file);

}  // namespace pm
