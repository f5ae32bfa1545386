#include "platform/services/surfaces.hpp"

#include <algorithm>

namespace pm {

int BufferStore::create(std::size_t size) {
    buffers_.emplace(next_, std::vector<std::uint8_t>(size, 0));
    return next_++;
}

bool BufferStore::exists(int index) const { return buffers_.contains(index); }

std::size_t BufferStore::size(int index) const {
    auto it = buffers_.find(index);
    return it == buffers_.end() ? 0 : it->second.size();
}

BufferAddress BufferStore::address(int index) {
    auto it = buffers_.find(index);
    if (it == buffers_.end()) return {};
    return {it->second.data(), it->second.size()};
}

void BufferStore::poke(int index, std::size_t offset, std::span<const std::uint8_t> bytes) {
    auto it = buffers_.find(index);
    if (it == buffers_.end() || offset > it->second.size() || bytes.size() > it->second.size() - offset) return;
    std::copy(bytes.begin(), bytes.end(), it->second.begin() + static_cast<std::ptrdiff_t>(offset));
}

void BufferStore::remove(int index) { buffers_.erase(index); }
void BufferStore::clear() { buffers_.clear(); }

int SurfaceStore::create(int width, int height) {
    Surface s;
    s.width = std::max(width, 0);
    s.height = std::max(height, 0);
    s.rgba.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 4, 0);
    surfaces_.emplace(next_, std::move(s));
    return next_++;
}

bool SurfaceStore::exists(int id) const { return surfaces_.contains(id); }

const Surface* SurfaceStore::find(int id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

Surface* SurfaceStore::find(int id) {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

void SurfaceStore::fill(int id, std::uint32_t rgba) {
    Surface* s = find(id);
    if (!s) return;
    const std::uint8_t pixel[4] = {std::uint8_t(rgba >> 24), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 8),
                                   std::uint8_t(rgba)};
    for (std::size_t i = 0; i < s->rgba.size(); ++i) s->rgba[i] = pixel[i % 4];
    ++s->version;
}

void SurfaceStore::upload(int id, std::span<const std::uint8_t> bytes, std::size_t offset) {
    Surface* s = find(id);
    if (!s || offset >= bytes.size()) return;
    auto count = std::min(s->rgba.size(), bytes.size() - offset);
    auto from = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    // The same picture again (a paused video) is no change: renderers need not upload it again.
    if (std::equal(from, from + static_cast<std::ptrdiff_t>(count), s->rgba.begin())) return;
    std::copy_n(from, count, s->rgba.begin());
    ++s->version;
}

void SurfaceStore::remove(int id) { surfaces_.erase(id); }
void SurfaceStore::clear() { surfaces_.clear(); }

}  // namespace pm
