#pragma once
// Draws a DisplayList with an SDL_Renderer: the window's, or a software renderer on a memory surface for
// headless screenshots. Sprite frames are rasterised on first use at the resolution they are shown at, in
// quarter steps, and kept as textures in a bounded least-recently-used cache, one per frame and resolution;
// surfaces are uploaded again only when their version changes.
#include <filesystem>
#include <memory>

#include "platform/data/game_data.hpp"
#include "platform/render/letterbox.hpp"
#include "platform/runtime/display_list.hpp"
#include "platform/services/surfaces.hpp"

struct SDL_Renderer;

namespace pm {

class Renderer {
public:
    Renderer(SDL_Renderer* sdl, const data::GameData& game, std::size_t cache_bytes = 256u << 20);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output to black and draws the list into the letterboxed rectangle of the output.
    void draw(const DisplayList& list, const SurfaceStore& surfaces, const Letterbox& box);
    std::size_t cached_bytes() const;  // sprite textures held, width * height * 4 bytes each

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Draws one list on SDL's software renderer at the design size and writes it as an opaque PNG file.
// Throws std::runtime_error when the file cannot be written.
void write_screenshot(const DisplayList& list, const SurfaceStore& surfaces, const data::GameData& game,
                      const std::filesystem::path& file);

}  // namespace pm
