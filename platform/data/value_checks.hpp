#pragma once
// Checks of single values of the game data: the bounds that keep it within a small machine's means,
// colours, Pango markup, host names (valid_documents_host in loader.hpp), paths inside the data folder
// and the art files. quoted() (loader.hpp), which writes a value into a message, is defined here too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/game_data.hpp"
#include "platform/data/yaml_reader.hpp"

namespace pm::data::detail {

// Upper bounds that fit a teaching application on a small machine: a picture of the largest size, at
// the largest scale it is rasterised at, must stay within a few hundred megabytes.
constexpr int max_picture_side = 4096;            // sprites, the design size, rooms and views
constexpr double max_position = 16384;            // instance positions, origins, text boxes
constexpr double max_scale = 16;                  // an instance's scale, either sign
constexpr double max_style_size = 400;            // text size in pixels
constexpr double max_line_spacing = 8;
constexpr double min_room_speed = 1;              // steps per second: slower would look stopped
constexpr double max_room_speed = 240;
constexpr std::size_t max_frames = 1000;          // frames of one sprite
constexpr std::uintmax_t max_file_bytes = 4u << 20;  // one YAML file
// What parsing may cost, so that no data folder takes more than a few hundred megabytes or a few
// seconds before its first fault is named. An item (a map, a list or a value) costs yaml-cpp about
// 500 bytes; the real data holds about 30 000 items in all, at most 5 100 in one file, 430 KB of
// YAML, and 470 SVG files of at most 22 KB and 220 elements each, 1.7 MB and 25 500 elements in all.
// librsvg reads about a million elements in 3 s on 4 threads.
constexpr std::size_t max_file_items = 100000;
constexpr std::size_t max_total_items = 300000;
constexpr std::uintmax_t max_total_bytes = 16u << 20;  // every YAML file together
constexpr std::uintmax_t max_svg_bytes = 1u << 20;     // one art file
constexpr std::size_t max_svg_elements = 20000;       // its elements, counted by their '<'
constexpr std::uintmax_t max_total_svg_bytes = 16u << 20;
constexpr std::size_t max_total_svg_elements = 250000;
// What valid_documents_host accepts, as messages say it.
constexpr std::string_view host_rule = "letters, digits, dots and hyphens, with an optional :port 1..65535";

// A number as messages write it, as the runner's string() does.
std::string number(double value);

// "must be LOWER and at most UPPER".
std::string within(std::string_view lower, double upper);

// A picture's width and height: greater than 0 and at most max_picture_side.
void require_side(const Fields& fields, std::string_view key, int width, int height);

// Steps per second, between min_room_speed and max_room_speed.
void require_speed(const Fields& fields, std::string_view key, double speed);

// Coordinates within max_position either side of 0.
void require_position(const Fields& fields, std::string_view key, std::initializer_list<double> values);

// "#rrggbb" (opaque) or "#rrggbbaa" as RGBA.
std::optional<std::uint32_t> parse_colour(std::string_view text);

// Pango's complaint about a markup text, if any.
std::optional<std::string> markup_error(const std::string& text);

bool is_file(const std::filesystem::path& path);

// A relative path that stays inside the folder it is read from: no root, no '..' and no empty part.
bool inside_folder(std::string_view name);

// A room name that is a plain file name below rooms/.
bool valid_room_name(std::string_view name);

// What the art files named so far hold together.
struct ArtTotals {
    std::uintmax_t bytes = 0;
    std::size_t elements = 0;
};

// What is wrong with an art file before librsvg reads it: a link that leads out of the data folder,
// or more bytes or elements than a picture of the game needs (librsvg holds every element). The file
// is counted to `totals`.
std::optional<std::string> art_bound_error(const GameData& data, const std::string& art, ArtTotals& totals);

// What is wrong with an SVG file, found by a quick look at its text: the rasteriser parses it when it
// first draws it, so that the start does not grow with the pictures.
std::optional<std::string> svg_error(const std::filesystem::path& file);

}  // namespace pm::data::detail
