#pragma once
// A background slide show: the pages of every language are the frames of one room layer's background,
// all pages of language 0 first, then those of language 1. The page shown is not stored: it is read back
// from the layer whenever it is needed, so every reader agrees with what is drawn.
#include <string_view>

#include "platform/api.hpp"

namespace game {

struct BackgroundPage {
    double background_id;
    double frames;         // pages per language
    double current_frame;  // the page shown, from 0
};

// Reads the page shown and keeps `background_id`, `background_sprite`, `frames` and `current_frame` in
// the variables of the instance that reads it.
BackgroundPage read_background_page(pm::Self& self, std::string_view layer);

// Shows the first page of the current language (a room creation code's part).
void show_first_background_page(std::string_view layer);

// Next and previous buttons: language buttons that move the page by one, hide themselves on the last
// and the first page and show each other when the page leaves the other end. They do not test their own
// visibility: a release over a hidden one computes a page past the end and changes nothing.
struct BackgroundPaging {
    std::string_view layer;
    int next_id;
    int previous_id;
};
void background_paging_buttons(pm::Registry& r, std::string_view next, std::string_view previous,
                               const BackgroundPaging& paging);

}  // namespace game
