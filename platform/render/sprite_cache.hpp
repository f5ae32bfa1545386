#pragma once
// Sprite frames as textures, one per resolution drawn, the least recently drawn dropped first once the
// bytes exceed the limit. The textures are filtered linearly: the rasteriser bleeds colour into the
// transparent pixels around the ink, so edges do not darken.
//
// Resolutions come in quarter steps, from a quarter to four times the design size, so a zoom that
// changes a little every frame reuses a few textures. A frame much larger than the output is rasterised
// only around its visible part. In the background mode a worker thread rasterises new resolutions of
// frames already cached, and the nearest cached resolution stands in meanwhile.
#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/data/game_data.hpp"
#include "platform/render/rasterizer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sdl_texture.hpp"

namespace pm {

inline PictureRegion whole_of(const data::Sprite& sprite) { return {0, 0, sprite.width, sprite.height}; }

class BackgroundRasterizer;

class SpriteCache {
public:
    static constexpr double resolution_step = 0.25;  // of the design size

    // One sprite frame, or a region of it, at one resolution, in steps.
    struct Key {
        int sprite, frame, steps;
        PictureRegion region;
        auto operator<=>(const Key&) const = default;
        bool same_frame(const Key& other) const { return sprite == other.sprite && frame == other.frame; }
        double scale() const { return steps * resolution_step; }
    };

    // A texture and the region of the frame it holds.
    struct Drawn {
        SDL_Texture* texture = nullptr;
        PictureRegion region;
    };

    SpriteCache(SDL_Renderer* sdl, const data::GameData& game, std::size_t limit, Renderer::Rasterising rasterising);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The frame at the resolution closest above `scale` times its design size that the renderer can hold,
    // and the region of it to rasterise, for a frame of which `visible` shows on an output of
    // `output_pixels` pixels.
    Key key_for(int sprite, int frame, double scale, const PictureRegion& visible, double output_pixels) const;

    // Rasterises the frames that have no texture at any resolution yet (a room's first frame, say) all at
    // once on several threads, so that a new room costs about as much as its slowest picture: pictures
    // without text each take a thread, while the texts, which take turns behind the font lock anyway, go
    // one after another on this thread meanwhile. What fails is left for get() to report.
    void prepare(const std::vector<Key>& wanted);

    // The texture to draw the wanted region of the frame with, or one of the same resolution whose region
    // holds all that is visible; in the background mode, while that is being rasterised, the nearest
    // resolution cached that holds the visible part. No texture while the worker rasterises a frame left
    // to it.
    Drawn get(const Key& key, const PictureRegion& visible);

    // Uploads the frames the worker has finished; the first failure is thrown once the others are in.
    void take_background_results();

    void begin_draw() { ++draws_; }
    // Once a frame was drawn from a texture at one resolution, its textures at other resolutions that
    // this draw did not use are dropped: after a zoom in and out only the resolution shown stays. A frame
    // drawn only from a region keeps its coarsest whole texture, which stands in for any region while a
    // zoom out reaches past the regions cached.
    void end_draw();

    std::size_t bytes() const { return bytes_; }
    std::size_t background_results() const { return background_results_; }
    bool background_results_waiting() const;

private:
    struct Entry {
        Key key;
        Texture texture;
        std::size_t bytes;
        std::uint64_t drawn = 0;  // the draw that last used it
    };
    using Position = std::list<Entry>::iterator;

    // In the window, texts beyond this budget of a prepare() are left to the worker.
    static constexpr std::chrono::milliseconds text_budget{4};

    PictureRegion whole_region(int sprite) const;
    int fitting_steps(int sprite, int steps) const;
    PictureRegion wanted_region(const data::Sprite& sprite, const PictureRegion& visible, const Key& key,
                                double output_pixels) const;
    std::optional<Position> nearest_cached(const Key& key, const std::optional<PictureRegion>& visible = {}) const;
    Drawn use(Position entry);
    Position insert(Key key, const Image& image);
    void evict_oldest();

    SDL_Renderer* sdl_;
    const data::GameData& game_;
    Rasterizer rasterizer_;
    std::size_t limit_;
    SDL_RendererInfo limits_{};
    std::size_t bytes_ = 0;
    std::size_t background_results_ = 0;
    std::uint64_t draws_ = 0;
    std::list<Entry> entries_;  // most recently drawn first
    std::map<Key, Position> index_;
    std::unique_ptr<BackgroundRasterizer> background_;  // after the rasterizer it uses, so stopped before it goes
};

}  // namespace pm
