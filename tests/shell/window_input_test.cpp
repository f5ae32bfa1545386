#include "platform/shell/window_input.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/api.hpp"
#include "tests/game/real_game.hpp"
#include "tests/platform/fixture_game.hpp"

namespace pm {
namespace {

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event release(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    return e;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

const SDL_Event left_window = window_event(SDL_WINDOWEVENT_LEAVE);

// A step's input as a line: "released at X,Y keys K... held H...".
std::string describe(const FrameInput& step) {
    std::ostringstream out;
    out << (step.left_released ? "released at " : "at ") << step.pointer_x << ',' << step.pointer_y;
    for (int k : step.pressed) out << " key " << k;
    for (int k : step.held) out << " held " << k;
    return out.str();
}

const Letterbox exact = fit_letterbox(1024, 768, 1024, 768);

// Adds the events, then takes steps until one has nothing left to take.
std::vector<std::string> steps_of(const std::vector<SDL_Event>& events, int count) {
    WindowInput input;
    for (const auto& e : events) input.add(e);
    std::vector<std::string> steps;
    for (int i = 0; i < count; ++i) steps.push_back(describe(input.next_step(exact, 1024, 768)));
    return steps;
}

TEST(WindowInput, AStepEndsWithItsFirstLeftRelease) {
    const std::string outside = "at -1e+06,-1e+06";
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> steps;
    } cases[] = {
        {"release at A, motion to B: A released, then B",
         {release(10, 20), motion(300, 400)},
         {"released at 10,20", "at 300,400", "at 300,400"}},
        {"two releases: two steps",
         {motion(5, 5), release(10, 20), release(30, 40)},
         {"released at 10,20", "released at 30,40", "at 30,40"}},
        {"motions only: one step at the last",
         {motion(1, 2), motion(3, 4), motion(5, 6)},
         {"at 5,6", "at 5,6"}},
        {"a right release neither counts nor ends the step",
         {release(10, 20, SDL_BUTTON_RIGHT), motion(30, 40), release(50, 60)},
         {"released at 50,60", "at 50,60"}},
        {"keys after a release wait for the next step",
         {key(SDL_KEYDOWN, SDLK_SPACE), release(10, 20), key(SDL_KEYDOWN, SDLK_ESCAPE),
          key(SDL_KEYUP, SDLK_ESCAPE)},
         {"released at 10,20 key 32 held 32", "at 10,20 key 27 held 32"}},
        {"a held key stays held until it comes up",
         {motion(1, 1), key(SDL_KEYDOWN, SDLK_KP_PLUS)},
         {"at 1,1 key 107 held 107", "at 1,1 held 107"}},
        {"no pointer before the first motion", {}, {outside}},
        {"a pointer that leaves the window is outside every room",
         {motion(1023, 300), left_window},
         {outside, outside}},
        {"a release before leaving acts where it was made",
         {release(1023, 300), left_window},
         {"released at 1023,300", outside}},
        {"back in the window with the next motion",
         {motion(5, 5), left_window, motion(7, 8)},
         {"at 7,8"}},
        {"other window events are not input",
         {motion(5, 5), window_event(SDL_WINDOWEVENT_EXPOSED)},
         {"at 5,5"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(steps_of(c.events, int(c.steps.size())), c.steps) << c.name;
    }
}

TEST(WindowInput, ThePointerIsMappedThroughTheLetterboxOfEachStep) {
    WindowInput input;
    input.add(motion(1000, 700));
    EXPECT_EQ(describe(input.next_step(exact, 1024, 768)), "at 1000,700");
    // The window grew to 2048 x 768 with the pointer still: bars of 512 px at each side.
    EXPECT_EQ(describe(input.next_step(fit_letterbox(2048, 768, 1024, 768), 1024, 768)), "at 488,700");
    // Doubled in both directions: half the scale.
    EXPECT_EQ(describe(input.next_step(fit_letterbox(2048, 1536, 1024, 768), 1024, 768)), "at 500,350");
}

// The window input driving a fixture game whose one area covers the whole room, zoomed in on its middle.
struct ZoomedRoom : ::testing::Test {
    fixture::Game game;
    Registry registry;
    pellomar_test::SilentHost host;
    std::ostringstream console;
    std::vector<std::string> log;
    WindowInput input;

    ZoomedRoom() {
        game.sprite({"s_area", 1024, 768});
        game.object({"o_area", "s_area"});
        game.room({"r_zoomed", {{"Instances", 0}}, {{100001, "o_area"}}, data::View{true, 256, 192, 512, 384}});
        registry.on("o_area", Event::MouseEnter, [this](Self&) { log.push_back("enter"); });
        registry.on("o_area", Event::MouseLeave, [this](Self&) { log.push_back("leave"); });
    }
};

TEST_F(ZoomedRoom, APointerThatLeavesTheWindowIsOverNothing) {
    Runner runner(game.data(), registry, host, console, true);
    runner.start();
    input.add(motion(0, 0));  // the window's corner: the room's point 256, 192, on the area
    runner.frame(input.next_step(exact, 1024, 768));
    input.add(left_window);
    runner.frame(input.next_step(exact, 1024, 768));
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_FALSE(runner.error()) << *runner.error();
}

}  // namespace
}  // namespace pm
