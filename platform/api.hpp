#pragma once
// The runner calls the application uses. Handlers are registered per object and event; inside a handler
// the free functions below act on the running game. Functions that the runner's error report stops
// (a missing room or instance) throw pm::RunnerError, which the runner turns into its report.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/surfaces.hpp"
#include "platform/value.hpp"

namespace pm {

namespace data {
struct GameData;
}

class Runner;
struct InstanceState;

// The runner's error report: stops the run.
class RunnerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Event { Create, Step, Draw, RoomStart, GameEnd, LeftReleased, MouseEnter, MouseLeave, KeyPress };

// Key codes and constants of the runner.
inline constexpr int vk_escape = 27;
inline constexpr int vk_space = 32;
inline constexpr int vk_add = 107;
inline constexpr int vk_subtract = 109;
inline constexpr int mb_left = 1;
inline constexpr int buffer_fixed = 0;
// Buffer data types.
inline constexpr int buffer_u8 = 1;
inline constexpr int buffer_s8 = 2;
inline constexpr int buffer_u16 = 3;
inline constexpr int buffer_s16 = 4;
inline constexpr int buffer_u32 = 5;
inline constexpr int buffer_s32 = 6;
inline constexpr int buffer_f32 = 8;
inline constexpr int buffer_f64 = 9;
inline constexpr int buffer_u64 = 12;
inline constexpr int c_black = 0;

// The instance a handler runs on. Built-in variables: x, y, visible, image_index, image_number
// (read-only), image_xscale, image_yscale; any other name is an own variable.
class Self {
public:
    explicit Self(InstanceState& state) : state_(&state) {}
    Value get(std::string_view name) const;  // an own variable never set stops the run
    void set(std::string_view name, const Value& value);
    bool has(std::string_view name) const;
    int id() const;
    std::string object_name() const;

private:
    InstanceState* state_;
};

// A room instance reference (by instance id) or an object reference (by object name). A read of a
// missing instance stops the run; so does a write of x, y, visible or image_index. A write of any other
// variable to a missing instance does nothing. An object reference reads its first instance in the
// current room and writes all of them.
class Ref {
public:
    Value get(std::string_view name) const;
    void set(std::string_view name, const Value& value) const;
    bool exists() const;
    void require() const;  // stops the run like a read when the instance is missing

private:
    friend Ref instance(int id);
    friend Ref object(std::string_view name);
    Ref(int id, int object) : id_(id), object_(object) {}
    int id_;      // -1 for an object reference
    int object_;  // -1 for an instance reference
};

Ref instance(int id);
Ref object(std::string_view name);  // an unknown object name is a programming fault: throws logic_error

using Handler = std::function<void(Self&)>;
using RoomCode = std::function<void()>;

// The game data as the application's start-up checks see it, before any room runs: what its code can
// reach of the data. A refusal stops the start like a fault of the data, with the file and line of the
// frame or layer refused. An unknown object or room is refused at the list that lacks it.
class DataView {
public:
    explicit DataView(const data::GameData& game) : game_(&game) {}
    std::vector<std::string> rooms() const;  // in room order
    bool frame_has_text(std::string_view object, int frame) const;  // false beyond the sprite's frames
    std::vector<std::string> rooms_placing(std::string_view object) const;  // in room order
    std::vector<std::string> layers(std::string_view room) const;
    [[noreturn]] void refuse_frame(std::string_view object, int frame, const std::string& why) const;
    [[noreturn]] void refuse_layer(std::string_view room, std::string_view layer, const std::string& why) const;

private:
    const data::GameData* game_;
};

using DataCheck = std::function<void(const DataView&)>;

// The handlers of the application, registered once before the game starts. Registering for an object
// or room the game data lacks is refused when the runner starts.
class Registry {
public:
    void on(std::string_view object, Event event, Handler handler);
    void on_key(std::string_view object, int key, Handler handler);  // Key Press of that key
    void room_creation(std::string_view room, RoomCode code);
    // The object's sprite must hold exactly this many frames (its frames per language, say).
    void require_frames(std::string_view object, int frames);
    // A check of what the code can reach, run when the runner starts (after the frame counts).
    void check_data(DataCheck check);

    struct Entry {
        std::string object;
        Event event;
        int key;
        Handler handler;
    };
    struct RoomEntry {
        std::string room;
        RoomCode code;
    };
    struct FrameNeed {
        std::string object;
        int frames;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<RoomEntry>& room_codes() const { return rooms_; }
    const std::vector<FrameNeed>& frame_needs() const { return frame_needs_; }
    const std::vector<DataCheck>& data_checks() const { return data_checks_; }

private:
    std::vector<Entry> entries_;
    std::vector<RoomEntry> rooms_;
    std::vector<FrameNeed> frame_needs_;
    std::vector<DataCheck> data_checks_;
};

// Runs the parent object's handler of the event being handled, if any ancestor has one.
void event_inherited();

// Globals.
Value global_get(std::string_view name);  // a global never set stops the run
void global_set(std::string_view name, const Value& value);
bool variable_global_exists(std::string_view name);

// Rooms and assets.
double asset_get_index(std::string_view name);  // objects, sprites, then rooms; -1 if none
void room_goto(double room_index);               // an unknown room stops the run
void room_restart();
std::string room_get_name(double room_index);    // "" for an unknown room
double room();                                   // the current room's index

// Layers, by name without regard to case.
void layer_set_visible(std::string_view layer, bool visible);
bool layer_get_visible(std::string_view layer);
double layer_get_id(std::string_view layer);      // -1 if the room lacks it
double layer_background_get_id(double layer_id);  // -1 if none
void layer_background_index(double background_id, double frame);
double layer_background_get_index(double background_id);
double layer_background_get_sprite(double background_id);
double sprite_get_number(double sprite_index);

// Input.
double mouse_x();
double mouse_y();
bool mouse_check_button_released(int button);
bool keyboard_check(int key);
bool point_in_rectangle(double px, double py, double x1, double y1, double x2, double y2);

// Cameras and window.
double view_camera(int view);  // -1 when the view has no camera
double camera_get_view_x(double camera);
double camera_get_view_y(double camera);
double camera_get_view_width(double camera);
double camera_get_view_height(double camera);
void camera_set_view_size(double camera, double width, double height);
void camera_set_view_pos(double camera, double x, double y);
double window_get_width();
double window_get_height();
void window_set_size(double width, double height);
void display_set_gui_size(double width, double height);

// Buffers and surfaces.
double buffer_sizeof(int type);  // 0 for an unknown type
double buffer_create(double size, int type, double alignment);
double buffer_get_size(double buffer);
// Writes the value as the type, little endian, when it fits inside the buffer; otherwise nothing.
void buffer_poke(double buffer, double offset, int type, double value);
BufferAddress buffer_get_address(double buffer);
void buffer_set_surface(double buffer, double surface, double offset);
void buffer_delete(double buffer);
double surface_create(double width, double height);
bool surface_exists(double surface);
void surface_set_target(double surface);
void surface_reset_target();
void draw_clear_alpha(int colour, double alpha);
void draw_surface_stretched(double surface, double x, double y, double width, double height);
void surface_free(double surface);

// Files and utilities.
std::string working_directory();  // the data folder, ending in a separator
bool file_exists(std::string_view path);
double clamp(double value, double low, double high);
std::string string(const Value& value);
double ceil(double value);
double max(double a, double b);
void url_open(std::string_view url);
std::string documents_host();

// The video extension.
double video_add(std::string_view path);
double video_get_width(double video);
double video_get_height(double video);
bool video_exists(double video);
bool video_is_playing(double video);
bool video_is_paused(double video);
void video_grab_frame_buffer(double video, BufferAddress address);
void video_play(double video);
void video_pause(double video);
void video_stop(double video);
void video_delete(double video);

}  // namespace pm
