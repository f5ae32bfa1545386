// The layer slide shows of six house rooms: the slide control shows the two layers of the current slide
// and hides those of every other slide in each step; the next and previous buttons move it by one.
#include <array>
#include <string>
#include <string_view>

#include "Game/common/numbered_layers.hpp"
#include "Game/common/slide_show.hpp"
#include "Game/village/village.hpp"

namespace game {

using namespace pm;

namespace {

struct LayerSlideShow {
    const char* control;
    const char* next;
    const char* previous;
    int slides;
    const char* instance_prefix;
    const char* background_prefix;
    Paging paging;  // control, next and previous button ids
};

constexpr auto paging(int control, int next, int previous) {
    return Paging{control, next, previous, slides_from_one, 0};
}

constexpr std::array<LayerSlideShow, 6> shows = {{
    {"o31_slide_control", "o31_button_next", "o31_button_previous", 9, "Instances_0", "Backgrounds_0",
     paging(100025, 100023, 100024)},
    {"o32_slide_control", "o32_button_next", "o32_button_previous", 10, "Instances_", "Backgrounds_",
     paging(100098, 100096, 100097)},
    {"o35_slide_control", "o35_button_next", "o35_button_previous", 5, "Instances_", "Backgrounds_",
     paging(100464, 100465, 100466)},
    {"o36_slide_control", "o36_button_next", "o36_button_previous", 8, "Instances_", "Backgrounds_",
     paging(100231, 100229, 100230)},
    {"o38_slide_control", "o38_button_next", "o38_button_previous", 12, "Instances_", "Backgrounds_",
     paging(100142, 100140, 100141)},
    {"o310_slide_control", "o310_button_next", "o310_button_previous", 16, "Instances_", "Backgrounds_",
     paging(100066, 100064, 100065)},
}};

void show_current_slide(Self& self, const LayerSlideShow& show) {
    self.set("i", 1);
    while (!greater_than(self.get("i").number(), self.get("no_frames").number())) {
        std::string number = string(self.get("i"));
        std::string instances = show.instance_prefix + number;
        std::string backgrounds = show.background_prefix + number;
        self.set("is_visible", nearly_equal(self.get("i").number(), self.get("current_frame").number()) ? 1 : 0);
        layer_set_visible(instances, self.get("is_visible").truthy());
        layer_set_visible(backgrounds, self.get("is_visible").truthy());
        self.set("i", self.get("i").number() + 1);
    }
}

}  // namespace

void register_layer_slide_shows(Registry& r) {
    for (const LayerSlideShow& show : shows) {
        r.check_data([&show](const DataView& data) {
            for (const std::string_view prefix : {show.instance_prefix, show.background_prefix})
                check_numbered_layers(data, show.control, prefix.substr(0, prefix.find('_') + 1), show.slides);
        });
        r.on(show.control, Event::Create, [&show](Self& self) {
            self.set("no_frames", show.slides);
            self.set("current_frame", 1);
        });
        r.on(show.control, Event::Step, [&show](Self& self) { show_current_slide(self, show); });
        paging_buttons(r, show.next, show.previous, show.paging);
    }
}

}  // namespace game
