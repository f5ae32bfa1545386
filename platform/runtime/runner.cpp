#include "platform/runtime/runner.hpp"

#include "platform/data/loader.hpp"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pm {

namespace {
thread_local Runner* current_runner = nullptr;

// Makes a runner current for the api functions while one of its entry points runs.
class CurrentScope {
public:
    explicit CurrentScope(Runner& r) : previous_(current_runner) { current_runner = &r; }
    ~CurrentScope() { current_runner = previous_; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    Runner* previous_;
};

std::string fold_case(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

constexpr int max_room_changes_in_a_row = 64;
}  // namespace

struct Runner::Dispatch {
    InstanceState* instance;
    int owner;  // object whose handler runs
    std::pair<Event, int> key;
};

Runner::Runner(const data::GameData& game, const Registry& registry, Host& host, std::ostream& console,
               bool deterministic_video)
    : game_(game), host_(host), console_(console), handlers_(game.objects.size()),
      videos_(deterministic_video, console) {
    register_handlers(registry);
}

Runner::~Runner() {
    CurrentScope scope(*this);
    end_room();
}

Runner& Runner::current() {
    if (!current_runner) throw std::logic_error("no game is running");
    return *current_runner;
}

namespace {

// Code for a room or object that the game data lacks: refused like a fault of the data, at the list
// that should have named it.
[[noreturn]] void refuse_unknown(const data::SourcePos& list, const std::string& message) {
    throw data::LoadError(list.file, list.line, message);
}

}  // namespace

void Runner::register_handlers(const Registry& registry) {
    for (const auto& entry : registry.entries()) {
        int object = game_.find_object(entry.object);
        if (object < 0) refuse_unknown(game_.object_order, "code for unknown object " + entry.object);
        if (!handlers_[static_cast<std::size_t>(object)].try_emplace({entry.event, entry.key}, entry.handler).second)
            throw std::invalid_argument("two handlers for one event of object " + entry.object);
    }
    for (const auto& need : registry.frame_needs()) check_frames(need);
    for (const auto& check : registry.data_checks()) check(DataView(game_));
    for (const auto& entry : registry.room_codes()) {
        int index = game_.find_room(entry.room);
        if (index < 0) refuse_unknown(game_.room_order, "creation code for unknown room " + entry.room);
        room_codes_[index] = entry.code;
    }
}

// Refused like any fault of the game data, naming the sprite's place in it.
void Runner::check_frames(const Registry::FrameNeed& need) const {
    int object = game_.find_object(need.object);
    if (object < 0) refuse_unknown(game_.object_order, "frames needed of unknown object " + need.object);
    int sprite = game_.objects[static_cast<std::size_t>(object)].sprite;
    const data::SourcePos& where = game_.objects[static_cast<std::size_t>(object)].pos;
    if (sprite < 0)
        throw data::LoadError(where.file, where.line, "object '" + need.object + "' needs a sprite of " +
                                                          std::to_string(need.frames) + " frames");
    const data::Sprite& s = game_.sprites[static_cast<std::size_t>(sprite)];
    if (static_cast<int>(s.frames.size()) != need.frames)
        throw data::LoadError(s.pos.file, s.pos.line,
                              "sprite '" + s.name + "' of object '" + need.object + "' has " +
                                  std::to_string(s.frames.size()) + " frames; it needs " + std::to_string(need.frames));
}

template <typename F> bool Runner::guarded(F&& body) {
    if (stopped()) return false;
    CurrentScope scope(*this);
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        error_ = e.what();
        dispatch_.clear();
        return false;
    }
}

void Runner::start() {
    guarded([&] {
        pending_room_ = 0;
        change_room();
    });
}

double Runner::room_speed() const { return room_ < 0 ? game_.settings.room_speed : current_room().speed; }

bool Runner::frame(const FrameInput& input) {
    bool drawn = false;
    guarded([&] {
        input_ = input;
        videos_.advance(1.0 / room_speed());
        key_stage();
        if (room_change_due()) return;
        mouse_stage();
        if (room_change_due()) return;
        run_for_all(Event::Step);
        if (room_change_due()) return;
        draw_stage();
        drawn = true;
        room_change_due();
    });
    input_.left_released = false;
    input_.pressed.clear();
    return drawn;
}

void Runner::end() {
    guarded([&] { run_for_all(Event::GameEnd); });
    CurrentScope scope(*this);
    end_room();
}

bool Runner::room_change_due() {
    if (!pending_room_) return false;
    change_room();
    return true;
}

void Runner::request_room(double index) {
    int i = static_cast<int>(std::floor(index));
    if (i < 0 || i >= static_cast<int>(game_.rooms.size()) || !nearly_equal(index, i))
        throw RunnerError("Unexisting room number: " + Value(index).to_string());
    pending_room_ = i;
}

void Runner::request_restart() { pending_room_ = room_; }

void Runner::change_room() {
    for (int changes = 0; pending_room_; ++changes) {
        if (changes == max_room_changes_in_a_row)
            throw RunnerError("room changes keep following each other at room start");
        int next = *pending_room_;
        pending_room_.reset();
        end_room();
        input_.left_released = false;  // the release belongs to the room it left
        start_room(next);
    }
}

void Runner::own(Resource kind, int id) { room_resources_.emplace_back(kind, id); }

void Runner::end_room() {
    for (auto [kind, id] : room_resources_) {
        switch (kind) {
        case Resource::Buffer: buffers_.remove(id); break;
        case Resource::Surface: surfaces_.remove(id); break;
        case Resource::Video: videos_.remove(id); break;
        }
    }
    room_resources_.clear();
    instances_.clear();
    by_object_.clear();
    by_id_.clear();
    layers_.clear();
    camera_.reset();
    surface_target_ = -1;
    // What the room held goes back to the system, so that walking from room to room does not grow the
    // process with freed but scattered heap.
    malloc_trim(0);
}

void Runner::start_room(int index) {
    room_ = index;
    const data::Room& room = current_room();
    for (const auto& layer : room.layers)
        layers_.push_back({layer.name, fold_case(layer.name), layer.depth, layer.visible, layer.background});
    if (room.view.enabled) camera_ = Camera{room.view.x, room.view.y, room.view.width, room.view.height};
    // Every placed instance exists before the first of their events runs.
    for (const auto& placed : room.instances) {
        auto inst = std::make_unique<InstanceState>();
        inst->id = placed.id;
        inst->object = placed.object;
        inst->layer = placed.layer;
        inst->order = static_cast<int>(instances_.size());
        inst->x = placed.x;
        inst->y = placed.y;
        inst->xscale = placed.xscale;
        inst->yscale = placed.yscale;
        inst->image_index = placed.frame;
        inst->visible = placed.visible;
        by_id_[inst->id] = inst.get();
        by_object_.push_back(inst.get());
        instances_.push_back(std::move(inst));
    }
    std::stable_sort(by_object_.begin(), by_object_.end(),
                     [](auto* a, auto* b) { return a->object < b->object; });
    for (auto& inst : instances_) {
        std::vector<int> lineage;
        for (int o = inst->object; o >= 0; o = game_.objects[static_cast<std::size_t>(o)].parent)
            lineage.push_back(o);
        for (auto it = lineage.rbegin(); it != lineage.rend(); ++it)
            for (const auto& def : game_.objects[static_cast<std::size_t>(*it)].variables)
                inst->variables[def.name] = def.value;
        dispatch(*inst, Event::Create);
    }
    if (auto code = room_codes_.find(index); code != room_codes_.end()) code->second();
    run_for_all(Event::RoomStart);
}

const Handler* Runner::resolve(int object, std::pair<Event, int> key, int* owner) const {
    for (int o = object; o >= 0; o = game_.objects[static_cast<std::size_t>(o)].parent) {
        const auto& table = handlers_[static_cast<std::size_t>(o)];
        if (auto it = table.find(key); it != table.end()) {
            *owner = o;
            return &it->second;
        }
    }
    return nullptr;
}

void Runner::dispatch(InstanceState& inst, Event event, int key) {
    int owner = -1;
    const Handler* handler = resolve(inst.object, {event, key}, &owner);
    if (!handler) return;
    dispatch_.push_back({&inst, owner, {event, key}});
    Self self(inst);
    (*handler)(self);
    dispatch_.pop_back();
}

void Runner::inherited() {
    if (dispatch_.empty()) return;
    Dispatch here = dispatch_.back();
    int parent = game_.objects[static_cast<std::size_t>(here.owner)].parent;
    int owner = -1;
    const Handler* handler = parent < 0 ? nullptr : resolve(parent, here.key, &owner);
    if (!handler) return;
    dispatch_.push_back({here.instance, owner, here.key});
    Self self(*here.instance);
    (*handler)(self);
    dispatch_.pop_back();
}

void Runner::run_for_all(Event event, int key) {
    // Index loop: the list is stable while a room is shown (nothing is created at run time).
    for (std::size_t i = 0; i < instances_.size(); ++i) dispatch(*instances_[i], event, key);
}

void Runner::key_stage() {
    for (int key : input_.pressed) run_for_all(Event::KeyPress, key);
}

bool Runner::inside_shape(const InstanceState& inst) const {
    const std::optional<RoomRect> mask = mask_in_room(game_, inst);
    return mask && mask->contains(mouse_room_x(), mouse_room_y());
}

void Runner::mouse_stage() {
    if (input_.left_released)
        for (auto* inst : by_object_)
            if (inside_shape(*inst)) dispatch(*inst, Event::LeftReleased);
    std::vector<bool> now(by_object_.size());
    for (std::size_t i = 0; i < by_object_.size(); ++i) now[i] = inside_shape(*by_object_[i]);
    for (std::size_t i = 0; i < by_object_.size(); ++i)
        if (now[i] && !by_object_[i]->mouse_inside) dispatch(*by_object_[i], Event::MouseEnter);
    for (std::size_t i = 0; i < by_object_.size(); ++i)
        if (!now[i] && by_object_[i]->mouse_inside) dispatch(*by_object_[i], Event::MouseLeave);
    for (std::size_t i = 0; i < by_object_.size(); ++i) by_object_[i]->mouse_inside = now[i];
}

void Runner::draw_stage() {
    if (camera_) display_ = {camera_->x, camera_->y, camera_->width, camera_->height, {}};
    else display_ = {0, 0, double(game_.settings.design_width), double(game_.settings.design_height), {}};
    std::vector<int> order(layers_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return layers_[std::size_t(a)].depth > layers_[std::size_t(b)].depth; });
    for (int l : order) {
        const LayerState& layer = layers_[static_cast<std::size_t>(l)];
        if (!layer.visible) continue;
        if (layer.background && layer.background->sprite >= 0) {
            const auto& sprite = game_.sprites[static_cast<std::size_t>(layer.background->sprite)];
            int count = static_cast<int>(sprite.frames.size());
            int frame = ((static_cast<int>(std::floor(layer.background->frame)) % count) + count) % count;
            display_.items.push_back(DrawSprite{sprite.index, frame, sprite.origin_x, sprite.origin_y, 1, 1});
        }
        for (std::size_t i = 0; i < instances_.size(); ++i) {
            InstanceState& inst = *instances_[i];
            if (inst.layer != l || !inst.visible) continue;
            int owner = -1;
            if (resolve(inst.object, {Event::Draw, 0}, &owner)) {
                dispatch(inst, Event::Draw);
                continue;
            }
            int sprite_index = game_.objects[static_cast<std::size_t>(inst.object)].sprite;
            if (sprite_index < 0) continue;
            int count = static_cast<int>(game_.sprites[static_cast<std::size_t>(sprite_index)].frames.size());
            int frame = ((static_cast<int>(std::floor(inst.image_index)) % count) + count) % count;
            display_.items.push_back(DrawSprite{sprite_index, frame, inst.x, inst.y, inst.xscale, inst.yscale});
        }
    }
}

double Runner::mouse_room_x() const {
    double port_w = game_.settings.design_width;
    double x = camera_ ? camera_->x + input_.pointer_x * camera_->width / port_w : input_.pointer_x;
    return std::floor(x + 1e-7);
}

double Runner::mouse_room_y() const {
    double port_h = game_.settings.design_height;
    double y = camera_ ? camera_->y + input_.pointer_y * camera_->height / port_h : input_.pointer_y;
    return std::floor(y + 1e-7);
}

InstanceState* Runner::find_instance(int id) {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

InstanceState* Runner::first_of_object(int object) {
    for (auto& inst : instances_)
        if (inst->object == object) return inst.get();
    return nullptr;
}

std::vector<InstanceState*> Runner::instances_of(int object) {
    std::vector<InstanceState*> out;
    for (auto& inst : instances_)
        if (inst->object == object) out.push_back(inst.get());
    return out;
}

int Runner::layer_index(std::string_view name) const {
    std::string folded = fold_case(name);
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].folded == folded) return static_cast<int>(i);
    return -1;
}

const LayerState* Runner::find_layer(std::string_view name) const {
    int i = layer_index(name);
    return i < 0 ? nullptr : &layers_[static_cast<std::size_t>(i)];
}

std::optional<Value> Runner::global(std::string_view name) const {
    auto it = globals_.find(std::string(name));
    if (it == globals_.end()) return std::nullopt;
    return it->second;
}

void Runner::console_line(const std::string& line) { console_ << line << '\n' << std::flush; }

namespace {
struct Builtin {
    const char* name;
    double InstanceState::*number;
};
constexpr Builtin number_builtins[] = {
    {"x", &InstanceState::x},
    {"y", &InstanceState::y},
    {"image_index", &InstanceState::image_index},
    {"image_xscale", &InstanceState::xscale},
    {"image_yscale", &InstanceState::yscale},
};
}  // namespace

std::optional<Value> Runner::variable(const InstanceState& inst, std::string_view name) const {
    for (const auto& b : number_builtins)
        if (name == b.name) return Value(inst.*(b.number));
    if (name == "visible") return Value(inst.visible);
    if (name == "id") return Value(inst.id);
    if (name == "image_number") {
        int sprite = game_.objects[static_cast<std::size_t>(inst.object)].sprite;
        return Value(sprite < 0 ? 0 : int(game_.sprites[static_cast<std::size_t>(sprite)].frames.size()));
    }
    auto it = inst.variables.find(name);
    if (it == inst.variables.end()) return std::nullopt;
    return it->second;
}

Value Runner::read(InstanceState& inst, std::string_view name) const {
    if (auto v = variable(inst, name)) return *v;
    throw RunnerError("Variable " + game_.objects[static_cast<std::size_t>(inst.object)].name + "." +
                      std::string(name) + " not set before reading it");
}

void Runner::write(InstanceState& inst, std::string_view name, const Value& value) {
    for (const auto& b : number_builtins)
        if (name == b.name) {
            inst.*(b.number) = value.number();
            return;
        }
    if (name == "visible") inst.visible = value.truthy();
    else if (name == "image_number" || name == "id") throw RunnerError(std::string(name) + " is read-only");
    else inst.variables[std::string(name)] = value;
}

}  // namespace pm
