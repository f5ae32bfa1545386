#pragma once
// The next and previous buttons of a slide show: language buttons that step a counter of another
// instance by one, show each other and hide themselves on the last and the first slide.
#include <string_view>

#include "platform/api.hpp"

namespace game {

// Where a slide show's counter lives and how far it runs: from `first` to the counter instance's
// `no_frames` + `last_offset` (1 .. N for slide layers, 0 .. N - 1 for pages).
struct Paging {
    int counter_id;
    int next_id;
    int previous_id;
    double first;
    double last_offset;
};

inline constexpr double slides_from_one = 1;
inline constexpr double pages_from_zero = 0;

// Registers the pair, each standing at its x of the current language.
void paging_buttons(pm::Registry& r, std::string_view next, std::string_view previous, const Paging& paging);

}  // namespace game
