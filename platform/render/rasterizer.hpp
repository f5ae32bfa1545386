#pragma once
// Turns sprite frames of the game data into RGBA pictures: the frame's SVG art through librsvg, then
// its texts through Pango and Cairo, converted to straight alpha.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/game_data.hpp"

namespace pm {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows packed
};

// What laying out one text found: glyphs the fonts lack, or a text taller or wider than its box.
struct TextReport {
    int unknown_glyphs = 0;
    bool overflows = false;
};

class Rasterizer {
public:
    explicit Rasterizer(const data::GameData& game);
    // Throws std::runtime_error naming the file when an art file cannot be read or parsed.
    Image rasterize(int sprite, int frame) const;
    TextReport check_text(const data::TextPart& text) const;

private:
    const data::GameData& game_;
};

}  // namespace pm
