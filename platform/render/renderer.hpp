#pragma once
// Draws a DisplayList with an SDL_Renderer: the window's, or a software renderer on a memory surface for
// headless screenshots. Sprite frames are rasterised on first use at the resolution they are shown at, in
// quarter steps, and kept as textures in a bounded least-recently-used cache, one per frame and resolution;
// surfaces are uploaded again only when their version changes.
//
// In the background mode a worker thread rasterises new resolutions of frames already shown, so that a
// zoom does not stall the output: until the wanted resolution arrives, the frame is drawn from its
// nearest cached resolution stretched into place.
#include <cstddef>
#include <memory>

#include "platform/data/game_data.hpp"
#include "platform/render/letterbox.hpp"
#include "platform/runtime/display_list.hpp"
#include "platform/services/surfaces.hpp"

struct SDL_Renderer;

namespace pm {

class Renderer {
public:
    // How a frame missing at the resolution it is shown at is made. On first use it is rasterised before
    // the draw goes on. In the background, a frame with a texture at another resolution is drawn from
    // that one while the worker rasterises the wanted one; a frame without any texture yet is still
    // rasterised at once, so that every frame of a new picture is there.
    enum class Rasterising { on_first_use, in_background };
    // Measured on a walk of every room in both languages in the window (1024 x 768): with 48 MB the
    // process holds about 125 MB, with 64 MB about 140 MB and with 96 MB about 175 MB, while room entries
    // take no longer with the smaller bound, since the frames a room shows first are rasterised at once
    // on several threads.
    static constexpr std::size_t default_cache_bytes = 48u << 20;

    Renderer(SDL_Renderer* sdl, const data::GameData& game, std::size_t cache_bytes = default_cache_bytes,
             Rasterising rasterising = Rasterising::on_first_use);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output to black and draws the list into the letterboxed rectangle of the output. The
    // frames the worker has finished are uploaded first; one it could not rasterise throws here, as it
    // would have when rasterised on first use.
    void draw(const DisplayList& list, const SurfaceStore& surfaces, const Letterbox& box);
    std::size_t cached_bytes() const;  // sprite textures held, width * height * 4 bytes each
    std::size_t background_results() const;  // frames draw() has taken over from the worker so far
    bool has_new_pictures() const;  // the worker has finished frames that the next draw() will show

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pm
