#pragma once
// The game data as loaded from data/: settings, text styles, sprites, objects (in object index order),
// rooms (in room order) and the two language catalogs. Everything is validated by the loader, so the
// runner and the renderer may index freely.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/value.hpp"

namespace pm::data {

struct SourcePos {
    std::string file;  // path relative to the data folder, e.g. "rooms/NAME.yaml"
    int line = 0;      // 1-based
};

struct Settings {
    double room_speed = 30;           // steps per second for rooms that set no speed of their own
    std::string documents_host;       // validated host name with optional :port
    int design_width = 1024;
    int design_height = 768;
    std::string window_icon;          // art below art/ that the window shows as its icon; optional
};

// A font style for text pictures. `font` is a Pango font description without size ("DejaVu Sans Bold").
struct TextStyle {
    std::string name;
    std::string font;
    double size = 20;                 // in pixels
    std::uint32_t colour = 0x000000ff;  // RGBA
    std::string align = "center";     // left | center | right
    std::string valign = "middle";    // top | middle | bottom
    double line_spacing = 1.0;        // multiple of the font's line height
    SourcePos pos;
};

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// One text laid out in a box of a frame; `message` is a catalog id, `language` picks the catalog.
struct TextPart {
    std::string message;
    int language = 0;
    std::string style;
    Box box;
};

// One frame of a sprite: optional SVG art (file below data/art, drawn to the whole sprite size),
// then its texts on top.
struct Frame {
    std::string art;
    std::vector<TextPart> texts;
    SourcePos pos = {};  // where it is described
};

// Collision rectangle in sprite pixels, half-open: [left, right) x [top, bottom).
struct Mask {
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct Sprite {
    std::string name;
    int index = 0;
    int width = 0, height = 0;
    double origin_x = 0, origin_y = 0;
    Mask mask;
    std::vector<Frame> frames;
    SourcePos pos;
};

struct VariableDefinition {
    std::string name;
    Value value;
};

struct Object {
    std::string name;
    int index = 0;
    int sprite = -1;                // sprite index or -1
    int parent = -1;                // object index or -1
    std::vector<VariableDefinition> variables;  // set in PreCreate after the parent's
    SourcePos pos;
};

struct Placed {
    int id = 0;                     // room instance id, unique across the game
    int object = 0;                 // object index
    double x = 0, y = 0;
    double xscale = 1, yscale = 1;
    double frame = 0;               // starting image_index
    bool visible = true;
    int layer = 0;                  // index into Room::layers
    SourcePos pos;
};

struct Background {
    int sprite = -1;
    double frame = 0;
};

struct Layer {
    std::string name;
    int depth = 0;                  // larger depth is drawn first (further back)
    bool visible = true;
    std::optional<Background> background;
    SourcePos pos;
};

struct View {
    bool enabled = true;
    double x = 0, y = 0, width = 1024, height = 768;
};

struct Room {
    std::string name;
    int index = 0;
    int width = 1024, height = 768;
    double speed = 30;
    View view;
    std::vector<Layer> layers;
    std::vector<Placed> instances;  // creation order
    SourcePos pos;
};

using Catalog = std::map<std::string, std::string>;  // message id -> Pango markup text

struct GameData {
    std::filesystem::path folder;   // the data folder
    Settings settings;
    std::map<std::string, TextStyle> styles;
    std::vector<Sprite> sprites;
    std::vector<Object> objects;
    std::vector<Room> rooms;
    std::vector<Catalog> catalogs;  // indexed by language: 0 English, 1 French
    SourcePos room_order;           // game.yaml's 'rooms'
    SourcePos object_order;         // game.yaml's 'object_files', or its 'objects' when it names no file

    int find_sprite(std::string_view name) const;  // -1 if none
    int find_object(std::string_view name) const;
    int find_room(std::string_view name) const;
    std::filesystem::path art_path(const std::string& art) const { return folder / "art" / art; }
};

}  // namespace pm::data
