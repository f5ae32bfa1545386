// Loaded into a program with LD_PRELOAD by the start-up benchmark: at the first picture that leaves an SDL
// renderer (presented in a window, or read back for a screenshot) it writes the steady clock, in
// nanoseconds, to the file PELLOMAR_FIRST_PICTURE_FILE names, and ends the process.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void note_the_time_and_exit() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    const char* file = std::getenv("PELLOMAR_FIRST_PICTURE_FILE");
    std::FILE* out = file ? std::fopen(file, "w") : nullptr;
    if (out) {
        std::fprintf(out, "%lld\n", nanoseconds);
        std::fclose(out);
    }
    _exit(out ? 0 : 1);
}

template <class Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto present = next_definition<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    present(renderer);
    note_the_time_and_exit();
}

extern "C" int SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format, void* pixels,
                                    int pitch) {
    static const auto read = next_definition<int (*)(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int)>(
        "SDL_RenderReadPixels");
    read(renderer, rect, format, pixels, pitch);
    note_the_time_and_exit();
}
