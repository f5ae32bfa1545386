#pragma once
// A quick look at an SVG file's text, done at start for every art file instead of a full parse: the
// text must be well-formed XML in UTF-8 with an <svg> root that gives a width and a height in absolute
// units. The rasteriser parses the file when it first draws it.
#include <optional>
#include <string>
#include <string_view>

namespace pm::data {

// What is wrong with the SVG text ("line 3: element 'g' is not closed"), or nothing.
std::optional<std::string> svg_text_fault(std::string_view text);

}  // namespace pm::data
