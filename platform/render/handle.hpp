#pragma once
// Owning pointers for C library objects: Handle<cairo_t, cairo_destroy> releases with cairo_destroy.
#include <memory>

namespace pm {

template <auto release>
struct Release {
    void operator()(auto* object) const { release(object); }
};

template <class T, auto release>
using Handle = std::unique_ptr<T, Release<release>>;

}  // namespace pm
