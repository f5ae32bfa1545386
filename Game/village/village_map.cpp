// The village map: ten house rollovers that highlight their house, name it on the caption strip, keep a
// visited mark once the house was entered from the map, and enter the house's room; the default caption
// whenever no house is highlighted; and the back button to the map that the house rooms hold.
#include <array>
#include <cstdio>
#include <string>

#include "Game/common/language.hpp"
#include "Game/village/village.hpp"

namespace game {

using namespace pm;

namespace {

constexpr int houses = 10;
constexpr int first_rollover_id = 100189;
constexpr int caption_strip_id = 100201;
constexpr int captions_per_language = 11;

constexpr std::array<const char*, houses> house_rooms = {
    "r301_pig_keeping", "r302_cooking",     "r303_open_defecation",   "r304_school",         "r305_bbq",
    "r306_pork_market", "r307_slaughtery", "r308_pig_trading",       "r309_extension_officer", "r310_health_facility",
};

std::string numbered(const char* pattern, int house) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, house);
    return name;
}

bool visited(int house) { return global_get(numbered("house_%02d_visited", house)).truthy(); }

void show_caption(double frame_in_block) {
    instance(caption_strip_id).set("image_index", captions_per_language * current_language() + frame_in_block);
}

void register_rollover(Registry& r, int house) {
    std::string object = numbered("o3_rollover_%02d", house);
    r.on(object, Event::Create, [house](Self& self) {
        if (!visited(house)) return;
        self.set("visible", 1);
        self.set("image_index", 1);
    });
    r.on(object, Event::MouseEnter, [house](Self& self) {
        self.set("visible", 1);
        self.set("image_index", 0);
        show_caption(house);
    });
    r.on(object, Event::MouseLeave, [house](Self& self) {
        if (visited(house)) self.set("image_index", 1);
        else self.set("visible", 0);
    });
    r.on(object, Event::LeftReleased, [house](Self&) {
        global_set(numbered("house_%02d_visited", house), 1);
        goto_room(house_rooms[std::size_t(house - 1)]);
    });
}

// A rollover is idle while it shows its visited mark or is hidden: only a highlight holds the caption.
bool idle(const Ref& rollover) {
    return nearly_equal(rollover.get("image_index").number(), 1) || nearly_equal(rollover.get("visible").number(), 0);
}

}  // namespace

void register_village_map(Registry& r) {
    for (int house = 1; house <= houses; ++house) register_rollover(r, house);
    r.on("o3_bottom_text_show_deault", Event::Step, [](Self&) {
        for (int id = first_rollover_id; id < first_rollover_id + houses; ++id)
            if (!idle(instance(id))) return;
        show_caption(0);
    });
    r.on("o3_house_03", Event::Create, [](Self& self) {
        if (visited(3)) self.set("image_index", 1);
    });
    language_button(r, "o30_button_back_to_village", Event::Create, [](Self&) { goto_room("r3_village"); });
}

}  // namespace game
