#pragma once
// The download control: an object without mouse events whose Step polls the left-button release, wherever
// the pointer is, and opens the document of the first live link area that holds the pointer.
#include <functional>
#include <span>
#include <string_view>

#include "Game/common/documents.hpp"
#include "platform/api.hpp"

namespace game {

struct DocumentLink {
    LinkArea area;
    Document document;
};

// Tests the links in order; the first whose area holds the pointer opens its document, and no other.
void open_first_link(std::span<const DocumentLink> links);

// `every_step` runs at the start of every Step, released or not (to read what the links depend on);
// on a release, `live_links` gives the links that count at that moment.
using LiveLinks = std::function<std::span<const DocumentLink>(pm::Self&)>;
void download_control(pm::Registry& r, std::string_view object, pm::Handler every_step, LiveLinks live_links);

}  // namespace game
