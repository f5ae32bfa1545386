#include "platform/render/renderer.hpp"

#include <SDL.h>
#include <malloc.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "platform/render/handle.hpp"
#include "platform/render/rasterizer.hpp"

namespace pm {
namespace {

using Texture = Handle<SDL_Texture, SDL_DestroyTexture>;
using SdlRenderer = Handle<SDL_Renderer, SDL_DestroyRenderer>;
using SdlSurface = Handle<SDL_Surface, SDL_FreeSurface>;
using CairoSurface = Handle<cairo_surface_t, cairo_surface_destroy>;

[[noreturn]] void fail_sdl(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

// Straight-alpha RGBA bytes in memory order, whatever the machine's endianness.
constexpr Uint32 rgba_bytes = SDL_PIXELFORMAT_RGBA32;

Texture make_texture(SDL_Renderer* sdl, int access, int width, int height, SDL_ScaleMode filter) {
    Texture texture{SDL_CreateTexture(sdl, rgba_bytes, access, width, height)};
    if (!texture) fail_sdl("cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " texture");
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), filter);
    return texture;
}

bool opaque(const Image& image) {
    for (std::size_t alpha = 3; alpha < image.rgba.size(); alpha += 4)
        if (image.rgba[alpha] != 255) return false;
    return true;
}

void upload(SDL_Texture* texture, const std::uint8_t* rgba, int width) {
    if (SDL_UpdateTexture(texture, nullptr, rgba, width * 4) != 0) fail_sdl("cannot upload a texture");
}

// Sprite textures come in resolutions of quarter steps, from a quarter to four times the design size, so
// a zoom that changes a little every frame reuses a few textures.
constexpr double resolution_step = 0.25;
constexpr double max_resolution_steps = 16;

// The fewest steps whose resolution is at least `scale`; NaN or infinite scales of an empty view fall on
// an end. The tolerance keeps a scale that floating point puts a hair above a step on that step.
int resolution_steps(double scale) {
    return static_cast<int>(std::fmin(std::fmax(std::ceil(scale / resolution_step - 1e-6), 1), max_resolution_steps));
}

PictureRegion whole_of(const data::Sprite& sprite) { return {0, 0, sprite.width, sprite.height}; }

// One sprite frame, or a region of it, at one resolution, in steps.
struct Key {
    int sprite, frame, steps;
    PictureRegion region;
    auto operator<=>(const Key&) const = default;
    bool same_frame(const Key& other) const { return sprite == other.sprite && frame == other.frame; }
    double scale() const { return steps * resolution_step; }
};

struct Rasterised {
    Key key;
    Image image;
    std::exception_ptr error;  // set instead of the image when the frame could not be rasterised
};

// Rasterises frames on one worker thread into CPU pictures; textures are made on the thread that owns the
// SDL renderer. A frame waits at one resolution at most: asking for another replaces it, so a zoom passing
// several resolutions rasterises the last. Waiting frames are taken oldest first and dropped on shutdown.
class BackgroundRasterizer {
public:
    explicit BackgroundRasterizer(const Rasterizer& rasterizer) : rasterizer_(rasterizer) {}

    // Does nothing when the frame at that resolution is already waiting, being rasterised or finished.
    void request(const Key& key) {
        {
            const std::scoped_lock lock(mutex_);
            if (known(key)) return;
            const auto waiting = std::ranges::find_if(waiting_, [&](const Key& k) { return k.same_frame(key); });
            if (waiting != waiting_.end()) {
                *waiting = key;
                return;
            }
            waiting_.push_back(key);
        }
        wake_.notify_one();
    }

    // Drops the resolution waiting for this frame, if any.
    void withdraw(const Key& key) {
        const std::scoped_lock lock(mutex_);
        std::erase_if(waiting_, [&](const Key& k) { return k.same_frame(key); });
    }

    bool has_finished() {
        const std::scoped_lock lock(mutex_);
        return !finished_.empty();
    }

    std::vector<Rasterised> take_finished() {
        const std::scoped_lock lock(mutex_);
        return std::exchange(finished_, {});
    }

    // Whether the frame at that resolution is waiting, being rasterised or finished.
    bool has(const Key& key) {
        const std::scoped_lock lock(mutex_);
        return known(key);
    }

private:
    bool known(const Key& key) const {
        return running_ == key || std::ranges::find(waiting_, key) != waiting_.end() ||
               std::ranges::find(finished_, key, &Rasterised::key) != finished_.end();
    }

    // The fonts come first, ahead of any need: the window's first rooms then draw their texts at once.
    void run(std::stop_token stop) {
        rasterizer_.load_fonts();
        while (const std::optional<Key> key = next(stop)) {
            Rasterised done = rasterise(*key);
            const std::scoped_lock lock(mutex_);
            finished_.push_back(std::move(done));
            running_.reset();
        }
    }

    // The oldest waiting frame, marked as running; nothing once a stop is requested.
    std::optional<Key> next(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, stop, [&] { return !waiting_.empty(); });
        if (stop.stop_requested()) return std::nullopt;
        running_ = waiting_.front();
        waiting_.erase(waiting_.begin());
        return running_;
    }

    Rasterised rasterise(const Key& key) const {
        try {
            return {key, rasterizer_.rasterize(key.sprite, key.frame, key.scale(), key.region), nullptr};
        } catch (...) {
            return {key, {}, std::current_exception()};
        }
    }

    const Rasterizer& rasterizer_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<Key> waiting_;  // oldest first, one per frame
    std::optional<Key> running_;
    std::vector<Rasterised> finished_;
    std::jthread worker_{[this](std::stop_token stop) { run(stop); }};  // last: stopped and joined first
};

// Sprite frames as textures, one per resolution drawn, the least recently drawn dropped first once the
// bytes exceed the limit. The textures are filtered linearly: the rasteriser bleeds colour into the
// transparent pixels around the ink, so edges do not darken.
class SpriteCache {
public:
    SpriteCache(SDL_Renderer* sdl, const data::GameData& game, std::size_t limit, Renderer::Rasterising rasterising)
        : sdl_(sdl), game_(game), rasterizer_(game), limit_(limit) {
        if (SDL_GetRendererInfo(sdl, &limits_) != 0) fail_sdl("cannot read the renderer's texture size limit");
        if (rasterising == Renderer::Rasterising::in_background)
            background_ = std::make_unique<BackgroundRasterizer>(rasterizer_);
    }

    // The frame at the resolution closest above `scale` times its design size that the renderer can hold,
    // or in the background mode, while that is being rasterised, at the nearest resolution cached.
    Key key_for(int sprite, int frame, double scale, const PictureRegion& region) const {
        return {sprite, frame, fitting_steps(sprite, resolution_steps(scale)), region};
    }

    // Rasterises the frames that have no texture at any resolution yet (a room's first frame, say) all at
    // once on several threads, so that a new room costs about as much as its slowest picture: pictures
    // without text each take a thread, while the texts, which take turns behind the font lock anyway, go
    // one after another on this thread meanwhile. What fails is left for get() to report.
    void prepare(const std::vector<Key>& wanted) {
        std::vector<Key> missing;
        for (const Key& key : wanted)
            if (!index_.contains(key) && !nearest_cached(key) && std::ranges::find(missing, key) == missing.end())
                missing.push_back(key);
        if (missing.size() < 2) return;
        // Texts first: this thread draws them while the others draw the pictures without text.
        const auto has_text = [&](const Key& key) { return !rasterizer_.draws_without_fonts(key.sprite, key.frame); };
        const auto texts =
            static_cast<std::size_t>(std::stable_partition(missing.begin(), missing.end(), has_text) - missing.begin());
        std::vector<std::optional<Image>> images(missing.size());
        const auto rasterise = [&](std::size_t i) {
            try {
                const Key& key = missing[i];
                images[i] = rasterizer_.rasterize(key.sprite, key.frame, key.scale(), key.region);
            } catch (...) {
            }
        };
        // In the window, texts beyond the budget are left to the worker: the room shows at once and they
        // follow a frame or two later, as a zoom's new resolutions do.
        const auto deadline = std::chrono::steady_clock::now() + text_budget;
        std::vector<std::size_t> deferred;
        {
            std::vector<std::jthread> workers;
            std::atomic<std::size_t> next{texts};
            const std::size_t art_threads =
                std::min<std::size_t>(missing.size() - texts, std::max(2u, std::thread::hardware_concurrency()));
            for (std::size_t t = 0; t < art_threads; ++t)
                workers.emplace_back([&] {
                    for (std::size_t i; (i = next++) < missing.size();) rasterise(i);
                });
            // The texts on this thread: Pango keeps a font map per thread, which a new thread would load again.
            for (std::size_t i = 0; i < texts; ++i) {
                if (background_ && std::chrono::steady_clock::now() > deadline) deferred.push_back(i);
                else rasterise(i);
            }
        }
        for (std::size_t i = 0; i < missing.size(); ++i)
            if (images[i]) insert(missing[i], *images[i]);
        for (const std::size_t i : deferred) background_->request(missing[i]);
    }

    static constexpr std::chrono::milliseconds text_budget{4};

    // A texture and the region of the frame it holds.
    struct Drawn {
        SDL_Texture* texture = nullptr;
        PictureRegion region;
    };

    // The texture to draw the wanted region of the frame with, or one of the same resolution whose region
    // holds all that is visible; in the background mode, while that is being rasterised, the nearest
    // resolution cached that holds the visible part. No texture while the worker rasterises a frame left
    // to it.
    Drawn get(const Key& key, const PictureRegion& visible) {
        const std::optional<Position> covering = nearest_cached(key, visible);
        if (covering && (*covering)->key.steps == key.steps) return use(*covering);
        if (background_) {
            if (!nearest_cached(key) && background_->has(key)) return {};
            if (covering) {
                background_->request(key);
                return use(*covering);
            }
            background_->withdraw(key);  // rasterised here and now: what waits for this frame is not wanted
        }
        return use(insert(key, rasterizer_.rasterize(key.sprite, key.frame, key.scale(), key.region)));
    }

    // Uploads the frames the worker has finished; the first failure is thrown once the others are in.
    void take_background_results() {
        if (!background_) return;
        std::exception_ptr failure;
        for (const Rasterised& done : background_->take_finished()) {
            ++background_results_;
            if (done.error && !failure) failure = done.error;
            if (!done.error && !index_.contains(done.key)) insert(done.key, done.image);
        }
        if (failure) std::rethrow_exception(failure);
    }

    void begin_draw() { ++draws_; }

    // Once a frame was drawn from a texture at one resolution, its textures at other resolutions that
    // this draw did not use are dropped: after a zoom in and out only the resolution shown stays. A frame
    // drawn only from a region keeps its coarsest whole texture, which stands in for any region while a
    // zoom out reaches past the regions cached.
    void end_draw() {
        std::set<std::pair<int, int>> drawn_frames, drawn_whole;
        std::map<std::pair<int, int>, Position> coarsest_whole;
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            const std::pair frame{it->key.sprite, it->key.frame};
            const bool whole = it->key.region == whole_region(it->key.sprite);
            if (it->drawn == draws_) drawn_frames.insert(frame);
            if (it->drawn == draws_ && whole) drawn_whole.insert(frame);
            if (!whole) continue;
            const auto [coarsest, first] = coarsest_whole.try_emplace(frame, it);
            if (!first && it->key.steps < coarsest->second->key.steps) coarsest->second = it;
        }
        for (auto it = entries_.begin(); it != entries_.end();) {
            const std::pair frame{it->key.sprite, it->key.frame};
            const bool kept_whole = !drawn_whole.contains(frame) && coarsest_whole.contains(frame) &&
                                    coarsest_whole.at(frame) == it;
            const bool stale = it->drawn != draws_ && drawn_frames.contains(frame) && !kept_whole;
            if (!stale) {
                ++it;
                continue;
            }
            bytes_ -= it->bytes;
            index_.erase(it->key);
            it = entries_.erase(it);
        }
    }

    PictureRegion whole_region(int sprite) const { return whole_of(game_.sprites.at(static_cast<std::size_t>(sprite))); }

    std::size_t bytes() const { return bytes_; }
    std::size_t background_results() const { return background_results_; }
    bool background_results_waiting() const { return background_ && background_->has_finished(); }

private:
    struct Entry {
        Key key;
        Texture texture;
        std::size_t bytes;
        std::uint64_t drawn = 0;  // the draw that last used it
    };
    using Position = std::list<Entry>::iterator;

    // Fewer steps while the texture would be larger than the renderer allows; 0 means no limit.
    int fitting_steps(int sprite, int steps) const {
        const data::Sprite& picture = game_.sprites.at(static_cast<std::size_t>(sprite));
        const auto fits = [&](int length, int limit) {
            return limit == 0 || scaled_length(length, steps * resolution_step) <= limit;
        };
        while (steps > 1 && !(fits(picture.width, limits_.max_texture_width) &&
                              fits(picture.height, limits_.max_texture_height)))
            --steps;
        return steps;
    }

    // The cached texture of the same frame whose resolution is nearest, the finer one of two as near;
    // with `visible`, only among those whose region holds it.
    std::optional<Position> nearest_cached(const Key& key, const std::optional<PictureRegion>& visible = {}) const {
        std::optional<Position> nearest;
        const auto distance = [&](const Key& other) { return std::abs(other.steps - key.steps); };
        for (auto it = index_.lower_bound({key.sprite, key.frame, 0, {}});
             it != index_.end() && it->first.same_frame(key); ++it)
            if ((!visible || it->first.region.contains(*visible)) &&
                (!nearest || distance(it->first) <= distance((*nearest)->key)))
                nearest = it->second;
        return nearest;
    }

    Drawn use(Position entry) {
        entries_.splice(entries_.begin(), entries_, entry);
        entry->drawn = draws_;
        return {entry->texture.get(), entry->key.region};
    }

    Position insert(Key key, const Image& image) {
        Texture texture = make_texture(sdl_, SDL_TEXTUREACCESS_STATIC, image.width, image.height, SDL_ScaleModeLinear);
        upload(texture.get(), image.rgba.data(), image.width);
        // An opaque picture (a backdrop) is copied, not blended: the same pixels, at a fraction of the cost.
        if (opaque(image)) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
        const std::size_t bytes = image.rgba.size();
        while (!entries_.empty() && bytes_ + bytes > limit_) evict_oldest();
        entries_.push_front({key, std::move(texture), bytes, draws_});
        index_.emplace(key, entries_.begin());
        bytes_ += bytes;
        return entries_.begin();
    }

    void evict_oldest() {
        bytes_ -= entries_.back().bytes;
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }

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

    // The region to rasterise: the whole frame, unless its texture would be larger than twice the output
    // and part of it lies outside, as when the view is zoomed in on a backdrop. Then the visible part with a
    // margin of a quarter of its size on each side, so that a zoom or a move of the view finds it again,
    // its corners on a grid that falls on whole pixels at every resolution.
    PictureRegion wanted_region(const data::Sprite& sprite, const PictureRegion& visible, const Key& key) const {
        const PictureRegion whole = whole_of(sprite);
        const double texture_pixels =
            double(scaled_length(sprite.width, key.scale())) * scaled_length(sprite.height, key.scale());
        if (visible == whole || texture_pixels <= 2.0 * clip.w * clip.h) return whole;
        constexpr int grid = 64;  // design pixels; a multiple of 4, so whole pixels at quarter steps
        const auto down = [](int value) { return std::max(0, value / grid * grid); };
        const auto up = [](int value, int length) { return std::min(length, (value + grid - 1) / grid * grid); };
        const int left = down(visible.x - visible.width / 4), top = down(visible.y - visible.height / 4);
        const int right = up(visible.x + visible.width + visible.width / 4, sprite.width);
        const int bottom = up(visible.y + visible.height + visible.height / 4, sprite.height);
        return {left, top, right - left, bottom - top};
    }

    struct Wanted {
        Key key;
        PictureRegion visible;
    };

    std::optional<Wanted> wanted(const DrawSprite& item, const ViewMapping& view) const {
        const data::Sprite& sprite = game.sprites.at(static_cast<std::size_t>(item.sprite));
        if (sprite.width <= 0 || sprite.height <= 0) return std::nullopt;
        const PictureRegion visible = visible_part(item, sprite, view);
        Key key = sprites.key_for(item.sprite, item.frame, output_scale(item, view), whole_of(sprite));
        key.region = wanted_region(sprite, visible, key);
        return Wanted{key, visible};
    }

    void prepare(const DisplayList& list, const ViewMapping& view) {
        std::vector<Key> keys;
        for (const auto& item : list.items)
            if (const auto* sprite = std::get_if<DrawSprite>(&item))
                if (const auto want = wanted(*sprite, view)) keys.push_back(want->key);
        sprites.prepare(keys);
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
    std::erase_if(impl_->surfaces, [&](const auto& entry) { return !surfaces.exists(entry.first); });
    SDL_RenderSetClipRect(impl_->sdl, nullptr);
    SDL_SetRenderDrawColor(impl_->sdl, 0, 0, 0, 255);
    SDL_RenderClear(impl_->sdl);
    impl_->clip = pixel_rect(box);
    SDL_RenderSetClipRect(impl_->sdl, &impl_->clip);
    const ViewMapping view(list, box);
    impl_->sprites.begin_draw();
    impl_->prepare(list, view);
    for (const auto& item : list.items) {
        if (const auto* sprite = std::get_if<DrawSprite>(&item))
            impl_->draw(*sprite, view);
        else
            impl_->draw(std::get<DrawSurface>(item), surfaces, view);
    }
    impl_->sprites.end_draw();
}

std::size_t Renderer::cached_bytes() const { return impl_->sprites.bytes(); }

std::size_t Renderer::background_results() const { return impl_->sprites.background_results(); }

bool Renderer::has_new_pictures() const { return impl_->sprites.background_results_waiting(); }

namespace {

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
