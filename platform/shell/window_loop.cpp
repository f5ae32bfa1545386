#include "platform/shell/window_loop.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/render/letterbox.hpp"
#include "platform/render/rasterizer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/runtime/runner.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/shell/step_clock.hpp"
#include "platform/shell/window_input.hpp"

namespace pm {

namespace {

struct SdlSession {
    SdlSession() : ok(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    bool ok;
};

using WindowPtr = std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)>;

class WindowHost : public Host {
public:
    WindowHost(SDL_Window* window, std::ostream& console)
        : window_(window), opener_([&console](const std::string& line) { console << line << '\n' << std::flush; }) {}
    int window_width() const override { return size().first; }
    int window_height() const override { return size().second; }
    void set_window_size(int width, int height) override {
        if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
    }
    void open_url(const std::string& url) override { opener_.open(url); }

private:
    SDL_Window* window_;
    UrlOpener opener_;
    std::pair<int, int> size() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {w, h};
    }
};

class Loop {
public:
    Loop(const data::GameData& game, SDL_Window* window, SDL_Renderer* sdl, Runner& runner)
        : game_(game), window_(window), sdl_(sdl), runner_(runner),
          renderer_(sdl, game, Renderer::default_cache_bytes, Renderer::Rasterising::in_background) {}

    // Runs until the window closes or the runner stops. Between steps it sleeps until the next step's
    // deadline or an event comes, and it presents a frame only when the picture changed.
    void run() {
        using clock = std::chrono::steady_clock;
        // The room as it starts shows at once; its first step falls due one step later, as every other.
        StepClock steps(clock::now() + std::chrono::duration_cast<clock::duration>(
                                           std::chrono::duration<double>(1 / runner_.room_speed())));
        for (;;) {
            if (!poll(steps.until_next(clock::now()))) return;
            for (int due = steps.take_due(clock::now(), runner_.room_speed()); due > 0 && !runner_.stopped(); --due)
                runner_.frame(take_input());
            if (runner_.stopped() || (picture_changed() && !present())) return;
        }
    }

private:
    const data::GameData& game_;
    SDL_Window* window_;
    SDL_Renderer* sdl_;
    Runner& runner_;
    Renderer renderer_;
    WindowInput input_;

    // Waits up to `wait` for a first event, then takes every event there is; false when the window
    // closes. The wait is rounded up to whole milliseconds, so that it does not end before the deadline.
    bool poll(StepClock::duration wait) {
        SDL_Event e;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        bool got = (ms > 0 ? SDL_WaitEventTimeout(&e, static_cast<int>(ms)) : SDL_PollEvent(&e)) == 1;
        for (; got; got = SDL_PollEvent(&e) == 1) {
            if (e.type == SDL_QUIT) return false;
            if (e.type == SDL_WINDOWEVENT) shown_.reset();  // uncovered or resized: draw it again
            input_.add(e);
        }
        return true;
    }

    // The pointer is mapped through the window's present size, so a resize with the pointer still
    // moves it in the room as well.
    FrameInput take_input() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const auto& s = game_.settings;
        return input_.next_step(fit_letterbox(w, h, s.design_width, s.design_height), s.design_width, s.design_height);
    }

    // What the last presented frame showed: the display list, the versions of the surfaces it drew
    // and the output size. A frame that would show the same again is not presented.
    struct Shown {
        DisplayList list;
        std::vector<std::uint64_t> surface_versions;
        int width = 0, height = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> shown_;

    Shown now_showing() const {
        Shown now{runner_.display(), {}, 0, 0};
        SDL_GetRendererOutputSize(sdl_, &now.width, &now.height);
        for (const auto& item : now.list.items)
            if (const auto* drawn = std::get_if<DrawSurface>(&item)) {
                const Surface* surface = runner_.surfaces().find(drawn->surface);
                now.surface_versions.push_back(surface ? surface->version : 0);
            }
        return now;
    }

    bool picture_changed() {
        Shown now = now_showing();
        if (shown_ == now && !renderer_.has_new_pictures()) return false;
        shown_ = std::move(now);
        return true;
    }

    // False when a picture could not be drawn; the fault is then reported like the runner's errors.
    bool present() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        const auto& s = game_.settings;
        try {
            renderer_.draw(runner_.display(), runner_.surfaces(), fit_letterbox(w, h, s.design_width, s.design_height));
        } catch (const std::exception& e) {
            draw_error = e.what();
            return false;
        }
        SDL_RenderPresent(sdl_);
        return true;
    }

public:
    std::optional<std::string> draw_error;
};

// Whether the renderer's OpenGL is itself a CPU rasteriser (Mesa's llvmpipe, softpipe or swrast, as on a
// machine without a graphics driver): SDL's own software renderer then does the same work with far less
// memory and start-up.
bool runs_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).find("opengl") == std::string_view::npos) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int gl_renderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr;
    if (!name) return false;
    const std::string_view gl(reinterpret_cast<const char*>(name));
    return gl.find("llvmpipe") != gl.npos || gl.find("softpipe") != gl.npos ||
           gl.find("Software Rasterizer") != gl.npos;
}

// A machine without a graphics device node has no graphics driver: its OpenGL could only run on the CPU.
bool has_graphics_device() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("card")) return true;
    return false;
}

// SDL's drivers that show nothing, which it falls back to when it finds no display.
bool shows_nothing(const char* driver) {
    const std::string_view name = driver ? driver : "";
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

bool driver_named() {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return named && *named;
}

// Why the window cannot open: SDL did not start, or it fell back to a driver that shows nothing,
// which only SDL_VIDEODRIVER may ask for. Nothing when it can open.
std::optional<std::string> no_display(bool started) {
    if (driver_named()) {
        if (started) return std::nullopt;
        return "cannot start SDL's video driver " + std::string(SDL_GetHint(SDL_HINT_VIDEODRIVER)) + ": " + SDL_GetError();
    }
    if (started && !shows_nothing(SDL_GetCurrentVideoDriver())) return std::nullopt;
    return std::string("no display was found: the window needs an X11 or Wayland display (DISPLAY or "
                       "WAYLAND_DISPLAY); pellomar --headless --script FILE runs without one");
}

// The window's icon from the game data's window_icon, if it names one; an icon that cannot be drawn is
// said on the console, and the window opens without it.
void set_window_icon(SDL_Window* window, const data::GameData& game, std::ostream& console) {
    if (game.settings.window_icon.empty()) return;
    constexpr int side = 64;
    try {
        Image icon = Rasterizer(game).rasterize_art(game.settings.window_icon, side, side);
        const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
            SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), side, side, 32, side * 4, SDL_PIXELFORMAT_RGBA32),
            SDL_FreeSurface);
        if (surface) SDL_SetWindowIcon(window, surface.get());
    } catch (const std::runtime_error& e) {
        console << "the window has no icon: " << e.what() << '\n';
    }
}

}  // namespace

void show_start_error(const std::string& message, std::ostream& console) {
    console << message << '\n';
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pellomar", message.c_str(), nullptr);
}

WindowRenderer make_window_renderer(SDL_Window* window) {
    WindowRenderer r(nullptr, SDL_DestroyRenderer);
    if (has_graphics_device())
        r.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (r && runs_on_cpu(r.get())) r.reset();
    if (r) return r;
    // The software renderer's window surface stays plain memory, not a texture of an OpenGL on the CPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    return r;
}

int run_window(const data::GameData& game, const Registry& registry, std::ostream& console) {
    SdlSession sdl;
    if (auto refused = no_display(sdl.ok)) {
        show_start_error(*refused, console);
        return 2;
    }
    WindowPtr window(SDL_CreateWindow("Pellomar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      game.settings.design_width, game.settings.design_height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI),
                     SDL_DestroyWindow);
    WindowRenderer renderer =
        window ? make_window_renderer(window.get()) : WindowRenderer(nullptr, SDL_DestroyRenderer);
    if (!renderer) {
        show_start_error(std::string("cannot open a window: ") + SDL_GetError(), console);
        return 2;
    }
    set_window_icon(window.get(), game, console);
    WindowHost host(window.get(), console);
    Runner runner(game, registry, host, console, false);
    runner.start();
    std::optional<std::string> draw_error;
    if (!runner.stopped()) {
        Loop loop(game, window.get(), renderer.get(), runner);
        loop.run();
        draw_error = loop.draw_error;
    }
    runner.end();
    std::optional<std::string> report = runner.error() ? runner.error() : draw_error;
    if (!report) return 0;
    console << *report << '\n';
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pellomar", report->c_str(), window.get());
    return 3;
}

}  // namespace pm
