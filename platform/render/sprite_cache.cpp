#include "platform/render/sprite_cache.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>
#include <utility>

namespace pm {
namespace {

using Key = SpriteCache::Key;

bool opaque(const Image& image) {
    for (std::size_t alpha = 3; alpha < image.rgba.size(); alpha += 4)
        if (image.rgba[alpha] != 255) return false;
    return true;
}

// Up to four times the design size.
constexpr double max_resolution_steps = 16;

// The fewest steps whose resolution is at least `scale`; NaN or infinite scales of an empty view fall on
// an end. The tolerance keeps a scale that floating point puts a hair above a step on that step.
int resolution_steps(double scale) {
    return static_cast<int>(std::fmin(std::fmax(std::ceil(scale / SpriteCache::resolution_step - 1e-6), 1), max_resolution_steps));
}

struct Rasterised {
    Key key;
    Image image;
    std::exception_ptr error;  // set instead of the image when the frame could not be rasterised
};

}  // namespace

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

SpriteCache::SpriteCache(SDL_Renderer* sdl, const data::GameData& game, std::size_t limit,
                         Renderer::Rasterising rasterising)
    : sdl_(sdl), game_(game), rasterizer_(game), limit_(limit) {
    if (SDL_GetRendererInfo(sdl, &limits_) != 0) fail_sdl("cannot read the renderer's texture size limit");
    if (rasterising == Renderer::Rasterising::in_background)
        background_ = std::make_unique<BackgroundRasterizer>(rasterizer_);
}

SpriteCache::~SpriteCache() = default;

Key SpriteCache::key_for(int sprite, int frame, double scale, const PictureRegion& visible, double output_pixels) const {
    Key key{sprite, frame, fitting_steps(sprite, resolution_steps(scale)), whole_region(sprite)};
    key.region = wanted_region(game_.sprites.at(static_cast<std::size_t>(sprite)), visible, key, output_pixels);
    return key;
}

void SpriteCache::prepare(const std::vector<Key>& wanted) {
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

SpriteCache::Drawn SpriteCache::get(const Key& key, const PictureRegion& visible) {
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

void SpriteCache::take_background_results() {
    if (!background_) return;
    std::exception_ptr failure;
    for (const Rasterised& done : background_->take_finished()) {
        ++background_results_;
        if (done.error && !failure) failure = done.error;
        if (!done.error && !index_.contains(done.key)) insert(done.key, done.image);
    }
    if (failure) std::rethrow_exception(failure);
}

void SpriteCache::end_draw() {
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

PictureRegion SpriteCache::whole_region(int sprite) const {
    return whole_of(game_.sprites.at(static_cast<std::size_t>(sprite)));
}

bool SpriteCache::background_results_waiting() const { return background_ && background_->has_finished(); }

// Fewer steps while the texture would be larger than the renderer allows; 0 means no limit.
int SpriteCache::fitting_steps(int sprite, int steps) const {
    const data::Sprite& picture = game_.sprites.at(static_cast<std::size_t>(sprite));
    const auto fits = [&](int length, int limit) {
        return limit == 0 || scaled_length(length, steps * resolution_step) <= limit;
    };
    while (steps > 1 && !(fits(picture.width, limits_.max_texture_width) &&
                          fits(picture.height, limits_.max_texture_height)))
        --steps;
    return steps;
}

// The region to rasterise: the whole frame, unless its texture would be larger than twice the output
// and part of it lies outside, as when the view is zoomed in on a backdrop. Then the visible part with a
// margin of a quarter of its size on each side, so that a zoom or a move of the view finds it again,
// its corners on a grid that falls on whole pixels at every resolution.
PictureRegion SpriteCache::wanted_region(const data::Sprite& sprite, const PictureRegion& visible, const Key& key,
                                         double output_pixels) const {
    const PictureRegion whole = whole_of(sprite);
    const double texture_pixels =
        double(scaled_length(sprite.width, key.scale())) * scaled_length(sprite.height, key.scale());
    if (visible == whole || texture_pixels <= 2.0 * output_pixels) return whole;
    constexpr int grid = 64;  // design pixels; a multiple of 4, so whole pixels at quarter steps
    const auto down = [](int value) { return std::max(0, value / grid * grid); };
    const auto up = [](int value, int length) { return std::min(length, (value + grid - 1) / grid * grid); };
    const int left = down(visible.x - visible.width / 4), top = down(visible.y - visible.height / 4);
    const int right = up(visible.x + visible.width + visible.width / 4, sprite.width);
    const int bottom = up(visible.y + visible.height + visible.height / 4, sprite.height);
    return {left, top, right - left, bottom - top};
}

// The cached texture of the same frame whose resolution is nearest, the finer one of two as near;
// with `visible`, only among those whose region holds it.
std::optional<SpriteCache::Position> SpriteCache::nearest_cached(const Key& key,
                                                                const std::optional<PictureRegion>& visible) const {
    std::optional<Position> nearest;
    const auto distance = [&](const Key& other) { return std::abs(other.steps - key.steps); };
    for (auto it = index_.lower_bound({key.sprite, key.frame, 0, {}});
         it != index_.end() && it->first.same_frame(key); ++it)
        if ((!visible || it->first.region.contains(*visible)) &&
            (!nearest || distance(it->first) <= distance((*nearest)->key)))
            nearest = it->second;
    return nearest;
}

SpriteCache::Drawn SpriteCache::use(Position entry) {
    entries_.splice(entries_.begin(), entries_, entry);
    entry->drawn = draws_;
    return {entry->texture.get(), entry->key.region};
}

SpriteCache::Position SpriteCache::insert(Key key, const Image& image) {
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

void SpriteCache::evict_oldest() {
    bytes_ -= entries_.back().bytes;
    index_.erase(entries_.back().key);
    entries_.pop_back();
}

}  // namespace pm
