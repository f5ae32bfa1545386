#pragma once
// Small game data built in memory for runner tests: sprites with masks, objects in a chosen order and
// rooms with layers and placed instances. Names are resolved when an item is added, so a test reads as
// the room data would.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/game_data.hpp"
#include "tests/temp_folder.hpp"

namespace pm::fixture {

using TempFolder = pellomar_test::TempFolder;

struct SpriteSpec {
    std::string name;
    int width = 100, height = 50;
    int frames = 1;
    double origin_x = 0, origin_y = 0;
};

struct ObjectSpec {
    std::string name;
    std::string sprite = {};  // empty: no sprite
    std::string parent = {};  // empty: no parent
    std::vector<data::VariableDefinition> variables = {};
};

struct LayerSpec {
    std::string name;
    int depth = 0;
    bool visible = true;
    std::string background = {};  // sprite name; empty: no background element
    double background_frame = 0;
};

struct InstanceSpec {
    int id;
    std::string object;
    double x = 0, y = 0;
    std::string layer = "Instances";
    double frame = 0;
    bool visible = true;
    double xscale = 1, yscale = 1;
};

struct RoomSpec {
    std::string name;
    std::vector<LayerSpec> layers;
    std::vector<InstanceSpec> instances;
    std::optional<data::View> view = std::nullopt;  // none: view 0 disabled
};

class Game {
public:
    Game() {
        data_.folder = folder_.path();
        data_.catalogs.resize(2);
    }

    int sprite(const SpriteSpec& spec) {
        data::Sprite s;
        s.name = spec.name;
        s.index = static_cast<int>(data_.sprites.size());
        s.width = spec.width;
        s.height = spec.height;
        s.origin_x = spec.origin_x;
        s.origin_y = spec.origin_y;
        s.mask = {0, 0, double(spec.width), double(spec.height)};
        s.frames.resize(static_cast<std::size_t>(spec.frames));
        data_.sprites.push_back(std::move(s));
        return data_.sprites.back().index;
    }

    int object(const ObjectSpec& spec) {
        data::Object o;
        o.name = spec.name;
        o.index = static_cast<int>(data_.objects.size());
        o.sprite = spec.sprite.empty() ? -1 : lookup(data_.find_sprite(spec.sprite), spec.sprite);
        o.parent = spec.parent.empty() ? -1 : lookup(data_.find_object(spec.parent), spec.parent);
        o.variables = spec.variables;
        data_.objects.push_back(std::move(o));
        return data_.objects.back().index;
    }

    int room(const RoomSpec& spec) {
        data::Room r;
        r.name = spec.name;
        r.index = static_cast<int>(data_.rooms.size());
        r.view = spec.view.value_or(data::View{false});
        for (const auto& l : spec.layers) r.layers.push_back(layer(l));
        for (const auto& i : spec.instances) r.instances.push_back(placed(r, i));
        data_.rooms.push_back(std::move(r));
        return data_.rooms.back().index;
    }

    data::GameData& data() { return data_; }

private:
    TempFolder folder_;
    data::GameData data_;

    static int lookup(int index, const std::string& name) {
        if (index < 0) throw std::invalid_argument("fixture names no such asset: " + name);
        return index;
    }

    data::Layer layer(const LayerSpec& spec) const {
        data::Layer l{spec.name, spec.depth, spec.visible, std::nullopt, {}};
        if (!spec.background.empty())
            l.background = data::Background{lookup(data_.find_sprite(spec.background), spec.background),
                                            spec.background_frame};
        return l;
    }

    data::Placed placed(const data::Room& room, const InstanceSpec& spec) const {
        data::Placed p;
        p.id = spec.id;
        p.object = lookup(data_.find_object(spec.object), spec.object);
        p.x = spec.x;
        p.y = spec.y;
        p.xscale = spec.xscale;
        p.yscale = spec.yscale;
        p.frame = spec.frame;
        p.visible = spec.visible;
        auto found = std::find_if(room.layers.begin(), room.layers.end(),
                                  [&](const data::Layer& l) { return l.name == spec.layer; });
        p.layer = lookup(found == room.layers.end() ? -1 : int(found - room.layers.begin()), spec.layer);
        return p;
    }
};

// The assets most tests share: a three-frame button sprite of 100 x 50, a two-frame backdrop, and four
// objects in this index order: o_base, o_button (a child of o_base), o_other and o_plain (no sprite).
inline void add_standard_assets(Game& game) {
    game.sprite({"s_button", 100, 50, 3});
    game.sprite({"s_back", 1024, 768, 2});
    game.object({"o_base", "s_button", "", {{"kind", Value("base")}, {"shared", Value(1)}}});
    game.object({"o_button", "s_button", "o_base", {{"shared", Value(2)}, {"own", Value(3)}}});
    game.object({"o_other", "s_button"});
    game.object({"o_plain"});
}

// r_first places o_button 100002 at (0, 0) before o_base 100001 at (200, 0) with frame 2, and o_plain
// 100003 on "Front"; its "Back" layer shows the backdrop. r_second places o_other 100010 at (0, 0) and
// o_plain 100011.
inline void add_standard_rooms(Game& game) {
    game.room({"r_first",
               {{"Front", -100}, {"Instances", 0}, {"Back", 100, true, "s_back"}},
               {{100002, "o_button"}, {100001, "o_base", 200, 0, "Instances", 2}, {100003, "o_plain", 0, 0, "Front"}}});
    game.room({"r_second", {{"Instances", 0}}, {{100010, "o_other"}, {100011, "o_plain"}}});
}

}  // namespace pm::fixture
