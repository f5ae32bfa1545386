#pragma once
// Turns sprite frames of the game data into RGBA pictures: the frame's SVG art through librsvg, then
// its texts through Pango and Cairo, converted to straight alpha. A frame can be drawn at any resolution:
// the art and the texts are drawn scaled, with the texts laid out exactly as at the design size.
// Rasterizers may be used from several threads at once: art without text draws in parallel, while
// texts (and art that holds text) take turns behind one process-wide lock around the fonts.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/data/game_data.hpp"

namespace pm {

struct Image {
    int width = 0, height = 0;
    // Straight alpha, rows packed. Fully transparent pixels next to ink carry the ink's colour, so that
    // linear filtering blends an edge with its own colour rather than with black.
    std::vector<std::uint8_t> rgba;
};

// The side in pixels of a picture `length` design pixels long drawn at `scale`: rounded up, so the
// picture holds all of the scaled frame.
int scaled_length(int length, double scale);

// What laying out one text found: glyphs the fonts lack, a text taller or wider than its box, or a line
// that starts inside a word because the word alone is wider than the box.
struct TextReport {
    int unknown_glyphs = 0;
    bool overflows = false;
    bool breaks_word = false;
};

// A rectangle of a sprite frame in design pixels, from its top-left corner.
struct PictureRegion {
    int x = 0, y = 0, width = 0, height = 0;
    auto operator<=>(const PictureRegion&) const = default;
    bool contains(const PictureRegion& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
};

class Rasterizer {
public:
    explicit Rasterizer(const data::GameData& game);
    // The frame drawn `scale` times its design size (scale > 0), in a picture scaled_length(width, scale)
    // by scaled_length(height, scale). Throws std::invalid_argument for a scale that is not positive, and
    // std::runtime_error naming the file when an art file cannot be read or parsed.
    Image rasterize(int sprite, int frame, double scale = 1) const;
    // Only the region of the frame, in a picture scaled_length(region.width, scale) by
    // scaled_length(region.height, scale): the same pixels as that part of the whole frame's picture when
    // the region's corner falls on whole pixels at that scale.
    Image rasterize(int sprite, int frame, double scale, const PictureRegion& region) const;
    // An art file below art/ alone, drawn to fill width by height pixels; throws std::runtime_error
    // naming the file when it cannot be read or parsed.
    Image rasterize_art(const std::string& art, int width, int height) const;
    TextReport check_text(const data::TextPart& text) const;
    // Loads every style's font and its common glyphs, so that the first text of each draws at full speed.
    void load_fonts() const;
    // Whether the frame draws without the font lock: art with no text of its own, and no texts on it.
    bool draws_without_fonts(int sprite, int frame) const;

private:
    const data::GameData& game_;
    mutable std::mutex text_art_lock_;
    mutable std::map<std::string, bool> text_art_;  // art file -> it holds text

    bool art_has_text(const std::filesystem::path& file) const;
};

}  // namespace pm
