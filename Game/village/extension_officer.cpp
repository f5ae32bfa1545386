// The extension officer: a title and three topic frames, each opening a topic room whose close button
// comes back here.
#include <array>

#include "Game/common/language.hpp"
#include "Game/village/village.hpp"

namespace game {

using namespace pm;

namespace {

struct Topic {
    const char* frame;
    const char* room;
    const char* close_button;
};

constexpr std::array<Topic, 3> topics = {{
    {"o39_frame_1", "r3091_feed_and_water_requirements", "o3091_button_close"},
    {"o39_frame_2", "r3092_how_to_construct_a_pig_pen", "o3092_button_close"},
    {"o39_frame_3", "r3093_why_confine_pigs", "o3093_button_close"},
}};

}  // namespace

void register_extension_officer(Registry& r) {
    // The title's sprite has two frames per language; only frame 2L is shown.
    r.require_frames("o39_title", 4);
    r.on("o39_title", Event::Create, button_at_rest);
    for (const Topic& topic : topics) {
        language_button(r, topic.frame, Event::Create, [&topic](Self&) { goto_room(topic.room); });
        two_frame_button(r, topic.close_button, [](Self&) { goto_room("r309_extension_officer"); });
    }
}

}  // namespace game
