#pragma once
// The runner: room start sequence, frame stages, event delivery, instances, globals, layers, view 0,
// room changes and the runner's error report. It knows no room or object of its own: it runs whatever
// the game data and the registered handlers give it.
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/api.hpp"
#include "platform/data/game_data.hpp"
#include "platform/runtime/display_list.hpp"
#include "platform/runtime/room_mask.hpp"
#include "platform/services/surfaces.hpp"
#include "platform/video/video.hpp"

namespace pm {

// What the runner needs of its surroundings: the window (or its headless stand-in) and the URL opener.
class Host {
public:
    virtual ~Host() = default;
    virtual int window_width() const = 0;
    virtual int window_height() const = 0;
    virtual void set_window_size(int width, int height) = 0;
    virtual void open_url(const std::string& url) = 0;
};

// The input of one frame. The pointer is in port pixels (the design size), mapped to the room through
// view 0 by the runner.
struct FrameInput {
    double pointer_x = 0, pointer_y = 0;
    bool left_released = false;
    std::vector<int> pressed;  // keys that went down in this frame, in order
    std::vector<int> held;     // keys down during this frame
};

struct InstanceState {
    int id = 0;
    int object = 0;
    int layer = 0;
    int order = 0;  // creation order in the room
    double x = 0, y = 0, xscale = 1, yscale = 1, image_index = 0;
    bool visible = true;
    bool mouse_inside = false;  // a new instance counts as outside its shape
    std::map<std::string, Value, std::less<>> variables;
};

struct LayerState {
    std::string name;
    std::string folded;  // lower case, for lookups without regard to case
    int depth = 0;
    bool visible = true;
    std::optional<data::Background> background;
};

struct Camera {
    double x = 0, y = 0, width = 1024, height = 768;
};

class Runner {
public:
    Runner(const data::GameData& game, const Registry& registry, Host& host, std::ostream& console,
           bool deterministic_video);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Starts the first room of the room order.
    void start();
    // Runs one frame; true when it reached its Draw stage, so display() holds a new picture.
    bool frame(const FrameInput& input);
    // Game End for the instances of the current room, then every resource is released.
    void end();

    bool stopped() const { return error_.has_value(); }
    const std::optional<std::string>& error() const { return error_; }
    const DisplayList& display() const { return display_; }
    const SurfaceStore& surfaces() const { return surfaces_; }
    const data::GameData& game() const { return game_; }
    double room_speed() const;

    // Read-only queries for scenario files and tests.
    const data::Room& current_room() const { return game_.rooms.at(static_cast<std::size_t>(room_)); }
    InstanceState* find_instance(int id);
    InstanceState* first_of_object(int object);
    std::vector<InstanceState*> instances_of(int object);
    const LayerState* find_layer(std::string_view name) const;
    std::optional<Value> global(std::string_view name) const;
    std::optional<Value> variable(const InstanceState& inst, std::string_view name) const;
    const VideoExtension& videos() const { return videos_; }
    std::size_t buffers_open() const { return buffers_.count(); }
    std::size_t surfaces_open() const { return surfaces_.count(); }

    // Used by the api functions while the runner is current.
    static Runner& current();
    Value read(InstanceState& inst, std::string_view name) const;
    void write(InstanceState& inst, std::string_view name, const Value& value);
    void inherited();
    std::unordered_map<std::string, Value>& globals() { return globals_; }
    void request_room(double index);
    void request_restart();
    int room_index() const { return room_; }
    std::vector<LayerState>& layers() { return layers_; }
    int layer_index(std::string_view name) const;  // -1 when the room lacks it
    void console_line(const std::string& line);
    const FrameInput& input() const { return input_; }
    double mouse_room_x() const;
    double mouse_room_y() const;
    std::optional<Camera>& camera() { return camera_; }
    Host& host() { return host_; }
    BufferStore& buffers() { return buffers_; }
    SurfaceStore& surfaces() { return surfaces_; }
    VideoExtension& videos() { return videos_; }
    DisplayList& display_list() { return display_; }
    int& surface_target() { return surface_target_; }
    // Resources made while a room is shown belong to it and are released when it ends.
    enum class Resource { Buffer, Surface, Video };
    void own(Resource kind, int id);

private:
    struct Dispatch;
    const data::GameData& game_;
    Host& host_;
    std::ostream& console_;
    std::vector<std::map<std::pair<Event, int>, Handler>> handlers_;  // by object index
    std::map<int, RoomCode> room_codes_;                              // by room index
    std::unordered_map<std::string, Value> globals_;
    int room_ = -1;
    std::vector<std::unique_ptr<InstanceState>> instances_;  // creation order
    std::vector<InstanceState*> by_object_;                  // object index order, then creation order
    std::unordered_map<int, InstanceState*> by_id_;
    std::vector<LayerState> layers_;
    std::optional<Camera> camera_;
    std::optional<int> pending_room_;
    FrameInput input_;
    DisplayList display_;
    BufferStore buffers_;
    SurfaceStore surfaces_;
    VideoExtension videos_;
    std::vector<std::pair<Resource, int>> room_resources_;
    int surface_target_ = -1;
    std::vector<Dispatch> dispatch_;
    std::optional<std::string> error_;

    void register_handlers(const Registry& registry);
    void check_frames(const Registry::FrameNeed& need) const;
    const Handler* resolve(int object, std::pair<Event, int> key, int* owner) const;
    void dispatch(InstanceState& inst, Event event, int key = 0);
    void run_for_all(Event event, int key = 0);
    bool room_change_due();
    void change_room();
    void end_room();
    void start_room(int index);
    void key_stage();
    void mouse_stage();
    void draw_stage();
    bool inside_shape(const InstanceState& inst) const;
    template <typename F> bool guarded(F&& body);
};

}  // namespace pm
