#pragma once
// Small game data for picture tests: a temporary data folder holding SVG art, and helpers that build
// the sprites, styles and catalogs that refer to it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/game_data.hpp"
#include "tests/temp_folder.hpp"

namespace pm::test {

// A data folder below the system's temporary directory, removed with everything in it at the end.
class DataFolder {
public:
    DataFolder() { std::filesystem::create_directory(path() / "art"); }

    const std::filesystem::path& path() const { return folder_.path(); }

    void write_art(const std::string& name, const std::string& svg) const {
        std::ofstream(path() / "art" / name) << svg;
    }

private:
    pellomar_test::TempFolder folder_{"pellomar-render"};
};

// An SVG document of the given size filled with one colour.
inline std::string solid_svg(int width, int height, const std::string& fill, double opacity = 1.0) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " +
           w + " " + h + "\"><rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + fill +
           "\" fill-opacity=\"" + std::to_string(opacity) + "\"/></svg>";
}

inline data::Sprite make_sprite(std::string name, int width, int height, std::vector<data::Frame> frames) {
    data::Sprite sprite;
    sprite.name = std::move(name);
    sprite.width = width;
    sprite.height = height;
    sprite.mask = {0, 0, static_cast<double>(width), static_cast<double>(height)};
    sprite.frames = std::move(frames);
    return sprite;
}

inline data::TextStyle make_style(std::string name, std::uint32_t colour, std::string align = "center",
                                  std::string valign = "middle", double size = 20) {
    data::TextStyle style;
    style.name = std::move(name);
    style.font = "DejaVu Sans";
    style.size = size;
    style.colour = colour;
    style.align = std::move(align);
    style.valign = std::move(valign);
    return style;
}

// Adds a sprite to the game and gives back its index.
inline int add_sprite(data::GameData& game, data::Sprite sprite) {
    sprite.index = static_cast<int>(game.sprites.size());
    game.sprites.push_back(std::move(sprite));
    return game.sprites.back().index;
}

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

}  // namespace pm::test
