#include "platform/shell/window_input.hpp"

#include "platform/api.hpp"

namespace pm {

namespace {

bool is_input(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_KEYDOWN:
    case SDL_KEYUP: return true;
    case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_LEAVE;
    default: return false;
    }
}

// The runner's key code of an SDL key, or -1 for a key the runner does not know.
int runner_key(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE: return vk_space;
    case SDLK_ESCAPE: return vk_escape;
    case SDLK_KP_PLUS: return vk_add;
    case SDLK_KP_MINUS: return vk_subtract;
    default: return -1;
    }
}

}  // namespace

void WindowInput::add(const SDL_Event& event) {
    if (is_input(event)) waiting_.push_back(event);
}

FrameInput WindowInput::next_step(const Letterbox& box, int design_width, int design_height) {
    FrameInput step;
    while (!waiting_.empty()) {
        SDL_Event event = waiting_.front();
        waiting_.pop_front();
        if (apply(event, step)) break;
    }
    step.held.assign(held_.begin(), held_.end());
    Point port = pointer_ ? window_to_port(box, *pointer_, design_width, design_height)
                          : Point{pointer_outside, pointer_outside};
    step.pointer_x = port.x;
    step.pointer_y = port.y;
    return step;
}

bool WindowInput::apply(const SDL_Event& event, FrameInput& step) {
    switch (event.type) {
    case SDL_MOUSEMOTION: pointer_ = Point{double(event.motion.x), double(event.motion.y)}; return false;
    case SDL_MOUSEBUTTONUP:
        pointer_ = Point{double(event.button.x), double(event.button.y)};
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        step.left_released = true;
        return true;
    case SDL_KEYDOWN:
        if (int key = runner_key(event.key.keysym.sym); key >= 0 && !event.key.repeat) {
            step.pressed.push_back(key);
            held_.insert(key);
        }
        return false;
    case SDL_KEYUP: held_.erase(runner_key(event.key.keysym.sym)); return false;
    case SDL_WINDOWEVENT: pointer_.reset(); return false;  // the pointer left the window
    default: return false;
    }
}

}  // namespace pm
