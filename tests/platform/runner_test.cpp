#include "platform/runtime/runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/data/loader.hpp"
#include "tests/platform/fixture_game.hpp"

namespace pm {

// Lets failure messages show values as the runner writes them.
static void PrintTo(const Value& value, std::ostream* out) { *out << value.describe(); }

namespace {

using Log = std::vector<std::string>;

class RecordingHost : public Host {
public:
    int window_width() const override { return width; }
    int window_height() const override { return height; }
    void set_window_size(int w, int h) override { width = w, height = h; }
    void open_url(const std::string& url) override { urls.push_back(url); }

    int width = 1024, height = 768;
    std::vector<std::string> urls;
};

std::string event_name(Event event) {
    static const char* const names[] = {"Create",       "Step",       "Draw",       "RoomStart", "GameEnd",
                                        "LeftReleased", "MouseEnter", "MouseLeave", "KeyPress"};
    return names[static_cast<int>(event)];
}

constexpr std::initializer_list<Event> every_event = {Event::Create,       Event::RoomStart,  Event::KeyPress,
                                                      Event::LeftReleased, Event::MouseEnter, Event::MouseLeave,
                                                      Event::Step,         Event::Draw};

FrameInput at(double x, double y, bool release = false, std::vector<int> pressed = {}) {
    return FrameInput{x, y, release, std::move(pressed), {}};
}

// A pointer position over no instance of the standard rooms.
const FrameInput away = at(500, 500);

std::string describe(const std::variant<DrawSprite, DrawSurface>& item) {
    std::ostringstream out;
    if (const auto* s = std::get_if<DrawSprite>(&item))
        out << "sprite " << s->sprite << " frame " << s->frame << " at " << s->x << "," << s->y << " scale "
            << s->xscale << "," << s->yscale;
    else if (const auto* f = std::get_if<DrawSurface>(&item))
        out << "surface " << f->surface << " at " << f->x << "," << f->y << " size " << f->width << "x" << f->height;
    return out.str();
}

// One fixture game with its handlers and runner. Tests register handlers and rooms, then start().
// o_plain's Step runs the pending action, so act() runs api calls inside a frame of the running game.
struct Harness {
    fixture::Game game;
    Registry registry;
    RecordingHost host;
    std::ostringstream console;
    Log log;
    std::function<void()> action;
    std::unique_ptr<Runner> runner;

    using Hook = std::function<void(Self&, Event)>;

    Harness() {
        fixture::add_standard_assets(game);
        registry.on("o_plain", Event::Step, [this](Self&) {
            if (action) std::exchange(action, {})();
        });
    }

    void start() {
        runner = std::make_unique<Runner>(game.data(), registry, host, console, true);
        runner->start();
    }

    bool frame(const FrameInput& input = away) { return runner->frame(input); }

    bool act(std::function<void()> body, const FrameInput& input = away) {
        action = std::move(body);
        return runner->frame(input);
    }

    // Logs "Event id" for each event of the object, then runs the hook, if any.
    void record(std::string_view object, std::initializer_list<Event> events, Hook hook = {}) {
        for (Event event : events) {
            Handler handler = [this, event, hook](Self& self) {
                log.push_back(event_name(event) + " " + std::to_string(self.id()));
                if (hook) hook(self, event);
            };
            if (event == Event::KeyPress) registry.on_key(object, vk_space, handler);
            else registry.on(object, event, handler);
        }
    }

    Log take_log() { return std::exchange(log, {}); }

    Log drawn() const {
        Log items;
        for (const auto& item : runner->display().items) items.push_back(describe(item));
        return items;
    }

    InstanceState& inst(int id) { return *runner->find_instance(id); }
    const std::string& room_name() const { return runner->current_room().name; }
};

void go_to(std::string_view room) { room_goto(asset_get_index(room)); }

// Stages of one frame

TEST(RunnerFrame, StagesRunKeysReleaseEnterLeaveStepThenDraw) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.record("o_base", every_event);
    h.record("o_button", every_event);
    h.start();
    h.frame(at(210, 10));  // over o_base
    h.take_log();

    // o_button (object 1) is placed before o_base (object 0): Step and Draw follow the placing, mouse
    // events the object order, and every Mouse Enter comes before every Mouse Leave.
    EXPECT_TRUE(h.frame(at(10, 10, true, {vk_space})));
    EXPECT_EQ(h.take_log(), (Log{"KeyPress 100002", "KeyPress 100001", "LeftReleased 100002", "MouseEnter 100002",
                                 "MouseLeave 100001", "Step 100002", "Step 100001", "Draw 100002", "Draw 100001"}));
}

struct StageChange {
    const char* name;
    Event asked_in;
    int asked_by;
    FrameInput before, input;
    bool drawn;
    Log log;
};

TEST(RunnerFrame, RoomChangeTakesEffectAtTheEndOfItsStage) {
    const FrameInput over_base = at(210, 10), over_button = at(10, 10);
    const Log new_room_start = {"Create 100010", "RoomStart 100010"};
    auto then_start = [&](Log log) {
        log.insert(log.end(), new_room_start.begin(), new_room_start.end());
        return log;
    };
    const StageChange cases[] = {
        {"key press", Event::KeyPress, 100002, away, at(500, 500, false, {vk_space}), false,
         then_start({"KeyPress 100002", "KeyPress 100001"})},
        {"left released", Event::LeftReleased, 100002, over_base, at(10, 10, true), false,
         then_start({"LeftReleased 100002", "MouseEnter 100002", "MouseLeave 100001"})},
        {"mouse enter", Event::MouseEnter, 100002, over_base, over_button, false,
         then_start({"MouseEnter 100002", "MouseLeave 100001"})},
        {"mouse leave", Event::MouseLeave, 100001, over_base, over_button, false,
         then_start({"MouseEnter 100002", "MouseLeave 100001"})},
        {"step", Event::Step, 100002, away, away, false, then_start({"Step 100002", "Step 100001"})},
        {"draw", Event::Draw, 100002, away, away, true,
         then_start({"Step 100002", "Step 100001", "Draw 100002", "Draw 100001"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        fixture::add_standard_rooms(h.game);
        bool armed = false;  // only in the frame under test
        auto leave_when_asked = [&c, &armed](Self& self, Event event) {
            if (armed && event == c.asked_in && self.id() == c.asked_by) go_to("r_second");
        };
        h.record("o_base", every_event, leave_when_asked);
        h.record("o_button", every_event, leave_when_asked);
        h.record("o_other", {Event::Create, Event::RoomStart, Event::Step, Event::Draw});
        h.start();
        h.frame(c.before);
        h.take_log();
        armed = true;

        EXPECT_EQ(h.frame(c.input), c.drawn);
        EXPECT_EQ(h.take_log(), c.log);
        EXPECT_EQ(h.room_name(), "r_second");

        // The new room is drawn for the first time in the next frame, after its Step.
        EXPECT_TRUE(h.frame());
        EXPECT_EQ(h.take_log(), (Log{"Step 100010", "Draw 100010"}));
    }
}

TEST(RunnerFrame, LeftReleaseIsSeenInExactlyOneFrame) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.registry.on("o_button", Event::LeftReleased, [](Self&) { go_to("r_second"); });
    h.record("o_other", {Event::Create, Event::RoomStart, Event::LeftReleased, Event::MouseEnter},
             [&](Self&, Event) {
                 if (mouse_check_button_released(mb_left)) h.log.push_back("sees the release");
             });
    h.start();
    auto released = [&](const FrameInput& input) {
        bool seen = true;
        h.act([&] { seen = mouse_check_button_released(mb_left); }, input);
        return seen;
    };

    EXPECT_TRUE(released(at(500, 500, true)));
    EXPECT_FALSE(released(away));

    // A release over o_button leads to r_second, whose o_other lies under the same pointer: neither its
    // start sequence in that frame nor its first frame sees the release.
    EXPECT_FALSE(h.frame(at(10, 10, true)));
    ASSERT_EQ(h.room_name(), "r_second");
    EXPECT_EQ(h.take_log(), (Log{"Create 100010", "RoomStart 100010"}));
    EXPECT_FALSE(released(at(10, 10)));
    EXPECT_EQ(h.take_log(), (Log{"MouseEnter 100010"}));
}

// Room start

TEST(RunnerRoomStart, EveryInstanceExistsBeforeCreateThenRoomCodeThenRoomStart) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.record("o_button", {Event::Create, Event::RoomStart}, [&](Self&, Event event) {
        if (event != Event::Create) return;
        auto later = instance(100001);  // placed after o_button
        h.log.push_back("sees x " + string(later.get("x")) + " frame " + string(later.get("image_index")) +
                        " of " + string(later.get("image_number")));
    });
    h.record("o_base", {Event::Create, Event::RoomStart});
    h.registry.room_creation("r_first", [&] { h.log.push_back("room code"); });
    h.start();

    EXPECT_EQ(h.take_log(), (Log{"Create 100002", "sees x 200 frame 2 of 3", "Create 100001", "room code",
                                 "RoomStart 100002", "RoomStart 100001"}));
}

TEST(RunnerRoomStart, VariableDefinitionsAreSetBeforeCreateParentsFirst) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    std::map<int, std::string> seen;
    Handler look = [&](Self& self) {
        seen[self.id()] = string(self.get("kind")) + " " + string(self.get("shared")) + " " +
                          (self.has("own") ? string(self.get("own")) : "-");
    };
    h.registry.on("o_base", Event::Create, look);
    h.registry.on("o_button", Event::Create, look);
    h.start();

    EXPECT_EQ(seen, (std::map<int, std::string>{{100001, "base 1 -"}, {100002, "base 2 3"}}));
}

// Mouse events

TEST(RunnerMouse, OneEventReachesInstancesInAscendingObjectIndex) {
    struct Case {
        Event event;
        FrameInput before, input;
    };
    const Case cases[] = {
        {Event::LeftReleased, at(10, 10), at(10, 10, true)},
        {Event::MouseEnter, away, at(10, 10)},
        {Event::MouseLeave, at(10, 10), away},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(event_name(c.event));
        Harness h;
        h.game.room({"r_stack",
                     {{"Instances", 0}},
                     {{100003, "o_other"}, {100002, "o_button"}, {100001, "o_base"}, {100004, "o_plain"}}});
        for (const char* object : {"o_other", "o_button", "o_base"}) h.record(object, {c.event});
        h.start();
        h.frame(c.before);
        h.take_log();
        h.frame(c.input);

        const std::string name = event_name(c.event);
        EXPECT_EQ(h.take_log(), (Log{name + " 100001", name + " 100002", name + " 100003"}));
    }
}

TEST(RunnerMouse, HiddenInstancesStillReceiveMouseEvents) {
    struct Case {
        const char* name;
        bool instance_visible, layer_visible;
    };
    const Case cases[] = {{"instance hidden", false, true}, {"layer hidden", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.game.room({"r_hidden",
                     {{"Instances", 0, c.layer_visible}},
                     {{100002, "o_button", 0, 0, "Instances", 0, c.instance_visible}, {100003, "o_plain"}}});
        h.record("o_button", {Event::LeftReleased, Event::MouseEnter, Event::MouseLeave});
        h.start();

        h.frame(at(10, 10, true));
        h.frame(away);
        EXPECT_EQ(h.take_log(), (Log{"LeftReleased 100002", "MouseEnter 100002", "MouseLeave 100002"}));
    }
}

TEST(RunnerMouse, NewInstanceUnderThePointerGetsMouseEnterInItsFirstFrame) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.record("o_button", {Event::MouseEnter});
    h.start();

    h.frame(at(10, 10));
    h.frame(at(10, 10));
    EXPECT_EQ(h.take_log(), (Log{"MouseEnter 100002"}));

    // The restarted room's instances are new and count as outside again.
    h.act(room_restart, at(10, 10));
    h.frame(at(10, 10));
    EXPECT_EQ(h.take_log(), (Log{"MouseEnter 100002"}));
}

TEST(RunnerMouse, ShapeIsTheMaskPlacedByPositionOriginAndScale) {
    struct Case {
        double xscale, px, py;
        bool inside;
    };
    // Mask 100 x 50 with origin (50, 25) at (300, 300).
    const Case cases[] = {
        {2, 200, 275, true},  {2, 399, 324, true},  {2, 400, 300, false}, {2, 199, 300, false},
        {2, 300, 325, false}, {2, 300, 274, false}, {-1, 260, 300, true}, {-1, 240, 300, false},
        {-1, 360, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "xscale " << c.xscale << " at " << c.px << "," << c.py);
        Harness h;
        h.game.sprite({"s_centred", 100, 50, 1, 50, 25});
        h.game.object({"o_shape", "s_centred"});
        h.game.room({"r_shape", {{"Instances", 0}}, {{100040, "o_shape", 300, 300, "Instances", 0, true, c.xscale}}});
        h.record("o_shape", {Event::MouseEnter});
        h.start();
        h.frame(at(c.px, c.py));
        EXPECT_EQ(h.take_log().size(), c.inside ? 1u : 0u);
    }
}

// References

TEST(RunnerReferences, MissingInstanceStopsReadsAndSomeWrites) {
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* error;  // nullptr: the run goes on
    };
    const Case cases[] = {
        {"read own variable", [] { instance(999).get("counter"); }, "Unable to find"},
        {"read x", [] { instance(999).get("x"); }, "Unable to find"},
        {"read of an object without instances", [] { object("o_other").get("visible"); }, "Unable to find"},
        {"require", [] { instance(999).require(); }, "Unable to find"},
        {"write x", [] { instance(999).set("x", 1); }, "Unable to find"},
        {"write y", [] { instance(999).set("y", 1); }, "Unable to find"},
        {"write visible", [] { instance(999).set("visible", 1); }, "Unable to find"},
        {"write image_index", [] { instance(999).set("image_index", 1); }, "Unable to find"},
        {"write x of an object without instances", [] { object("o_other").set("x", 1); }, "Unable to find"},
        {"write own variable", [] { instance(999).set("counter", 1); }, nullptr},
        {"write image_xscale", [] { instance(999).set("image_xscale", 2); }, nullptr},
        {"write own variable of an object without instances", [] { object("o_other").set("counter", 1); }, nullptr},
        {"read an own variable never set", [] { instance(100002).get("counter"); }, "Variable o_button.counter"},
        {"read a global never set", [] { global_get("nothing"); }, "global variable nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        fixture::add_standard_rooms(h.game);
        h.record("o_button", {Event::Step});
        h.start();

        EXPECT_EQ(h.act(c.call), c.error == nullptr);
        ASSERT_EQ(h.runner->stopped(), c.error != nullptr);
        if (c.error) {
            EXPECT_TRUE(h.runner->error()->starts_with(c.error)) << *h.runner->error();
            h.take_log();
            EXPECT_FALSE(h.frame());
            EXPECT_TRUE(h.take_log().empty());  // a stopped run runs nothing
        }
    }
}

TEST(RunnerReferences, ObjectReferenceReadsTheFirstInstanceAndWritesAll) {
    Harness h;
    h.game.room({"r_pair", {{"Instances", 0}}, {{100021, "o_other", 150}, {100020, "o_other", 50}, {100022, "o_plain"}}});
    h.start();
    double x = 0;
    h.act([&] {
        x = object("o_other").get("x").number();
        object("o_other").set("image_index", 2);
        instance(100020).set("counter", 5);
    });

    EXPECT_EQ(x, 150);
    EXPECT_EQ(h.inst(100020).image_index, 2);
    EXPECT_EQ(h.inst(100021).image_index, 2);
    EXPECT_EQ(h.runner->variable(h.inst(100020), "counter"), Value(5));
    EXPECT_FALSE(h.runner->variable(h.inst(100021), "counter"));
}

// Rooms and assets

// The fault of the game data that refuses the start, if any.
std::optional<data::LoadError> start_fault(Harness& h) {
    try {
        h.start();
    } catch (const data::LoadError& e) {
        return e;
    }
    return std::nullopt;
}

TEST(RunnerStart, FrameCountsTheGameNeedsAreCheckedBeforeItStarts) {
    struct Case {
        const char* name;
        const char* object;
        int frames;
        const char* fault;  // nullptr: accepted
    };
    const Case cases[] = {
        {"matching count", "o_button", 3, nullptr},
        {"too few frames", "o_button", 4, "sprite 's_button' of object 'o_button' has 3 frames; it needs 4"},
        {"too many frames", "o_other", 2, "sprite 's_button' of object 'o_other' has 3 frames; it needs 2"},
        {"no sprite", "o_plain", 2, "object 'o_plain' needs a sprite of 2 frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        fixture::add_standard_rooms(h.game);
        h.game.data().sprites[0].pos = {"game.yaml", 12};
        h.game.data().objects[3].pos = {"game.yaml", 40};
        h.registry.require_frames(c.object, c.frames);
        const std::optional<data::LoadError> e = start_fault(h);
        ASSERT_EQ(e.has_value(), c.fault != nullptr);
        if (!e) continue;
        EXPECT_EQ(e->file(), "game.yaml");
        EXPECT_EQ(e->line(), std::string(c.object) == "o_plain" ? 40 : 12);
        EXPECT_EQ(e->message(), c.fault);
    }
}

// The application's checks of what its code can reach see the data and refuse it at the frame or layer
// concerned, or at the list that lacks an object or room they name.
TEST(RunnerStart, DataChecksRefuseAtTheFrameOrLayerConcerned) {
    struct Case {
        const char* name;
        DataCheck check;
        const char* file;  // nullptr: accepted
        int line;
        const char* fault;
    };
    const Case cases[] = {
        {"a frame without text passes",
         [](const DataView& d) {
             if (d.frame_has_text("o_button", 0) || d.frame_has_text("o_button", 3)) d.refuse_frame("o_button", 0, "-");
         },
         nullptr, 0, ""},
        {"a frame with text",
         [](const DataView& d) {
             if (d.frame_has_text("o_button", 1)) d.refuse_frame("o_button", 1, "cannot be shown");
         },
         "objects/a.yaml", 21, "frame 1 of object 'o_button': cannot be shown"},
        {"a layer of a room placing the object",
         [](const DataView& d) {
             for (const std::string& room : d.rooms_placing("o_other"))
                 for (const std::string& layer : d.layers(room)) d.refuse_layer(room, layer, "never hidden");
         },
         "rooms/r_second.yaml", 4, "layer 'Instances': never hidden"},
        {"the last of the rooms in room order",
         [](const DataView& d) {
             const std::vector<std::string> rooms = d.rooms();
             if (rooms == std::vector<std::string>{"r_first", "r_second"}) d.refuse_layer(rooms[1], "Instances", "last");
         },
         "rooms/r_second.yaml", 4, "layer 'Instances': last"},
        {"an unknown object", [](const DataView& d) { d.frame_has_text("o_nowhere", 0); }, "game.yaml", 8,
         "data checked of unknown object o_nowhere"},
        {"an unknown room", [](const DataView& d) { d.layers("r_nowhere"); }, "game.yaml", 9,
         "data checked of unknown room r_nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        fixture::add_standard_rooms(h.game);
        data::GameData& game = h.game.data();
        game.sprites[0].frames[1].texts.push_back({"msg", 0, "body", {}});
        game.sprites[0].frames[1].pos = {"objects/a.yaml", 21};
        game.rooms[1].layers[0].pos = {"rooms/r_second.yaml", 4};
        game.object_order = {"game.yaml", 8};
        game.room_order = {"game.yaml", 9};
        h.registry.check_data(c.check);
        const std::optional<data::LoadError> e = start_fault(h);
        ASSERT_EQ(e.has_value(), c.file != nullptr);
        if (!e) continue;
        EXPECT_EQ(e->file(), c.file);
        EXPECT_EQ(e->line(), c.line);
        EXPECT_EQ(e->message(), c.fault);
    }
}

TEST(RunnerStart, HandlersMustNameKnownObjectsAndRoomsOncePerEvent) {
    struct Case {
        const char* name;
        void (*add)(Registry&);
        const char* fault;  // nullptr: accepted
    };
    const Case cases[] = {
        {"one handler an event",
         [](Registry& r) {
             r.on("o_button", Event::Step, [](Self&) {});
             r.on("o_button", Event::Create, [](Self&) {});
         },
         nullptr},
        {"two handlers of one event",
         [](Registry& r) {
             r.on("o_button", Event::Step, [](Self&) {});
             r.on("o_button", Event::Step, [](Self&) {});
         },
         "two handlers for one event of object o_button"},
        {"unknown object", [](Registry& r) { r.on("o_nowhere", Event::Step, [](Self&) {}); },
         "code for unknown object o_nowhere"},
        {"unknown room", [](Registry& r) { r.room_creation("r_nowhere", [] {}); },
         "creation code for unknown room r_nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        fixture::add_standard_rooms(h.game);
        h.game.data().object_order = {"game.yaml", 8};
        h.game.data().room_order = {"game.yaml", 9};
        c.add(h.registry);
        if (!c.fault) {
            EXPECT_NO_THROW(h.start());
            continue;
        }
        try {
            h.start();
            ADD_FAILURE() << "accepted";
        } catch (const data::LoadError& e) {  // the game data lacks what the code names
            EXPECT_EQ(e.file(), "game.yaml");
            EXPECT_EQ(e.line(), std::string(c.name) == "unknown room" ? 9 : 8);
            EXPECT_EQ(e.message(), c.fault);
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.fault);
        }
    }
}

TEST(RunnerRooms, GoingToAnUnknownRoomStopsTheRun) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.start();
    EXPECT_FALSE(h.act([] { go_to("nope"); }));
    ASSERT_TRUE(h.runner->stopped());
    EXPECT_EQ(*h.runner->error(), "Unexisting room number: -1");
    EXPECT_EQ(h.room_name(), "r_first");
}

TEST(RunnerRooms, AssetIndexLooksAtObjectsThenSpritesThenRooms) {
    Harness h;
    h.game.sprite({"twin"});    // sprite 2
    h.game.sprite({"r_twin"});  // sprite 3
    h.game.object({"twin"});    // object 4
    fixture::add_standard_rooms(h.game);
    h.game.room({"r_twin", {{"Instances", 0}}, {}});
    h.start();
    const std::pair<const char*, double> cases[] = {{"o_other", 2}, {"s_back", 1}, {"r_second", 1}, {"twin", 4},
                                                    {"r_twin", 3},  {"nope", -1}, {"O_OTHER", -1}};
    for (auto [name, index] : cases) {
        SCOPED_TRACE(name);
        double found = -2;
        h.act([&, name = name] { found = asset_get_index(name); });
        EXPECT_EQ(found, index);
    }
}

TEST(RunnerRooms, RoomNamesAndTheCurrentRoom) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.start();
    std::string current, second, unknown;
    h.act([&] {
        current = room_get_name(room());
        second = room_get_name(1);
        unknown = room_get_name(7);
    });
    EXPECT_EQ(current, "r_first");
    EXPECT_EQ(second, "r_second");
    EXPECT_EQ(unknown, "");
}

TEST(RunnerRooms, RestartRebuildsTheRoomAndKeepsGlobals) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.record("o_button", {Event::Create, Event::RoomStart});
    h.start();
    h.act([] {
        global_set("language", 1);
        instance(100002).set("own", 10);
        instance(100002).set("x", 77);
        instance(100002).set("extra", 1);
        layer_set_visible("Back", false);
        layer_background_index(layer_background_get_id(layer_get_id("Back")), 1);
    });
    h.take_log();

    EXPECT_FALSE(h.act(room_restart));
    EXPECT_EQ(h.take_log(), (Log{"Create 100002", "RoomStart 100002"}));
    EXPECT_EQ(h.room_name(), "r_first");
    EXPECT_EQ(h.inst(100002).x, 0);
    EXPECT_EQ(h.runner->variable(h.inst(100002), "own"), Value(3));
    EXPECT_FALSE(h.runner->variable(h.inst(100002), "extra"));
    EXPECT_TRUE(h.runner->find_layer("Back")->visible);
    EXPECT_EQ(h.runner->find_layer("Back")->background->frame, 0);
    EXPECT_EQ(h.runner->global("language"), Value(1));
}

// Layers

TEST(RunnerLayers, NamesMatchWithoutRegardToCase) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.start();
    bool front = false;
    double id = -1;
    h.act([&] {
        layer_set_visible("bACK", false);
        front = layer_get_visible("FRONT");
        id = layer_get_id("instances");
    });
    EXPECT_FALSE(h.runner->find_layer("Back")->visible);
    EXPECT_TRUE(front);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(h.console.str(), "");
}

TEST(RunnerLayers, MissingLayerChangesNothing) {
    struct Case {
        const char* name;
        std::function<double()> call;
        double result;
        int console_lines;
    };
    const Case cases[] = {
        {"layer_set_visible",
         [] {
             layer_set_visible("Nope", false);
             return 0.0;
         },
         0, 1},
        {"layer_get_visible", [] { return double(layer_get_visible("Nope")); }, 0, 1},
        {"layer_get_id", [] { return layer_get_id("Nope"); }, -1, 0},
        {"layer_background_get_id", [] { return layer_background_get_id(layer_get_id("Nope")); }, -1, 0},
        {"layer_background_get_id without background", [] { return layer_background_get_id(layer_get_id("Front")); },
         -1, 0},
        {"layer_background_index",
         [] {
             layer_background_index(-1, 1);
             return 0.0;
         },
         0, 0},
        {"layer_background_get_index", [] { return layer_background_get_index(-1); }, -1, 0},
        {"layer_background_get_sprite", [] { return layer_background_get_sprite(-1); }, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        fixture::add_standard_rooms(h.game);
        h.start();
        auto states = [&] {
            std::vector<std::pair<bool, double>> out;
            for (const auto& layer : h.runner->layers())
                out.emplace_back(layer.visible, layer.background ? layer.background->frame : -1);
            return out;
        };
        const auto before = states();
        double result = -2;
        h.act([&] { result = c.call(); });

        EXPECT_FALSE(h.runner->stopped());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(states(), before);
        const std::string text = h.console.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.console_lines) << text;
        if (c.console_lines) {
            EXPECT_NE(text.find("\"Nope\""), std::string::npos) << text;
        }
    }
}

TEST(RunnerLayers, BackgroundElementOfALayer) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.start();
    double frame = -1, sprite = -1, frames = -1;
    h.act([&] {
        double background = layer_background_get_id(layer_get_id("back"));
        layer_background_index(background, 1);
        frame = layer_background_get_index(background);
        sprite = layer_background_get_sprite(background);
        frames = sprite_get_number(sprite);
    });
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(sprite, 1);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(h.runner->find_layer("Back")->background->frame, 1);
}

// Drawing

// Layers listed front first, so the drawing order comes from the depths alone.
void add_drawing_room(fixture::Game& game) {
    game.room({"r_draw",
               {{"Front", -100}, {"Middle", 0}, {"Hidden", 50, false, "s_back"}, {"Back", 100, true, "s_back", 3}},
               {{100030, "o_other", 400, 10, "Front"},
                {100031, "o_button", 0, 0, "Middle", 4.7, true, 2},
                {100032, "o_base", 200, 0, "Middle", 0, false},
                {100033, "o_other", 0, 0, "Hidden"},
                {100034, "o_other", 600, 0, "Middle"},
                {100035, "o_plain", 0, 0, "Middle"}}});
}

TEST(RunnerDraw, VisibleInstancesOfVisibleLayersByDepthBackgroundFirst) {
    Harness h;
    add_drawing_room(h.game);
    h.start();
    EXPECT_TRUE(h.frame());
    EXPECT_EQ(h.drawn(), (Log{"sprite 1 frame 1 at 0,0 scale 1,1", "sprite 0 frame 1 at 0,0 scale 2,1",
                              "sprite 0 frame 0 at 600,0 scale 1,1", "sprite 0 frame 0 at 400,10 scale 1,1"}));
}

TEST(RunnerDraw, FrameIsTheFlooredImageIndexModuloTheFrameCount) {
    const std::pair<double, int> cases[] = {{0, 0}, {2.99, 2}, {3, 0}, {4.7, 1}, {7, 1}, {-1, 2}};
    Harness h;
    h.game.room({"r_one", {{"Instances", 0}}, {{100002, "o_button"}, {100003, "o_plain"}}});
    h.start();
    for (auto [image_index, frame] : cases) {
        SCOPED_TRACE(image_index);
        h.act([image_index = image_index] { instance(100002).set("image_index", image_index); });
        EXPECT_EQ(h.drawn(), (Log{"sprite 0 frame " + std::to_string(frame) + " at 0,0 scale 1,1"}));
    }
}

TEST(RunnerDraw, DrawHandlerReplacesTheDefaultDrawing) {
    Harness h;
    add_drawing_room(h.game);
    h.registry.on("o_button", Event::Create, [](Self& self) { self.set("surface", surface_create(4, 4)); });
    h.registry.on("o_button", Event::Draw, [](Self& self) {
        draw_surface_stretched(self.get("surface").number(), self.get("x").number(), 5, 10, 20);
    });
    h.start();
    h.frame();
    EXPECT_EQ(h.drawn(), (Log{"sprite 1 frame 1 at 0,0 scale 1,1", "surface 0 at 0,5 size 10x20",
                              "sprite 0 frame 0 at 600,0 scale 1,1", "sprite 0 frame 0 at 400,10 scale 1,1"}));
}

TEST(RunnerView, MouseIsMappedIntoTheRoomThroughView0) {
    struct Case {
        const char* name;
        std::optional<data::View> view;
        double px, py, x, y;
    };
    const Case cases[] = {
        {"no view", std::nullopt, 300, 200, 300, 200},
        {"design size", data::View{true, 0, 0, 1024, 768}, 300, 200, 300, 200},
        {"zoomed in and moved", data::View{true, 100, 50, 512, 384}, 200, 100, 200, 100},
        {"zoomed in, far corner", data::View{true, 100, 50, 512, 384}, 1023, 767, 611, 433},
        {"zoomed out", data::View{true, 0, 0, 2048, 1536}, 100, 100, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.game.room({"r_view", {{"Instances", 0}}, {{100003, "o_plain"}}, c.view});
        h.start();
        double x = -1, y = -1;
        h.act([&] { x = mouse_x(), y = mouse_y(); }, at(c.px, c.py));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(RunnerView, MovedCameraMovesThePointerAndTheDrawnView) {
    Harness h;
    h.game.room({"r_view",
                 {{"Instances", 0}},
                 {{100002, "o_button", 300, 200}, {100003, "o_plain"}},
                 data::View{true, 0, 0, 1024, 768}});
    h.record("o_button", {Event::MouseEnter});
    h.start();
    h.act([] {
        camera_set_view_pos(view_camera(0), 300, 200);
        camera_set_view_size(view_camera(0), 512, 384);
    });
    const auto& shown = h.runner->display();
    EXPECT_EQ(std::vector<double>({shown.view_x, shown.view_y, shown.view_width, shown.view_height}),
              std::vector<double>({300, 200, 512, 384}));

    double x = -1, y = -1;
    h.act([&] { x = mouse_x(), y = mouse_y(); }, at(20, 20));
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 210);
    EXPECT_EQ(h.take_log(), (Log{"MouseEnter 100002"}));
}

// Room-scoped resources

TEST(RunnerResources, BuffersAndSurfacesAreReleasedWhenTheRoomEnds) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> end_room;
    };
    const Case cases[] = {
        {"room change", [](Harness& h) { h.act([] { go_to("r_second"); }); }},
        {"room restart", [](Harness& h) { h.act(room_restart); }},
        {"game end", [](Harness& h) { h.runner->end(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        fixture::add_standard_rooms(h.game);
        h.start();
        h.act([] {
            buffer_create(16, buffer_fixed, 1);
            buffer_delete(buffer_create(8, buffer_fixed, 1));
            surface_create(8, 8);
        });
        EXPECT_EQ(h.runner->buffers_open(), 1u);
        EXPECT_EQ(h.runner->surfaces_open(), 1u);

        c.end_room(h);
        EXPECT_FALSE(h.runner->stopped());
        EXPECT_EQ(h.runner->buffers_open(), 0u);
        EXPECT_EQ(h.runner->surfaces_open(), 0u);
    }
}

TEST(RunnerBuffers, PokeWritesEachTypeLittleEndianInsideTheBuffer) {
    struct Case {
        const char* name;
        int type;
        double offset, value;
        std::vector<std::uint8_t> expected;  // the first bytes of an 8-byte buffer
    };
    const Case cases[] = {
        {"u8", buffer_u8, 0, 255, {255, 0}},
        {"u8 wraps", buffer_u8, 1, 257, {0, 1, 0}},
        {"s16 negative", buffer_s16, 0, -2, {0xfe, 0xff, 0}},
        {"u32", buffer_u32, 4, 0x01020304, {0, 0, 0, 0, 4, 3, 2, 1}},
        {"f32", buffer_f32, 0, 1.5, {0, 0, 0xc0, 0x3f, 0}},
        {"f64", buffer_f64, 0, -2.0, {0, 0, 0, 0, 0, 0, 0, 0xc0}},
        {"u64 fraction truncated", buffer_u64, 0, 258.9, {2, 1, 0, 0, 0, 0, 0, 0}},
        {"u64 negative", buffer_u64, 0, -1, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"past the end", buffer_u32, 5, 7, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative offset", buffer_u8, -1, 7, {0, 0}},
        {"unknown type", 99, 0, 7, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        fixture::add_standard_rooms(h.game);
        h.start();
        std::vector<std::uint8_t> bytes;
        h.act([&] {
            double b = buffer_create(8, buffer_fixed, 1);
            buffer_poke(b, c.offset, c.type, c.value);
            BufferAddress a = buffer_get_address(b);
            bytes.assign(a.data, a.data + c.expected.size());
        });
        EXPECT_EQ(bytes, c.expected);
    }
}

// Inheritance

TEST(RunnerInheritance, EventInheritedRunsTheParentsHandler) {
    Harness h;
    h.game.object({"o_child", "s_button", "o_button"});  // no Create of its own
    h.game.object({"o_grandchild", "s_button", "o_child"});
    h.game.room({"r_family",
                 {{"Instances", 0}},
                 {{100001, "o_base"}, {100002, "o_button"}, {100005, "o_child"}, {100006, "o_grandchild"},
                  {100007, "o_other"}}});
    auto handler = [&](std::string name, bool inherit) {
        return [&h, name, inherit](Self& self) {
            h.log.push_back(name + " on " + std::to_string(self.id()));
            if (inherit) event_inherited();
        };
    };
    h.registry.on("o_base", Event::Create, handler("o_base", false));
    h.registry.on("o_button", Event::Create, handler("o_button", true));
    h.registry.on("o_grandchild", Event::Create, handler("o_grandchild", true));
    h.registry.on("o_other", Event::Create, handler("o_other", true));  // no parent: nothing more runs
    h.start();

    EXPECT_EQ(h.take_log(), (Log{"o_base on 100001", "o_button on 100002", "o_base on 100002", "o_button on 100005",
                                 "o_base on 100005", "o_grandchild on 100006", "o_button on 100006",
                                 "o_base on 100006", "o_other on 100007"}));
}

// The host

TEST(RunnerHost, UrlsAndWindowSizeGoToTheHost) {
    Harness h;
    fixture::add_standard_rooms(h.game);
    h.start();
    double width = 0, height = 0;
    h.act([&] {
        width = window_get_width(), height = window_get_height();
        window_set_size(800, 600);
        url_open("https://example.org/a.pdf");
    });
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(h.host.width, 800);
    EXPECT_EQ(h.host.height, 600);
    EXPECT_EQ(h.host.urls, (std::vector<std::string>{"https://example.org/a.pdf"}));
}

// Value

TEST(Value, NumbersAreEqualWithinTheTolerance) {
    struct Case {
        Value a, b;
        bool equal;
    };
    const Case cases[] = {
        {1.0, 1.000009, true}, {1.0, 0.999991, true},   {1.0, 1.000011, false}, {0.1 + 0.2, 0.3, true},
        {"a", "a", true},      {"a", "b", false},       {"1", 1.0, false},      {Value(), Value(), true},
        {Value(), 0.0, false}, {true, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.describe() + " vs " + c.b.describe());
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(Value, TruthIsANumberAboveOneHalf) {
    const std::pair<double, bool> cases[] = {{1, true}, {0.6, true}, {0.50001, true}, {0.5, false},
                                             {0.2, false}, {0, false}, {-3, false}};
    for (auto [number, truth] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Value(number).truthy(), truth);
    }
    EXPECT_THROW(Value("yes").truthy(), RunnerError);
}

TEST(Value, StringFormatsWholeNumbersWithoutDecimalsOthersWithTwo) {
    const std::pair<Value, const char*> cases[] = {
        {3, "3"},        {-7, "-7"},       {0, "0"},          {1234567, "1234567"}, {0.5, "0.50"},
        {10.5, "10.50"}, {1.0 / 3, "0.33"}, {-0.25, "-0.25"}, {2.346, "2.35"},      {"text", "text"},
        {Value(), "undefined"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(string(value), text);
    }
}

}  // namespace
}  // namespace pm
