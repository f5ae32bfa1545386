// The title screen: title texts, start, credits, video and language buttons, and the title overlay.
#include "Game/common/language.hpp"
#include "Game/startup/startup.hpp"

namespace game {

using namespace pm;

namespace {

void show_overlay_with(const char* content) {
    layer_set_visible("Overlay", true);
    layer_set_visible("Overlay_close_button", true);
    layer_set_visible(content, true);
}

void open_video(Self&) {
    show_overlay_with("Video");
    object("o1_video").set("visible", 1);
    if (video_exists(object("o1_video").get("v").number())) video_play(object("o1_video").get("v").number());
}

void close_overlay(Self&) {
    layer_set_visible("Overlay", false);
    layer_set_visible("Overlay_close_button", false);
    layer_set_visible("Credits", false);
    if (video_exists(object("o1_video").get("v").number())) {
        video_stop(object("o1_video").get("v").number());
        object("o1_video").set("visible", 0);
    }
}

void switch_language(Self&) {
    double language = current_language();
    global_set("current_language", less_than(language, 1) ? language + 1 : 0);
    room_restart();
}

}  // namespace

void register_title(Registry& r) {
    r.room_creation("r1_title", [] {
        for (const char* layer : {"Overlay", "Overlay_close_button", "Credits", "Video"}) layer_set_visible(layer, false);
    });
    language_image(r, "o1_title_text_title", Event::RoomStart);
    language_image(r, "o1_title_text_subtitle", Event::RoomStart);
    language_button(r, "o1_title_button_start", Event::RoomStart, [](Self&) { goto_room("r2_main_menu"); });
    language_button(r, "o1_title_button_credits", Event::RoomStart, [](Self&) { show_overlay_with("Credits"); });
    language_button(r, "o1_title_button_video", Event::Create, open_video);
    language_button(r, "o1_title_button_language", Event::RoomStart, switch_language);
    two_frame_button(r, "o1_button_close", close_overlay);
}

}  // namespace game
