// The frame of the nine topic rooms: each has a title and a close button that returns to the topic
// screen that entered it.
#include <array>
#include <string>

#include "Game/common/language.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

struct TopicRoom {
    const char* prefix;
    const char* topic_screen;
};

constexpr std::array<TopicRoom, 9> rooms = {{
    {"o412", "r41_slaughter_house"},
    {"o421", "r42_veterinary_clinic"},
    {"o422", "r42_veterinary_clinic"},
    {"o423", "r42_veterinary_clinic"},
    {"o424", "r42_veterinary_clinic"},
    {"o431", "r43_hospital"},
    {"o432", "r43_hospital"},
    {"o433", "r43_hospital"},
    {"o434", "r43_hospital"},
}};

}  // namespace

void register_topic_rooms(Registry& r) {
    for (const TopicRoom& room : rooms) {
        language_image(r, std::string(room.prefix) + "_title", Event::Create);
        two_frame_button(r, std::string(room.prefix) + "_button_close",
                         [screen = room.topic_screen](Self&) { goto_room(screen); });
    }
}

}  // namespace game
