#include "platform/data/loader.hpp"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/data/frame_shorthands.hpp"
#include "platform/data/value_checks.hpp"
#include "platform/data/yaml_reader.hpp"

namespace pm::data {

namespace {

using namespace detail;
namespace fs = std::filesystem;

constexpr int lowest_instance_id = 100000;
constexpr const char* host_variable = "PELLOMAR_DOCUMENTS_HOST";

// Runs task(0) .. task(count - 1) on a few threads: yaml-cpp goes about 4 times faster on 4 threads
// than on one, and no faster on more.
template <class Task>
void in_parallel(std::size_t count, Task&& task) {
    constexpr unsigned most_threads = 4;
    std::atomic<std::size_t> next{0};
    const std::size_t threads = std::min<std::size_t>(
        count, std::clamp(std::thread::hardware_concurrency(), 1u, most_threads));
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;) task(i);
        });
}

// Reads the whole game, filling `data_` as it goes; the first fault stops it.
class GameLoader {
public:
    explicit GameLoader(const fs::path& folder) { data_.folder = folder; }

    // The files are read and parsed on several threads ahead of their turn, and the pictures checked on
    // several threads at the end; faults are still reported in the order the files are read.
    GameData load() {
        preload({std::string(catalog_files[0]), std::string(catalog_files[1]), "game.yaml"});
        load_catalogs();
        const Document game = open("game.yaml");
        preload(files_named_by(game.root()));
        guarded(game, [&] { read_game(game); });
        check_pictures();
        return std::move(data_);
    }

private:
    Document open(const std::string& file) {
        if (!preloaded_.contains(file)) preload({file});
        const auto found = preloaded_.find(file);
        Parsed parsed = std::move(found->second);
        preloaded_.erase(found);
        if (parsed.error) std::rethrow_exception(parsed.error);
        return std::move(*parsed.document);
    }

    struct Parsed {
        std::optional<Document> document;
        std::exception_ptr error;
        std::string text;  // until it is parsed
        std::size_t items = 0;
    };

    // Reads, counts and parses the files not yet read, charging each in turn to what the whole data may
    // cost: the file that passes a bound is refused, and those after it are left for open() to refuse.
    void preload(const std::vector<std::string>& files) {
        std::vector<std::string> taken;
        for (const std::string& file : files) {
            if (preloaded_.contains(file) || std::ranges::find(taken, file) != taken.end()) continue;
            taken.push_back(file);
            if (!charge_bytes(file)) break;
        }
        std::vector<Parsed> parsed(taken.size());
        in_parallel(taken.size(), [&](std::size_t i) {
            if (preloaded_.contains(taken[i])) return;  // refused by its size
            attempt(parsed[i], [&] { read_and_count(taken[i], parsed[i]); });
        });
        for (std::size_t i = 0; i < taken.size(); ++i) {
            if (preloaded_.contains(taken[i]) || parsed[i].error) continue;
            if (!charge_items(taken[i], parsed[i])) {
                taken.resize(i + 1);
                break;
            }
        }
        in_parallel(taken.size(), [&](std::size_t i) {
            if (preloaded_.contains(taken[i]) || parsed[i].error) return;
            attempt(parsed[i], [&] {
                const std::string text = std::exchange(parsed[i].text, {});
                parsed[i].document = yaml_guarded(taken[i], [&] { return Document(taken[i], YAML::Load(text)); });
            });
        });
        for (std::size_t i = 0; i < taken.size(); ++i) preloaded_.try_emplace(taken[i], std::move(parsed[i]));
    }

    template <class Action>
    static void attempt(Parsed& parsed, Action&& action) {
        try {
            action();
        } catch (...) {
            parsed.error = std::current_exception();
        }
    }

    // Counts the file's bytes to those of every YAML file; false, with the file refused, past the bound.
    bool charge_bytes(const std::string& file) {
        std::error_code no_size;
        const std::uintmax_t size = fs::file_size(data_.folder / file, no_size);
        if (!no_size) total_bytes_ += size;
        if (total_bytes_ <= max_total_bytes) return true;
        Parsed refused;
        refused.error = std::make_exception_ptr(LoadError(
            file, 0, "the YAML files of the game data pass " + std::to_string(max_total_bytes >> 20) +
                         " MiB together with this one"));
        preloaded_.try_emplace(file, std::move(refused));
        return false;
    }

    // Counts the file's items to those of every YAML file; false, with the file refused at the item
    // that passes the bound.
    bool charge_items(const std::string& file, Parsed& parsed) {
        if (total_items_ + parsed.items <= max_total_items) {
            total_items_ += parsed.items;
            return true;
        }
        const std::string too_many = "the YAML files of the game data hold more than " +
                                     std::to_string(max_total_items) + " items (maps, lists and values) together";
        attempt(parsed, [&] {
            count_items(file, parsed.text, max_total_items - total_items_, too_many);  // throws at the item
            throw LoadError(file, 0, too_many);
        });
        total_items_ = max_total_items;  // nothing more fits
        return false;
    }

    void read_and_count(const std::string& file, Parsed& parsed) const {
        const fs::path path = data_.folder / file;
        if (!is_file(path)) throw LoadError(file, 0, "file not found");
        std::error_code size_error;
        if (fs::file_size(path, size_error) > max_file_bytes) {
            throw LoadError(file, 0, "file is larger than " + std::to_string(max_file_bytes >> 20) + " MiB");
        }
        std::ifstream stream(path, std::ios::binary);
        if (!stream) throw LoadError(file, 0, "file cannot be read");
        std::ostringstream text;
        text << stream.rdbuf();
        parsed.text = std::move(text).str();
        parsed.items = yaml_guarded(file, [&] {
            return count_items(file, parsed.text, max_file_items,
                               "the file holds more than " + std::to_string(max_file_items) +
                                   " items (maps, lists and values)");
        });
    }

    // The object and room files that game.yaml names, as far as it can be read; what is wrong with it
    // is reported when it is read for real.
    static std::vector<std::string> files_named_by(const YAML::Node& game) {
        std::vector<std::string> files;
        if (!game.IsMap()) return files;
        const auto names = [&](const char* key, auto&& file_of) {
            const YAML::Node list = game[key];
            if (!list.IsDefined() || !list.IsSequence()) return;  // a missing key gives an invalid node
            for (const YAML::Node& item : list)
                if (const auto name = Read<std::string>::decode(item); name && file_of(*name)) files.push_back(*file_of(*name));
        };
        names("object_files", [](const std::string& name) {
            return inside_folder(name) ? std::optional(name) : std::nullopt;
        });
        names("rooms", [](const std::string& name) {
            return valid_room_name(name) ? std::optional("rooms/" + name + ".yaml") : std::nullopt;
        });
        return files;
    }

    // ---- catalogs

    void load_catalogs() {
        std::vector<Document> documents;
        for (const std::string_view file : catalog_files) {
            documents.push_back(open(std::string(file)));
            guarded(documents.back(), [&] { data_.catalogs.push_back(read_catalog(documents.back())); });
        }
        for (int language = 0; language < language_count; ++language) {
            const int other = 1 - language;
            for (const auto& [id, text] : data_.catalogs[language]) {
                if (!data_.catalogs[other].contains(id)) {
                    documents[language].fail(
                        documents[language].root()[id],
                        "message " + in_quotes(id) + " is missing from " + std::string(catalog_files[other]));
                }
            }
        }
    }

    Catalog read_catalog(const Document& doc) const {
        Catalog catalog;
        if (doc.root().IsNull()) return catalog;
        if (!doc.root().IsMap()) doc.fail(doc.root(), "a catalog must be a map of message ids to texts");
        for (const Entry& entry : named_entries(doc, doc.root(), "", "message id")) {
            const std::string context = "message " + in_quotes(entry.name);
            if (!entry.value.IsScalar()) doc.fail(entry.key, context + " must be a text");
            if (const auto error = markup_error(entry.value.Scalar())) {
                doc.fail(entry.value, context + ": invalid markup: " + *error);
            }
            catalog.emplace(entry.name, entry.value.Scalar());
        }
        return catalog;
    }

    // ---- game.yaml

    void read_game(const Document& doc) {
        const Fields game(doc, doc.root(), "", {"settings", "styles", "sprites", "objects", "object_files", "rooms"});
        const std::vector<YAML::Node> room_names = read_room_order(game);
        data_.room_order = game.pos("rooms");
        for (const std::string_view key : {"objects", "object_files"})
            if (game.has(key)) data_.object_order = game.pos(key);
        read_settings(game.map("settings", {"room_speed", "documents_host", "design_size", "window_icon"}));
        if (game.has("styles")) read_styles(game);
        // Sprites of every file come first, so that an object may use a sprite of any file; objects
        // follow in file order, which is the object index order.
        std::deque<Document> object_docs = open_object_files(game);
        std::vector<Fields> holders{game};
        for (const Document& file : object_docs) {
            guarded(file, [&] { holders.emplace_back(file, file.root(), "", Keys{"sprites", "objects"}); });
        }
        for (const Fields& holder : holders) {
            guarded(holder.doc(), [&] {
                if (holder.has("sprites")) read_sprites(holder);
            });
        }
        std::vector<std::pair<int, Fields>> children;  // parents are resolved once every object is known
        for (const Fields& holder : holders) {
            guarded(holder.doc(), [&] {
                if (holder.has("objects")) read_objects(holder, children);
            });
        }
        for (const auto& child : children) {
            guarded(child.second.doc(),
                    [&] { data_.objects[child.first].parent = earlier_parent(child.second, child.first); });
        }
        for (Room& room : data_.rooms) read_room_file(doc, room_names[room.index], room);
    }

    // The files named by 'object_files', each a relative path inside the data folder, none twice.
    std::deque<Document> open_object_files(const Fields& game) {
        std::deque<Document> docs;
        if (!game.has("object_files")) return docs;
        std::map<std::string, int, std::less<>> seen;
        for (const YAML::Node& item : game.list("object_files")) {
            const auto name = Read<std::string>::decode(item);
            if (!name || !inside_folder(*name)) {
                game.doc().fail(item, "object files must be relative paths inside the data folder");
            }
            if (!seen.try_emplace(*name, line_of(item)).second) {
                game.doc().fail(item, "object file " + in_quotes(*name) + " is named twice");
            }
            if (!is_file(data_.folder / *name)) game.doc().fail(item, "object file " + in_quotes(*name) + " not found");
            docs.push_back(open(*name));
        }
        return docs;
    }

    std::vector<YAML::Node> read_room_order(const Fields& game) {
        const YAML::Node& order = game.list("rooms");
        if (order.size() == 0) game.fail("rooms", "the room order is empty");
        std::vector<YAML::Node> names;
        for (const YAML::Node& item : order) {
            const auto name = Read<std::string>::decode(item);
            if (!name) game.doc().fail(item, "room names must be non-empty texts");
            if (!valid_room_name(*name))
                game.doc().fail(item, "room " + in_quotes(*name) + " is not a plain file name");
            if (data_.find_room(*name) >= 0) game.doc().fail(item, "duplicate room " + in_quotes(*name));
            Room& room = data_.rooms.emplace_back();
            room.name = *name;
            room.index = static_cast<int>(data_.rooms.size()) - 1;
            names.push_back(item);
        }
        return names;
    }

    void read_settings(const Fields& fields) {
        Settings& settings = data_.settings;
        settings.room_speed = fields.get<double>("room_speed", settings.room_speed);
        require_speed(fields, "room_speed", settings.room_speed);
        const auto [width, height] =
            fields.get<std::array<int, 2>>("design_size", {settings.design_width, settings.design_height});
        require_side(fields, "design_size", width, height);
        settings.design_width = width;
        settings.design_height = height;
        if (fields.has("window_icon")) {
            settings.window_icon = fields.get<std::string>("window_icon");
            check_art(fields, "window_icon", settings.window_icon, data_, art_);
        }

        const char* override_host = std::getenv(host_variable);
        if (fields.has("documents_host") || override_host == nullptr) {
            settings.documents_host = fields.get<std::string>("documents_host");
            fields.require(valid_documents_host(settings.documents_host), "documents_host",
                           "is not a valid host: " + std::string(host_rule));
        }
        if (override_host != nullptr) {
            if (!valid_documents_host(override_host)) {
                throw LoadError(host_variable, 0,
                                in_quotes(override_host) + " is not a valid documents host: " + std::string(host_rule));
            }
            settings.documents_host = override_host;
        }
    }

    void read_styles(const Fields& game) {
        for (const Entry& entry : named_entries(game.doc(), game.map_node("styles"), "styles", "style")) {
            const Fields fields(game.doc(), entry.value, "style " + in_quotes(entry.name),
                                {"font", "size", "colour", "align", "valign", "line_spacing"});
            data_.styles.emplace(entry.name, read_style(fields, entry));
        }
    }

    TextStyle read_style(const Fields& fields, const Entry& entry) const {
        TextStyle style{
            .name = entry.name, .font = fields.get<std::string>("font"), .pos = fields.doc().pos(entry.key)};
        style.size = fields.get<double>("size", style.size);
        fields.require(style.size > 0 && style.size <= max_style_size, "size", within("greater than 0", max_style_size));
        if (fields.has("colour")) {
            const auto text = Read<std::string>::decode(fields.value("colour"));
            const auto colour = text ? parse_colour(*text) : std::nullopt;
            fields.require(colour.has_value(), "colour", "must be \"#rrggbb\" or \"#rrggbbaa\", in quotes");
            style.colour = *colour;
        }
        style.align = choice(fields, "align", {"left", "center", "right"}, style.align);
        style.valign = choice(fields, "valign", {"top", "middle", "bottom"}, style.valign);
        style.line_spacing = fields.get<double>("line_spacing", style.line_spacing);
        fields.require(style.line_spacing > 0 && style.line_spacing <= max_line_spacing, "line_spacing",
                       within("greater than 0", max_line_spacing));
        return style;
    }

    void refuse_room_name(const Document& doc, const YAML::Node& at, std::string_view noun,
                          const std::string& name) const {
        if (data_.find_room(name) >= 0) {
            doc.fail(at, std::string(noun) + " " + in_quotes(name) + " bears the name of a room");
        }
    }

    // ---- sprites

    void read_sprites(const Fields& game) {
        for (const Entry& entry : named_entries(game.doc(), game.map_node("sprites"), "sprites", "sprite")) {
            refuse_room_name(game.doc(), entry.key, "sprite", entry.name);
            const Fields fields(game.doc(), entry.value, "sprite " + in_quotes(entry.name),
                                {"size", "origin", "mask", "frames", "language_image", "language_button", "two_frame",
                                 "language_pages"});
            data_.sprites.push_back(read_sprite(fields, entry));
        }
    }

    Sprite read_sprite(const Fields& fields, const Entry& entry) const {
        Sprite sprite;
        sprite.name = entry.name;
        sprite.index = static_cast<int>(data_.sprites.size());
        sprite.pos = fields.doc().pos(entry.key);
        const auto [width, height] = fields.get<std::array<int, 2>>("size");
        require_side(fields, "size", width, height);
        sprite.width = width;
        sprite.height = height;
        const auto [origin_x, origin_y] = fields.get<std::array<double, 2>>("origin", {0.0, 0.0});
        require_position(fields, "origin", {origin_x, origin_y});
        sprite.origin_x = origin_x;
        sprite.origin_y = origin_y;
        sprite.mask = read_mask(fields, width, height);
        sprite.frames =
            read_frames(fields, Box{0, 0, static_cast<double>(width), static_cast<double>(height)}, data_, art_);
        if (sprite.frames.size() > max_frames) {
            fields.fail_here("holds " + std::to_string(sprite.frames.size()) + " frames; at most " +
                             std::to_string(max_frames) + " are allowed");
        }
        return sprite;
    }

    static Mask read_mask(const Fields& fields, int width, int height) {
        if (!fields.has("mask")) return {0, 0, static_cast<double>(width), static_cast<double>(height)};
        const auto [left, top, right, bottom] = fields.get<std::array<double, 4>>("mask");
        fields.require(left >= 0 && top >= 0 && right <= width && bottom <= height, "mask",
                       "lies outside the " + std::to_string(width) + "x" + std::to_string(height) + " sprite");
        fields.require(left < right && top < bottom, "mask", "is empty");
        return {left, top, right, bottom};
    }

    // Every art file, looked at once on one of several threads; the first that fails, in the order the
    // data names them, is reported where it was first named.
    void check_pictures() {
        in_parallel(art_.in_order.size(), [&](std::size_t i) {
            art_.faults.at(art_.in_order[i].art) = svg_error(data_.art_path(art_.in_order[i].art));
        });
        for (const NamedPicture& picture : art_.in_order) {
            if (const auto& error = art_.faults.at(picture.art)) {
                throw LoadError(picture.where.file, picture.where.line,
                                with_context(picture.context, "art file " + in_quotes("art/" + picture.art) +
                                                                  " is not a readable SVG picture: " + *error));
            }
        }
    }

    // ---- objects

    int known_sprite(const Fields& fields, std::string_view key) const {
        const std::string name = fields.get<std::string>(key);
        const int sprite = data_.find_sprite(name);
        if (sprite < 0) fields.fail(key, "unknown sprite " + in_quotes(name));
        return sprite;
    }

    int known_object(const Fields& fields, std::string_view key) const {
        const std::string name = fields.get<std::string>(key);
        const int object = data_.find_object(name);
        if (object < 0) fields.fail(key, "unknown object " + in_quotes(name));
        return object;
    }

    void read_objects(const Fields& game, std::vector<std::pair<int, Fields>>& children) {
        for (const YAML::Node& item : game.list("objects")) {
            const int index = static_cast<int>(data_.objects.size());
            const Fields fields(game.doc(), item, item_context("object", item, "name", data_.objects.size()),
                                {"name", "sprite", "parent", "variables"});
            data_.objects.push_back(read_object(fields, index));
            if (fields.has("parent")) children.emplace_back(index, fields);
        }
    }

    Object read_object(const Fields& fields, int index) const {
        Object object{.name = fields.get<std::string>("name"), .index = index, .variables = {}, .pos = fields.pos()};
        if (data_.find_object(object.name) >= 0) fields.fail("name", "duplicate object " + in_quotes(object.name));
        refuse_room_name(fields.doc(), fields.value("name"), "object", object.name);
        if (fields.has("sprite")) object.sprite = known_sprite(fields, "sprite");
        if (fields.has("variables")) {
            for (const Entry& entry :
                 named_entries(fields.doc(), fields.map_node("variables"), fields.context(), "variable")) {
                object.variables.push_back({entry.name, variable_value(fields.doc(), entry, fields.context())});
            }
        }
        return object;
    }

    int earlier_parent(const Fields& fields, int child) const {
        const std::string name = fields.get<std::string>("parent");
        const int parent = data_.find_object(name);
        if (parent < 0) fields.fail("parent", "unknown parent object " + in_quotes(name));
        if (parent >= child) {
            fields.fail("parent",
                        "parent " + in_quotes(data_.objects[parent].name) + " must come before it in 'objects'");
        }
        return parent;
    }

    // ---- rooms

    void read_room_file(const Document& game, const YAML::Node& named_at, Room& room) {
        const std::string file = "rooms/" + room.name + ".yaml";
        if (!is_file(data_.folder / file)) game.fail(named_at, "room file " + in_quotes(file) + " not found");
        const Document doc = open(file);
        guarded(doc, [&] { read_room(Fields(doc, doc.root(), "", {"size", "speed", "view", "layers"}), room); });
    }

    void read_room(const Fields& fields, Room& room) {
        const Settings& settings = data_.settings;
        room.pos = fields.pos();
        const auto [width, height] =
            fields.get<std::array<int, 2>>("size", {settings.design_width, settings.design_height});
        require_side(fields, "size", width, height);
        room.width = width;
        room.height = height;
        room.speed = fields.get<double>("speed", settings.room_speed);
        require_speed(fields, "speed", room.speed);
        room.view = read_view(fields);
        if (!fields.has("layers")) return;
        for (const YAML::Node& item : fields.list("layers")) {
            read_layer(Fields(fields.doc(), item, item_context("layer", item, "name", room.layers.size()),
                              {"name", "depth", "visible", "background", "instances"}),
                       room);
        }
    }

    View read_view(const Fields& room) const {
        View view{.width = static_cast<double>(data_.settings.design_width),
                  .height = static_cast<double>(data_.settings.design_height)};
        if (!room.has("view")) return view;
        const YAML::Node& node = room.value("view");
        if (node.IsScalar() && node.Scalar() == "none") {
            view.enabled = false;
            return view;
        }
        room.require(node.IsMap(), "view", "must be a map {x, y, width, height} or none");
        const Fields fields = room.map("view", {"x", "y", "width", "height"});
        view.x = fields.get<double>("x", view.x);
        view.y = fields.get<double>("y", view.y);
        view.width = fields.get<double>("width", view.width);
        view.height = fields.get<double>("height", view.height);
        fields.require(view.width > 0 && view.width <= max_picture_side, "width", within("greater than 0", max_picture_side));
        fields.require(view.height > 0 && view.height <= max_picture_side, "height",
                       within("greater than 0", max_picture_side));
        require_position(fields, "x", {view.x});
        require_position(fields, "y", {view.y});
        return view;
    }

    void read_layer(const Fields& fields, Room& room) {
        Layer layer{.name = fields.get<std::string>("name"),
                    .depth = fields.get<int>("depth"),
                    .visible = fields.get<bool>("visible", true),
                    .background = std::nullopt,
                    .pos = fields.pos()};
        if (std::ranges::find(room.layers, layer.name, &Layer::name) != room.layers.end()) {
            fields.fail("name", "duplicate layer " + in_quotes(layer.name));
        }
        if (fields.has("background")) layer.background = read_background(fields.map("background", {"sprite", "frame"}));
        const int layer_index = static_cast<int>(room.layers.size());
        room.layers.push_back(std::move(layer));
        if (!fields.has("instances")) return;
        for (const YAML::Node& item : fields.list("instances")) {
            const Fields instance(fields.doc(), item, item_context("instance", item, "id", room.instances.size()),
                                  {"id", "object", "x", "y", "scale", "frame", "visible"});
            room.instances.push_back(read_instance(instance, layer_index));
        }
    }

    Background read_background(const Fields& fields) const {
        const Background background{.sprite = known_sprite(fields, "sprite"),
                                    .frame = fields.get<double>("frame", 0.0)};
        check_frame(fields, background.sprite, background.frame);
        return background;
    }

    void check_frame(const Fields& fields, int sprite, double frame) const {
        const std::size_t count = data_.sprites[sprite].frames.size();
        fields.require(frame >= 0 && frame < static_cast<double>(count), "frame",
                       "must be at least 0 and below " + std::to_string(count) + ", the frame count of sprite " +
                           in_quotes(data_.sprites[sprite].name));
    }

    Placed read_instance(const Fields& fields, int layer) {
        Placed placed{.id = fields.get<int>("id"),
                      .object = known_object(fields, "object"),
                      .x = fields.get<double>("x"),
                      .y = fields.get<double>("y"),
                      .frame = fields.get<double>("frame", 0.0),
                      .visible = fields.get<bool>("visible", true),
                      .layer = layer,
                      .pos = fields.pos()};
        fields.require(placed.id >= lowest_instance_id, "id", "must be at least " + std::to_string(lowest_instance_id));
        const auto [first, fresh] = instance_ids_.try_emplace(placed.id, fields.pos("id"));
        if (!fresh) {
            fields.fail("id", "instance id " + std::to_string(placed.id) + " is already used at " + first->second.file +
                                  ":" + std::to_string(first->second.line));
        }
        require_position(fields, "x", {placed.x});
        require_position(fields, "y", {placed.y});
        const auto [xscale, yscale] = fields.get<std::array<double, 2>>("scale", {1.0, 1.0});
        fields.require(std::abs(xscale) <= max_scale && std::abs(yscale) <= max_scale, "scale",
                       "must lie between -" + number(max_scale) + " and " + number(max_scale));
        placed.xscale = xscale;
        placed.yscale = yscale;
        const int sprite = data_.objects[placed.object].sprite;
        if (sprite >= 0) check_frame(fields, sprite, placed.frame);
        return placed;
    }

    GameData data_;
    std::map<int, SourcePos> instance_ids_;  // where each instance id was first placed
    std::map<std::string, Parsed> preloaded_;  // parsed ahead of their turn, taken by open()
    std::uintmax_t total_bytes_ = 0;           // of the YAML files read so far
    std::size_t total_items_ = 0;
    mutable ArtFiles art_;  // named by the frames read so far
};


}  // namespace

GameData load_game(const std::filesystem::path& folder) { return GameLoader(folder).load(); }

}  // namespace pm::data
