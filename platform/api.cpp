// The api functions: each acts on the runner that is running the current handler.
#include "platform/api.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <filesystem>

#include "platform/data/loader.hpp"
#include "platform/runtime/runner.hpp"

namespace pm {

namespace {
Runner& R() { return Runner::current(); }

int whole(double v) { return static_cast<int>(std::floor(v + Value::epsilon)); }

bool stops_on_missing_write(std::string_view name) {
    return name == "x" || name == "y" || name == "visible" || name == "image_index";
}

[[noreturn]] void missing_instance(int id) {
    throw RunnerError("Unable to find instance for object index " + std::to_string(id));
}

[[noreturn]] void missing_object(int object) {
    throw RunnerError("Unable to find any instance for object index " + std::to_string(object) + " name " +
                      R().game().objects[static_cast<std::size_t>(object)].name);
}
}  // namespace

// Self

Value Self::get(std::string_view name) const { return R().read(*state_, name); }
void Self::set(std::string_view name, const Value& value) { R().write(*state_, name, value); }
bool Self::has(std::string_view name) const { return R().variable(*state_, name).has_value(); }
int Self::id() const { return state_->id; }
std::string Self::object_name() const { return R().game().objects[static_cast<std::size_t>(state_->object)].name; }

// References

Ref instance(int id) { return Ref(id, -1); }

Ref object(std::string_view name) {
    int index = R().game().find_object(name);
    if (index < 0) throw std::logic_error("unknown object " + std::string(name));
    return Ref(-1, index);
}

bool Ref::exists() const {
    return object_ < 0 ? R().find_instance(id_) != nullptr : R().first_of_object(object_) != nullptr;
}

void Ref::require() const {
    if (exists()) return;
    if (object_ < 0) missing_instance(id_);
    missing_object(object_);
}

Value Ref::get(std::string_view name) const {
    require();
    InstanceState* inst = object_ < 0 ? R().find_instance(id_) : R().first_of_object(object_);
    return R().read(*inst, name);
}

void Ref::set(std::string_view name, const Value& value) const {
    if (!exists()) {
        if (stops_on_missing_write(name)) require();
        return;
    }
    if (object_ < 0) {
        R().write(*R().find_instance(id_), name, value);
        return;
    }
    for (InstanceState* inst : R().instances_of(object_)) R().write(*inst, name, value);
}

// Registry

void Registry::on(std::string_view object, Event event, Handler handler) {
    entries_.push_back({std::string(object), event, 0, std::move(handler)});
}

void Registry::on_key(std::string_view object, int key, Handler handler) {
    entries_.push_back({std::string(object), Event::KeyPress, key, std::move(handler)});
}

void Registry::room_creation(std::string_view room, RoomCode code) {
    rooms_.push_back({std::string(room), std::move(code)});
}

void Registry::require_frames(std::string_view object, int frames) {
    frame_needs_.push_back({std::string(object), frames});
}

void Registry::check_data(DataCheck check) { data_checks_.push_back(std::move(check)); }

// The data views of start-up checks

namespace {

const data::Object& known_object(const data::GameData& game, std::string_view name) {
    const int object = game.find_object(name);
    if (object < 0) {
        throw data::LoadError(game.object_order.file, game.object_order.line,
                              "data checked of unknown object " + std::string(name));
    }
    return game.objects[static_cast<std::size_t>(object)];
}

const data::Room& known_room(const data::GameData& game, std::string_view name) {
    const int room = game.find_room(name);
    if (room < 0) {
        throw data::LoadError(game.room_order.file, game.room_order.line,
                              "data checked of unknown room " + std::string(name));
    }
    return game.rooms[static_cast<std::size_t>(room)];
}

// The frame of the object's sprite, if it has one.
const data::Frame* frame_of(const data::GameData& game, std::string_view object, int frame) {
    const int sprite = known_object(game, object).sprite;
    if (sprite < 0 || frame < 0) return nullptr;
    const auto& frames = game.sprites[static_cast<std::size_t>(sprite)].frames;
    return static_cast<std::size_t>(frame) < frames.size() ? &frames[static_cast<std::size_t>(frame)] : nullptr;
}

}  // namespace

bool DataView::frame_has_text(std::string_view object, int frame) const {
    const data::Frame* found = frame_of(*game_, object, frame);
    return found && !found->texts.empty();
}

std::vector<std::string> DataView::rooms() const {
    std::vector<std::string> names;
    for (const data::Room& room : game_->rooms) names.push_back(room.name);
    return names;
}

std::vector<std::string> DataView::rooms_placing(std::string_view object) const {
    const int index = known_object(*game_, object).index;
    std::vector<std::string> rooms;
    for (const data::Room& room : game_->rooms) {
        if (std::ranges::any_of(room.instances, [&](const data::Placed& p) { return p.object == index; }))
            rooms.push_back(room.name);
    }
    return rooms;
}

std::vector<std::string> DataView::layers(std::string_view room) const {
    std::vector<std::string> names;
    for (const data::Layer& layer : known_room(*game_, room).layers) names.push_back(layer.name);
    return names;
}

void DataView::refuse_frame(std::string_view object, int frame, const std::string& why) const {
    const data::Frame* found = frame_of(*game_, object, frame);
    const data::SourcePos where = found ? found->pos : known_object(*game_, object).pos;
    throw data::LoadError(where.file, where.line,
                          "frame " + std::to_string(frame) + " of object " + data::quoted(object) + ": " + why);
}

void DataView::refuse_layer(std::string_view room, std::string_view layer, const std::string& why) const {
    const data::Room& found = known_room(*game_, room);
    const auto named = std::ranges::find(found.layers, layer, &data::Layer::name);
    const data::SourcePos where = named != found.layers.end() ? named->pos : found.pos;
    throw data::LoadError(where.file, where.line, "layer " + data::quoted(layer) + ": " + why);
}

void event_inherited() { R().inherited(); }

// Globals

Value global_get(std::string_view name) {
    if (auto v = R().global(name)) return *v;
    throw RunnerError("global variable " + std::string(name) + " not set before reading it");
}

void global_set(std::string_view name, const Value& value) { R().globals()[std::string(name)] = value; }
bool variable_global_exists(std::string_view name) { return R().global(name).has_value(); }

// Rooms and assets

double asset_get_index(std::string_view name) {
    const auto& game = R().game();
    if (int i = game.find_object(name); i >= 0) return i;
    if (int i = game.find_sprite(name); i >= 0) return i;
    return game.find_room(name);
}

void room_goto(double room_index) { R().request_room(room_index); }
void room_restart() { R().request_restart(); }

std::string room_get_name(double room_index) {
    const auto& rooms = R().game().rooms;
    int i = whole(room_index);
    return i >= 0 && i < static_cast<int>(rooms.size()) ? rooms[static_cast<std::size_t>(i)].name : "";
}

double room() { return R().room_index(); }

// Layers

namespace {
LayerState* layer_by_id(double id) {
    auto& layers = R().layers();
    int i = whole(id);
    return i >= 0 && i < static_cast<int>(layers.size()) ? &layers[static_cast<std::size_t>(i)] : nullptr;
}

void missing_layer(const char* function, std::string_view name) {
    R().console_line(std::string(function) + "() - could not find specified layer \"" + std::string(name) +
                     "\" in room " + R().current_room().name);
}
}  // namespace

void layer_set_visible(std::string_view layer, bool visible) {
    int i = R().layer_index(layer);
    if (i < 0) return missing_layer("layer_set_visible", layer);
    R().layers()[static_cast<std::size_t>(i)].visible = visible;
}

bool layer_get_visible(std::string_view layer) {
    int i = R().layer_index(layer);
    if (i < 0) {
        missing_layer("layer_get_visible", layer);
        return false;
    }
    return R().layers()[static_cast<std::size_t>(i)].visible;
}

double layer_get_id(std::string_view layer) { return R().layer_index(layer); }

// A layer's background element has the id of its layer.
double layer_background_get_id(double layer_id) {
    LayerState* layer = layer_by_id(layer_id);
    return layer && layer->background ? whole(layer_id) : -1;
}

void layer_background_index(double background_id, double frame) {
    LayerState* layer = layer_by_id(background_id);
    if (layer && layer->background) layer->background->frame = frame;
}

double layer_background_get_index(double background_id) {
    LayerState* layer = layer_by_id(background_id);
    return layer && layer->background ? layer->background->frame : -1;
}

double layer_background_get_sprite(double background_id) {
    LayerState* layer = layer_by_id(background_id);
    return layer && layer->background ? layer->background->sprite : -1;
}

double sprite_get_number(double sprite_index) {
    const auto& sprites = R().game().sprites;
    int i = whole(sprite_index);
    return i >= 0 && i < static_cast<int>(sprites.size()) ? double(sprites[std::size_t(i)].frames.size()) : 0;
}

// Input

double mouse_x() { return R().mouse_room_x(); }
double mouse_y() { return R().mouse_room_y(); }
bool mouse_check_button_released(int button) { return button == mb_left && R().input().left_released; }

bool keyboard_check(int key) {
    const auto& in = R().input();
    return std::find(in.held.begin(), in.held.end(), key) != in.held.end() ||
           std::find(in.pressed.begin(), in.pressed.end(), key) != in.pressed.end();
}

bool point_in_rectangle(double px, double py, double x1, double y1, double x2, double y2) {
    return px >= x1 && px <= x2 && py >= y1 && py <= y2;
}

// Cameras and window: view 0 has camera 0 when the room enables it.

namespace {
Camera* camera_by_id(double id) {
    auto& camera = R().camera();
    return camera && whole(id) == 0 && id > -0.5 ? &*camera : nullptr;
}
}  // namespace

double view_camera(int view) { return view == 0 && R().camera() ? 0 : -1; }
double camera_get_view_x(double c) { auto* cam = camera_by_id(c); return cam ? cam->x : -1; }
double camera_get_view_y(double c) { auto* cam = camera_by_id(c); return cam ? cam->y : -1; }
double camera_get_view_width(double c) { auto* cam = camera_by_id(c); return cam ? cam->width : -1; }
double camera_get_view_height(double c) { auto* cam = camera_by_id(c); return cam ? cam->height : -1; }

void camera_set_view_size(double c, double width, double height) {
    if (auto* cam = camera_by_id(c)) {
        cam->width = width;
        cam->height = height;
    }
}

void camera_set_view_pos(double c, double x, double y) {
    if (auto* cam = camera_by_id(c)) {
        cam->x = x;
        cam->y = y;
    }
}

double window_get_width() { return R().host().window_width(); }
double window_get_height() { return R().host().window_height(); }
void window_set_size(double width, double height) { R().host().set_window_size(whole(width), whole(height)); }
// Nothing of this game draws on a GUI layer; the size is accepted and has no effect.
void display_set_gui_size(double, double) {}

// Buffers and surfaces

namespace {
struct BufferType {
    int type;
    std::size_t size;
    bool is_float;
};
constexpr BufferType buffer_types[] = {
    {buffer_u8, 1, false},  {buffer_s8, 1, false},  {buffer_u16, 2, false}, {buffer_s16, 2, false},
    {buffer_u32, 4, false}, {buffer_s32, 4, false}, {buffer_f32, 4, true},  {buffer_f64, 8, true},
    {buffer_u64, 8, false},
};

const BufferType* find_buffer_type(int type) {
    for (const auto& t : buffer_types)
        if (t.type == type) return &t;
    return nullptr;
}

// The value's bytes as the type stores them: floats as IEEE bits, integers truncated and wrapped.
std::uint64_t buffer_bits(const BufferType& t, double value) {
    if (t.is_float && t.size == 4) return std::bit_cast<std::uint32_t>(static_cast<float>(value));
    if (t.is_float) return std::bit_cast<std::uint64_t>(value);
    if (!std::isfinite(value)) return 0;
    double whole_part = std::clamp(std::trunc(value), -9.2e18, 1.8e19);
    return whole_part < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(whole_part))
                          : static_cast<std::uint64_t>(whole_part);
}
}  // namespace

double buffer_sizeof(int type) {
    const BufferType* t = find_buffer_type(type);
    return t ? double(t->size) : 0;
}

double buffer_create(double size, int, double) {
    int index = R().buffers().create(static_cast<std::size_t>(std::max(0, whole(size))));
    R().own(Runner::Resource::Buffer, index);
    return index;
}

double buffer_get_size(double buffer) { return double(R().buffers().size(whole(buffer))); }

void buffer_poke(double buffer, double offset, int type, double value) {
    const BufferType* t = find_buffer_type(type);
    if (!t || offset < 0) return;
    std::uint64_t bits = buffer_bits(*t, value);
    std::uint8_t bytes[8] = {};
    for (std::size_t i = 0; i < t->size; ++i) bytes[i] = std::uint8_t(bits >> (8 * i));
    R().buffers().poke(whole(buffer), std::size_t(whole(offset)), {bytes, t->size});
}

BufferAddress buffer_get_address(double buffer) { return R().buffers().address(whole(buffer)); }

void buffer_set_surface(double buffer, double surface, double offset) {
    BufferAddress a = R().buffers().address(whole(buffer));
    if (a.data && offset >= 0) R().surfaces().upload(whole(surface), {a.data, a.size}, std::size_t(whole(offset)));
}

void buffer_delete(double buffer) { R().buffers().remove(whole(buffer)); }

double surface_create(double width, double height) {
    int id = R().surfaces().create(whole(width), whole(height));
    R().own(Runner::Resource::Surface, id);
    return id;
}

bool surface_exists(double surface) { return surface > -0.5 && R().surfaces().exists(whole(surface)); }
void surface_set_target(double surface) { R().surface_target() = whole(surface); }
void surface_reset_target() { R().surface_target() = -1; }

void draw_clear_alpha(int colour, double alpha) {
    // Colours are 0xBBGGRR as the runner's constants are.
    auto a = static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    std::uint32_t rgba = (std::uint32_t(colour & 0xff) << 24) | (std::uint32_t((colour >> 8) & 0xff) << 16) |
                         (std::uint32_t((colour >> 16) & 0xff) << 8) | a;
    if (R().surface_target() >= 0) R().surfaces().fill(R().surface_target(), rgba);
}

void draw_surface_stretched(double surface, double x, double y, double width, double height) {
    if (surface_exists(surface)) R().display_list().items.push_back(DrawSurface{whole(surface), x, y, width, height});
}

void surface_free(double surface) {
    if (surface > -0.5) R().surfaces().remove(whole(surface));
}

// Files and utilities

std::string working_directory() {
    std::string dir = R().game().folder.string();
    if (dir.empty() || dir.back() != std::filesystem::path::preferred_separator) dir += '/';
    return dir;
}

bool file_exists(std::string_view path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

double clamp(double value, double low, double high) { return std::min(high, std::max(low, value)); }
std::string string(const Value& value) { return value.to_string(); }
double ceil(double value) { return std::ceil(value); }
double max(double a, double b) { return std::max(a, b); }
void url_open(std::string_view url) { R().host().open_url(std::string(url)); }
std::string documents_host() { return R().game().settings.documents_host; }

// Video extension

double video_add(std::string_view path) {
    int handle = R().videos().add(std::string(path));
    R().own(Runner::Resource::Video, handle);
    return handle;
}

double video_get_width(double video) { return R().videos().width(whole(video)); }
double video_get_height(double video) { return R().videos().height(whole(video)); }
bool video_exists(double video) { return video > -0.5 && R().videos().exists(whole(video)); }
bool video_is_playing(double video) { return video_exists(video) && R().videos().is_playing(whole(video)); }
bool video_is_paused(double video) { return video_exists(video) && R().videos().is_paused(whole(video)); }

void video_grab_frame_buffer(double video, BufferAddress address) {
    if (video_exists(video) && address.data) R().videos().grab_frame(whole(video), {address.data, address.size});
}

void video_play(double video) { if (video_exists(video)) R().videos().play(whole(video)); }
void video_pause(double video) { if (video_exists(video)) R().videos().pause(whole(video)); }
void video_stop(double video) { if (video_exists(video)) R().videos().stop(whole(video)); }
void video_delete(double video) { if (video_exists(video)) R().videos().remove(whole(video)); }

}  // namespace pm
