// The video players: each opens one webm file from the working directory when its room starts, copies
// the playing video's frame into its frame buffer every step and draws it 640 x 480 at (192, 144); the
// surface it draws takes the frame buffer again only after a step has grabbed a frame into it.
// Space pauses and resumes; escape (and Game End) releases the video, frame buffer and surface.
#include <array>

#include "Game/startup/startup.hpp"

namespace game {

using namespace pm;

namespace {

struct Player {
    const char* object;
    const char* file;
    bool starts_at_once;
};

constexpr std::array<Player, 2> players = {{
    {"o1_video", "media_intro.webm", false},
    {"o411_video", "proper_slaughtering_of_a_pig.webm", true},
}};

double video_of(const Self& self) { return self.get("v").number(); }

void open(Self& self, const Player& p) {
    self.set("v", -1);
    self.set("fname", working_directory() + p.file);
    if (file_exists(self.get("fname").str())) {
        double v = video_add(self.get("fname").str());
        self.set("v", v);
        if (p.starts_at_once) video_play(v);
        self.set("w", video_get_width(v));
        self.set("h", video_get_height(v));
        self.set("chan", buffer_sizeof(buffer_u32));  // one RGBA pixel
        double size = self.get("chan").number() * self.get("w").number() * self.get("h").number();
        self.set("buff", buffer_create(size, buffer_fixed, self.get("chan").number()));
        self.set("surf", -1);
        self.set("grabbed", 0);
    }
    window_set_size(window_get_width(), window_get_height());
}

void grab(Self& self) {
    double v = video_of(self);
    if (video_exists(v) && video_is_playing(v)) {
        video_grab_frame_buffer(v, buffer_get_address(self.get("buff").number()));
        self.set("grabbed", 1);
    }
}

void draw(Self& self) {
    display_set_gui_size(window_get_width(), window_get_height());
    if (!video_exists(video_of(self))) return;
    if (!surface_exists(self.get("surf").number())) {
        self.set("surf", surface_create(self.get("w").number(), self.get("h").number()));
        surface_set_target(self.get("surf").number());
        draw_clear_alpha(c_black, 0);
        surface_reset_target();
        self.set("grabbed", 1);
    }
    if (self.get("grabbed").truthy()) buffer_set_surface(self.get("buff").number(), self.get("surf").number(), 0);
    self.set("grabbed", 0);
    draw_surface_stretched(self.get("surf").number(), 192, 144, 640, 480);
}

void pause_or_resume(Self& self) {
    double v = video_of(self);
    if (!video_exists(v)) return;
    if (video_is_paused(v)) video_play(v);
    else video_pause(v);
}

void release(Self& self) {
    double v = video_of(self);
    if (!video_exists(v)) return;
    buffer_delete(self.get("buff").number());
    surface_free(self.get("surf").number());
    video_stop(v);
    video_delete(v);
}

}  // namespace

void register_video_players(Registry& r) {
    for (const Player& p : players) {
        r.on(p.object, Event::Create, [&p](Self& self) { open(self, p); });
        r.on(p.object, Event::Step, grab);
        r.on(p.object, Event::Draw, draw);
        r.on_key(p.object, vk_space, pause_or_resume);
        r.on_key(p.object, vk_escape, release);
        r.on(p.object, Event::GameEnd, release);
    }
}

}  // namespace game
