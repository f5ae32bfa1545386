#include "platform/render/screenshot.hpp"

#include <SDL.h>
#include <cairo.h>

#include <stdexcept>

#include "platform/render/handle.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sdl_texture.hpp"

namespace pm {
namespace {

using SdlRenderer = Handle<SDL_Renderer, SDL_DestroyRenderer>;
using SdlSurface = Handle<SDL_Surface, SDL_FreeSurface>;
using CairoSurface = Handle<cairo_surface_t, cairo_surface_destroy>;

// SDL's ARGB8888 and Cairo's RGB24 are both native-endian 32-bit words with red in bits 16 to 23. The
// output is what a screen shows, so opaque: SDL's blending may leave 254 in the alpha byte of an opaque
// frame, and RGB24 ignores that byte.
CairoSurface read_output(SDL_Renderer* sdl, int width, int height, const std::filesystem::path& file) {
    CairoSurface image{cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)};
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make the screenshot picture for " + file.string());
    cairo_surface_flush(image.get());
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(image.get()),
                             cairo_image_surface_get_stride(image.get())) != 0)
        fail_sdl("cannot read the screenshot for " + file.string());
    cairo_surface_mark_dirty(image.get());
    return image;
}

}  // namespace

void write_screenshot(const DisplayList& list, const SurfaceStore& surfaces, const data::GameData& game,
                      const std::filesystem::path& file) {
    const int width = game.settings.design_width, height = game.settings.design_height;
    const SdlSurface target{SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)};
    if (!target) fail_sdl("cannot make the screenshot surface for " + file.string());
    const SdlRenderer sdl{SDL_CreateSoftwareRenderer(target.get())};
    if (!sdl) fail_sdl("cannot make the screenshot renderer for " + file.string());
    Renderer renderer(sdl.get(), game);
    renderer.draw(list, surfaces, Letterbox{0, 0, static_cast<double>(width), static_cast<double>(height)});
    const CairoSurface image = read_output(sdl.get(), width, height, file);
    const cairo_status_t status = cairo_surface_write_to_png(image.get(), file.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write screenshot " + file.string() + ": " + cairo_status_to_string(status));
}

}  // namespace pm
