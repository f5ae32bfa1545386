// The main menu: three map areas polled against fixed rectangles, their captions, the welcome caption,
// the back button to the title, the opening figure with its speech bubble, and the back button to the
// main menu that other rooms place.
#include <array>

#include "Game/common/language.hpp"
#include "Game/startup/startup.hpp"

namespace game {

using namespace pm;

namespace {

struct Area {
    const char* rollover;
    const char* caption;
    double x1, y1, x2, y2;
    const char* room;
};

constexpr std::array<Area, 3> areas = {{
    {"o2_main_menu_village_rollover", "o2_main_menu_bottom_text_village", 199, 406, 467, 633, "r3_village"},
    {"o2_main_menu_town_rollover", "o2_main_menu_bottom_text_town", 340, 213, 601, 328, "r4_town"},
    {"o2_main_menu_city_rollover", "o2_main_menu_bottom_text_city", 632, 64, 854, 181, "r5_city"},
}};

constexpr int figure_id = 100226;
constexpr int bubble_id = 100227;

bool pointer_in(const Area& a) { return point_in_rectangle(mouse_x(), mouse_y(), a.x1, a.y1, a.x2, a.y2); }

void register_area(Registry& r, const Area& a) {
    language_image(r, a.rollover, Event::Create);
    r.on(a.rollover, Event::Step, [&a](Self& self) {
        if (pointer_in(a)) {
            self.set("visible", 1);
            if (mouse_check_button_released(mb_left)) goto_room(a.room);
        } else {
            self.set("visible", 0);
        }
    });
    language_image(r, a.caption, Event::Create);
    r.on(a.caption, Event::Step, [&a](Self& self) { self.set("visible", pointer_in(a)); });
}

// Sets the figure's scale and position and the bubble's visibility, in that order.
template <typename Figure> void figure_state(Figure& figure, double scale, double x, double y, bool bubble) {
    figure.set("image_xscale", scale);
    figure.set("image_yscale", scale);
    figure.set("x", x);
    figure.set("y", y);
    instance(bubble_id).set("visible", bubble);
}

template <typename Figure> void make_small(Figure&& figure) { figure_state(figure, 0.5, 826, 487, false); }
template <typename Figure> void make_large(Figure&& figure) { figure_state(figure, 1, 690, 360, true); }

void register_figure(Registry& r) {
    r.on("o2_main_menu_man_and_pig", Event::Create, [](Self& self) {
        if (global_get("man_and_pig_seen").truthy()) make_small(self);
        else global_set("man_and_pig_seen", 1);
    });
    r.on("o2_main_menu_man_and_pig", Event::LeftReleased, [](Self& self) {
        if (nearly_equal(self.get("image_xscale").number(), 1)) make_small(self);
        else make_large(self);
    });
    language_image(r, "o2_main_menu_speech_bubble", Event::Create);
    // The bubble is instance 100227, so the small state hides the bubble itself.
    r.on("o2_main_menu_speech_bubble", Event::LeftReleased, [](Self&) { make_small(instance(figure_id)); });
}

}  // namespace

void register_main_menu(Registry& r) {
    for (const Area& a : areas) register_area(r, a);
    language_image(r, "o2_main_menu_bottom_text_welcome", Event::Create);
    r.on("o2_main_menu_bottom_text_welcome", Event::Step, [](Self& self) {
        bool over_any = false;
        for (const Area& a : areas)
            if ((over_any = pointer_in(a))) break;
        self.set("visible", !over_any);
    });
    language_button(r, "o2_main_menu_back_button", Event::RoomStart, [](Self&) { goto_room("r1_title"); });
    language_button(r, "o0_button_main_menu", Event::Create, [](Self&) { goto_room("r2_main_menu"); });
    register_figure(r);
}

}  // namespace game
