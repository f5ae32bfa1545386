// The table of the nine topic rooms, and the frame every one of them has: a title in the current
// language and a close button back to the topic screen that entered it.
#include <array>
#include <string>

#include "Game/common/language.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

// Section 1 first; in each room the ids fall by one, but for the second section of 434.
constexpr std::array<int, 6> decks_412 = {100402, 100401, 100400, 100399, 100398, 100397};
constexpr std::array<int, 5> decks_421 = {100317, 100316, 100315, 100314, 100313};
constexpr std::array<int, 2> decks_422 = {100290, 100289};
constexpr std::array<int, 3> decks_423 = {100009, 100008, 100007};
constexpr std::array<int, 4> decks_424 = {100060, 100059, 100058, 100057};
constexpr std::array<int, 10> decks_431 = {100433, 100432, 100431, 100430, 100429,
                                           100428, 100427, 100426, 100425, 100424};
constexpr std::array<int, 4> decks_432 = {100331, 100330, 100329, 100328};
constexpr std::array<int, 2> decks_433 = {100176, 100175};
constexpr std::array<int, 2> decks_434 = {100373, 100371};

const std::array<TopicRoom, 9> rooms = {{
    {"412", "r41_slaughter_house", 100403, 100404, decks_412},
    {"421", "r42_veterinary_clinic", 100318, 100319, decks_421},
    {"422", "r42_veterinary_clinic", 100291, 100292, decks_422},
    {"423", "r42_veterinary_clinic", 100010, 100011, decks_423},
    {"424", "r42_veterinary_clinic", 100061, 100062, decks_424},
    {"431", "r43_hospital", 100434, 100435, decks_431, true},
    {"432", "r43_hospital", 100332, 100333, decks_432},
    {"433", "r43_hospital", 100177, 100178, decks_433},
    {"434", "r43_hospital", 100374, 100375, decks_434},
}};

constexpr std::array<std::string_view, 10> layers = {"Menu_1", "Menu_2", "Menu_3", "Menu_4", "Menu_5",
                                                     "Menu_6", "Menu_7", "Menu_8", "Menu_9", "Menu_10"};

}  // namespace

std::string TopicRoom::object(std::string_view role) const {
    return "o" + std::string(code) + "_" + std::string(role);
}

std::span<const TopicRoom> topic_rooms() { return rooms; }

std::string_view section_layer(int k) { return layers.at(static_cast<std::size_t>(k - 1)); }

std::optional<int> visible_section(const TopicRoom& room) {
    for (int k = 1; k <= room.sections(); ++k)
        if (layer_get_visible(section_layer(k))) return k;
    return std::nullopt;
}

double page_in_language(int deck) {
    Ref slides = instance(deck);
    return slides.get("image_index").number() - slides.get("image_number").number() / 2 * current_language();
}

void register_topic_rooms(Registry& r) {
    for (const TopicRoom& room : rooms) {
        language_image(r, room.object("title"), Event::Create);
        two_frame_button(r, room.object("button_close"), [screen = room.topic_screen](Self&) { goto_room(screen); });
    }
    register_section_menus(r);
    register_section_slides(r);
    register_section_paging(r);
    register_topic_document_links(r);
}

}  // namespace game
