#pragma once
// Runner buffers (byte arrays addressed by index) and surfaces (RGBA pixel images addressed by id).
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace pm {

// The address of a buffer's bytes together with their count, so writers can stay inside it.
struct BufferAddress {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

class BufferStore {
public:
    int create(std::size_t size);  // zero-filled; returns the buffer index
    bool exists(int index) const;
    std::size_t size(int index) const;  // 0 for an unknown buffer
    BufferAddress address(int index);   // {nullptr, 0} for an unknown buffer
    void poke(int index, std::size_t offset, std::span<const std::uint8_t> bytes);  // ignored outside
    void remove(int index);
    void clear();
    std::size_t count() const { return buffers_.size(); }

private:
    std::map<int, std::vector<std::uint8_t>> buffers_;
    int next_ = 0;
};

struct Surface {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows packed, top row first
    std::uint64_t version = 0;        // bumped on every change of its pixels, so renderers re-upload only then
};

class SurfaceStore {
public:
    int create(int width, int height);  // transparent black
    bool exists(int id) const;
    const Surface* find(int id) const;
    Surface* find(int id);
    void fill(int id, std::uint32_t rgba);  // whole surface, 0xRRGGBBAA
    // Copies width*height*4 bytes from `bytes` (starting at offset) into the surface; short input copies
    // what there is.
    void upload(int id, std::span<const std::uint8_t> bytes, std::size_t offset);
    void remove(int id);
    void clear();
    std::size_t count() const { return surfaces_.size(); }

private:
    std::map<int, Surface> surfaces_;
    int next_ = 0;
};

}  // namespace pm
