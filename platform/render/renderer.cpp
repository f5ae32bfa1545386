#include "platform/render/renderer.hpp"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/render/sdl_texture.hpp"
#include "platform/render/sprite_cache.hpp"

namespace pm {
namespace {

using Key = SpriteCache::Key;

struct SurfaceTexture {
    Texture texture;
    int width = 0, height = 0;
    std::uint64_t version = 0;
};

// Room coordinates to output pixels: view 0 stretched over the letterbox.
struct ViewMapping {
    double scale_x, scale_y, offset_x, offset_y;

    ViewMapping(const DisplayList& list, const Letterbox& box)
        : scale_x(box.width / list.view_width),
          scale_y(box.height / list.view_height),
          offset_x(box.x - list.view_x * scale_x),
          offset_y(box.y - list.view_y * scale_y) {}

    // Negative sizes are allowed; the result always has a positive size.
    SDL_FRect map(double x, double y, double width, double height) const {
        const double left = offset_x + x * scale_x, top = offset_y + y * scale_y;
        const double w = width * scale_x, h = height * scale_y;
        return {static_cast<float>(std::min(left, left + w)), static_cast<float>(std::min(top, top + h)),
                static_cast<float>(std::abs(w)), static_cast<float>(std::abs(h))};
    }
};

SDL_Rect pixel_rect(const Letterbox& box) {
    const int left = static_cast<int>(std::lround(box.x)), top = static_cast<int>(std::lround(box.y));
    return {left, top, static_cast<int>(std::lround(box.x + box.width)) - left,
            static_cast<int>(std::lround(box.y + box.height)) - top};
}

}  // namespace

struct Renderer::Impl {
    Impl(SDL_Renderer* renderer, const data::GameData& data, std::size_t cache_bytes, Rasterising rasterising)
        : sdl(renderer), game(data), sprites(renderer, data, cache_bytes, rasterising) {}

    SDL_Renderer* sdl;
    const data::GameData& game;
    SpriteCache sprites;
    std::map<int, SurfaceTexture> surfaces;
    SDL_Rect clip{};  // the letterbox on the output, set by each draw

    // Sharp at its size on the output: the texture's resolution follows the more enlarged axis.
    static double output_scale(const DrawSprite& item, const ViewMapping& view) {
        return std::max(std::abs(view.scale_x * item.xscale), std::abs(view.scale_y * item.yscale));
    }

    // Where the region of the sprite lands on the output.
    static SDL_FRect target_of(const DrawSprite& item, const data::Sprite& sprite, const PictureRegion& region,
                               const ViewMapping& view) {
        return view.map(item.x + (region.x - sprite.origin_x) * item.xscale,
                        item.y + (region.y - sprite.origin_y) * item.yscale, region.width * item.xscale,
                        region.height * item.yscale);
    }

    // The part of the sprite inside the clip, in whole design pixels; the whole sprite when none of it is.
    PictureRegion visible_part(const DrawSprite& item, const data::Sprite& sprite, const ViewMapping& view) const {
        const PictureRegion whole = whole_of(sprite);
        const SDL_FRect target = target_of(item, sprite, whole, view);
        const double left = std::max<double>(target.x, clip.x);
        const double right = std::min<double>(target.x + target.w, clip.x + clip.w);
        const double top = std::max<double>(target.y, clip.y);
        const double bottom = std::min<double>(target.y + target.h, clip.y + clip.h);
        if (!(left < right && top < bottom) || item.xscale == 0 || item.yscale == 0) return whole;
        // Output pixels back to the sprite's design pixels, mirrored where the sprite is.
        const auto span = [](double a, double b, int length) {
            const auto whole_pixel = [length](double value) {
                return static_cast<int>(std::clamp(value, 0.0, double(length)));
            };
            return std::pair{whole_pixel(std::floor(std::min(a, b))), whole_pixel(std::ceil(std::max(a, b)))};
        };
        const auto to_u = [&](double x) {
            return ((x - view.offset_x) / view.scale_x - item.x) / item.xscale + sprite.origin_x;
        };
        const auto to_v = [&](double y) {
            return ((y - view.offset_y) / view.scale_y - item.y) / item.yscale + sprite.origin_y;
        };
        const auto [u0, u1] = span(to_u(left), to_u(right), sprite.width);
        const auto [v0, v1] = span(to_v(top), to_v(bottom), sprite.height);
        return {u0, v0, u1 - u0, v1 - v0};
    }

    struct Wanted {
        Key key;
        PictureRegion visible;
    };

    std::optional<Wanted> wanted(const DrawSprite& item, const ViewMapping& view) const {
        const data::Sprite& sprite = game.sprites.at(static_cast<std::size_t>(item.sprite));
        if (sprite.width <= 0 || sprite.height <= 0) return std::nullopt;
        const PictureRegion visible = visible_part(item, sprite, view);
        const double output_pixels = double(clip.w) * clip.h;
        return Wanted{sprites.key_for(item.sprite, item.frame, output_scale(item, view), visible, output_pixels),
                      visible};
    }

    // Drops the textures of surfaces that are gone.
    void forget_released(const SurfaceStore& store) {
        std::erase_if(surfaces, [&](const auto& entry) { return !store.exists(entry.first); });
    }

    // Clears the whole output to black and clips what follows to the letterbox.
    void clear_to(const Letterbox& box) {
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        clip = pixel_rect(box);
        SDL_RenderSetClipRect(sdl, &clip);
    }

    void prepare(const DisplayList& list, const ViewMapping& view) {
        std::vector<Key> keys;
        for (const auto& item : list.items)
            if (const auto* sprite = std::get_if<DrawSprite>(&item))
                if (const auto want = wanted(*sprite, view)) keys.push_back(want->key);
        sprites.prepare(keys);
    }

    void draw_items(const DisplayList& list, const SurfaceStore& store, const ViewMapping& view) {
        for (const auto& item : list.items) {
            if (const auto* sprite = std::get_if<DrawSprite>(&item))
                draw(*sprite, view);
            else
                draw(std::get<DrawSurface>(item), store, view);
        }
    }

    void draw(const DrawSprite& item, const ViewMapping& view) {
        const std::optional<Wanted> want = wanted(item, view);
        if (!want) return;
        const SpriteCache::Drawn drawn = sprites.get(want->key, want->visible);
        if (!drawn.texture) return;
        const data::Sprite& sprite = game.sprites.at(static_cast<std::size_t>(item.sprite));
        const SDL_FRect target = target_of(item, sprite, drawn.region, view);
        SDL_Texture* texture = drawn.texture;
        const int flip = (item.xscale < 0 ? SDL_FLIP_HORIZONTAL : 0) | (item.yscale < 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(sdl, texture, nullptr, &target, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }

    void draw(const DrawSurface& item, const SurfaceStore& store, const ViewMapping& view) {
        const Surface* surface = store.find(item.surface);
        if (!surface || surface->width <= 0 || surface->height <= 0 ||
            surface->rgba.size() < static_cast<std::size_t>(surface->width) * surface->height * 4)
            return;
        const SDL_FRect target = view.map(item.x, item.y, item.width, item.height);
        SDL_RenderCopyF(sdl, current_texture(item.surface, *surface), nullptr, &target);
    }

    SDL_Texture* current_texture(int id, const Surface& surface) {
        auto [entry, created] = surfaces.try_emplace(id);
        SurfaceTexture& cached = entry->second;
        if (created || cached.width != surface.width || cached.height != surface.height) {
            cached = {make_texture(sdl, SDL_TEXTUREACCESS_STREAMING, surface.width, surface.height, SDL_ScaleModeNearest), surface.width,
                      surface.height, surface.version};
            upload(cached.texture.get(), surface.rgba.data(), surface.width);
        } else if (cached.version != surface.version) {
            upload(cached.texture.get(), surface.rgba.data(), surface.width);
            cached.version = surface.version;
        }
        return cached.texture.get();
    }
};

namespace {
// Pictures are large blocks. Allocated in mappings of their own, their memory goes back to the system as
// soon as the cache drops them; the heap would keep it (glibc raises its mapping threshold after the
// first large free, so later pictures would come from the heap).
void map_pictures_apart() {
    static const bool done = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
    (void)done;
}
}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, const data::GameData& game, std::size_t cache_bytes, Rasterising rasterising)
    : impl_((map_pictures_apart(), std::make_unique<Impl>(sdl, game, cache_bytes, rasterising))) {}

Renderer::~Renderer() = default;

void Renderer::draw(const DisplayList& list, const SurfaceStore& surfaces, const Letterbox& box) {
    impl_->sprites.take_background_results();
    impl_->forget_released(surfaces);
    impl_->clear_to(box);
    const ViewMapping view(list, box);
    impl_->sprites.begin_draw();
    impl_->prepare(list, view);
    impl_->draw_items(list, surfaces, view);
    impl_->sprites.end_draw();
}

std::size_t Renderer::cached_bytes() const { return impl_->sprites.bytes(); }

std::size_t Renderer::background_results() const { return impl_->sprites.background_results(); }

bool Renderer::has_new_pictures() const { return impl_->sprites.background_results_waiting(); }

}  // namespace pm
