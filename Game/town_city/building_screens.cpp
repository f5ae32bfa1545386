// The topic screens of the slaughter house, the veterinary clinic and the hospital: a title, and for each
// topic a picture button and a caption that both enter the topic's room; the button highlights itself
// and its caption. Also the close button of the humane-killing room, which stops its video first.
#include <array>

#include "Game/common/language.hpp"
#include "Game/town_city/town_city.hpp"

namespace game {

using namespace pm;

namespace {

struct Topic {
    const char* button;
    const char* caption;
    int caption_id;
    const char* room;
};

// In the hospital the caption ids run diagnosis, prevention, risk factors, treatment.
constexpr std::array<Topic, 10> topics = {{
    {"o41_button_meat_inspection", "o41_text_meat_inspection", 100357, "r412_meat_inspection"},
    {"o41_button_humane_killing_of_a_pig", "o41_text_humane_killing_of_a_pig", 100360, "r411_humane_killing_of_a_pig"},
    {"o42_button_diagnosis", "o42_text_diagnosis", 100346, "r421_diagnosis"},
    {"o42_button_risk_factors", "o42_text_risk_factors", 100347, "r422_risk_factors"},
    {"o42_button_treatment", "o42_text_treatment", 100348, "r423_treatment"},
    {"o42_button_prevention", "o42_text_prevention", 100349, "r424_prevention"},
    {"o43_button_diagnosis", "o43_text_diagnosis", 100210, "r431_diagnosis"},
    {"o43_button_prevention", "o43_text_prevention", 100211, "r434_prevention"},
    {"o43_button_risk_factors", "o43_text_risk_factors", 100212, "r432_risk_factors"},
    {"o43_button_treatment", "o43_text_treatment", 100213, "r433_treatment"},
}};

constexpr std::array<const char*, 3> titles = {"o41_title", "o42_title", "o43_title"};

constexpr int button_frames = 2;   // normal, highlighted, in every language
constexpr int caption_frames = 4;  // language 0 normal, highlighted; language 1 normal, highlighted

void register_topic(Registry& r, const Topic& t) {
    auto enter = [room = t.room](Self&) { goto_room(room); };
    r.require_frames(t.button, button_frames);
    r.on(t.button, Event::LeftReleased, enter);
    r.on(t.button, Event::MouseEnter, [id = t.caption_id](Self& self) {
        self.set("image_index", 1);
        instance(id).set("image_index", 2 * current_language() + 1);
    });
    r.on(t.button, Event::MouseLeave, [id = t.caption_id](Self& self) {
        self.set("image_index", 0);
        instance(id).set("image_index", 2 * current_language());
    });
    r.require_frames(t.caption, caption_frames);
    r.on(t.caption, Event::Create, button_at_rest);
    r.on(t.caption, Event::LeftReleased, enter);
}

}  // namespace

void register_building_screens(Registry& r) {
    for (const char* title : titles) language_image(r, title, Event::Create);
    for (const Topic& t : topics) register_topic(r, t);
    two_frame_button(r, "o411_button_close", [](Self&) {
        if (video_exists(object("o411_video").get("v").number())) video_stop(object("o411_video").get("v").number());
        goto_room("r41_slaughter_house");
    });
}

}  // namespace game
