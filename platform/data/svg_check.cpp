#include "platform/data/svg_check.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pm::data {
namespace {

// libxml2, which librsvg reads with, refuses elements nested deeper than this.
constexpr std::size_t max_depth = 256;
constexpr std::array<std::string_view, 5> predefined_entities{"lt", "gt", "amp", "apos", "quot"};
constexpr std::array<std::string_view, 9> absolute_units{"", "px", "pt", "pc", "in", "cm", "mm", "em", "ex"};

struct Fault {
    std::string message;
};

// Whether the text is UTF-8 holding no control character other than tab, line feed and carriage return,
// as XML requires; the position of the first bad byte otherwise.
std::optional<std::size_t> bad_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return i;
            ++i;
            continue;
        }
        const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
        if (length == 0 || byte > 0xf4 || i + length > text.size()) return i;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return i;
        i += length;
    }
    return std::nullopt;
}

long line_at(std::string_view text, std::size_t at) {
    return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
}

bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A length as the root's width or height gives it: a positive number with an absolute unit or none.
bool absolute_length(std::string_view value) {
    while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
    while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || !std::isfinite(number) || number <= 0) return false;
    const std::string_view unit(end, static_cast<std::size_t>(value.data() + value.size() - end));
    return std::ranges::find(absolute_units, unit) != absolute_units.end();
}

// Walks the text once, as an XML parser would, without building anything.
class XmlScan {
public:
    explicit XmlScan(std::string_view text) : text_(text) {}

    void document() {
        if (text_.starts_with("\xef\xbb\xbf")) at_ = 3;
        misc(true);
        if (at_ >= text_.size() || text_[at_] != '<') fail("the file holds no element");
        element();
        misc(false);
        if (at_ < text_.size()) fail("there is more after the end of the <svg> element");
    }

    bool has_size() const {
        return root_width_ && root_height_ && absolute_length(*root_width_) && absolute_length(*root_height_);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool declares_entities_ = false;  // an internal DOCTYPE subset may declare entities of its own
    std::optional<std::string_view> root_width_, root_height_;

    [[noreturn]] void fail(const std::string& problem) const {
        throw Fault{"line " + std::to_string(line_at(text_, std::min(at_, text_.size()))) + ": " + problem};
    }

    bool looking_at(std::string_view part) const { return text_.substr(at_).starts_with(part); }

    void skip_space() {
        while (at_ < text_.size() && is_space(text_[at_])) ++at_;
    }

    // Moves past the next `end`, or fails naming what was left open.
    void skip_past(std::string_view end, std::string_view what) {
        const std::size_t found = text_.find(end, at_);
        if (found == std::string_view::npos) fail(std::string(what) + " is not closed");
        at_ = found + end.size();
    }

    std::string_view name() {
        const std::size_t start = at_;
        if (at_ >= text_.size() || !is_name_start(text_[at_])) fail("a name is expected");
        while (at_ < text_.size() && is_name_char(text_[at_])) ++at_;
        return text_.substr(start, at_ - start);
    }

    // Comments, processing instructions, white space and (before the root only) a DOCTYPE.
    void misc(bool before_root) {
        for (;;) {
            skip_space();
            if (looking_at("<!--")) skip_past("-->", "a comment");
            else if (looking_at("<?")) skip_past("?>", "a processing instruction");
            else if (before_root && looking_at("<!DOCTYPE")) doctype();
            else return;
        }
    }

    void doctype() {
        for (at_ += 9; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '>') {
                ++at_;
                return;
            }
            if (c == '"' || c == '\'') {
                ++at_;
                skip_past(std::string_view(&c, 1), "a quoted text of the DOCTYPE");
                --at_;
            } else if (c == '[') {
                declares_entities_ = true;
                ++at_;
                skip_past("]", "the DOCTYPE's internal subset");
                --at_;
            }
        }
        fail("the DOCTYPE is not closed");
    }

    // An entity or character reference, the '&' at the current position.
    void reference() {
        const std::size_t end = text_.find(';', at_);
        if (end == std::string_view::npos || end - at_ > 32) fail("a '&' starts no entity reference");
        const std::string_view inside = text_.substr(at_ + 1, end - at_ - 1);
        const bool hex = inside.starts_with("#x");
        if (inside.starts_with('#')) {
            const std::string_view digits = inside.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || error != std::errc{} || last != digits.data() + digits.size() || code == 0 ||
                code > 0x10ffff)
                fail("bad character reference '&" + std::string(inside) + ";'");
        } else if (!declares_entities_ && std::ranges::find(predefined_entities, inside) == predefined_entities.end()) {
            fail("entity '" + std::string(inside) + "' is not defined");
        }
        at_ = end + 1;
    }

    // Character data up to the next '<', its references checked.
    void text_until_markup() {
        while (at_ < text_.size() && text_[at_] != '<') {
            if (text_[at_] == '&') reference();
            else ++at_;
        }
    }

    // The attributes of a start tag; true when the tag closes itself ("/>").
    bool attributes(std::string_view element, bool root) {
        std::vector<std::string_view> seen;
        for (;;) {
            const std::size_t before = at_;
            skip_space();
            if (at_ >= text_.size()) fail("the start tag of element '" + std::string(element) + "' is not closed");
            if (looking_at("/>") || looking_at(">")) {
                const bool empty = text_[at_] == '/';
                at_ += empty ? 2 : 1;
                return empty;
            }
            if (at_ == before) fail("element '" + std::string(element) + "': a space is expected between attributes");
            const std::string_view attribute = name();
            if (std::ranges::find(seen, attribute) != seen.end())
                fail("element '" + std::string(element) + "': attribute '" + std::string(attribute) + "' is given twice");
            seen.push_back(attribute);
            skip_space();
            if (!looking_at("=")) fail("attribute '" + std::string(attribute) + "' has no value");
            ++at_;
            skip_space();
            const std::string_view value = quoted_value(attribute);
            if (root && attribute == "width") root_width_ = value;
            if (root && attribute == "height") root_height_ = value;
        }
    }

    std::string_view quoted_value(std::string_view attribute) {
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
            fail("the value of attribute '" + std::string(attribute) + "' is not in quotes");
        const char quote = text_[at_++];
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != quote) {
            if (text_[at_] == '<') fail("the value of attribute '" + std::string(attribute) + "' holds a '<'");
            if (text_[at_] == '&') reference();
            else ++at_;
        }
        if (at_ >= text_.size()) fail("the value of attribute '" + std::string(attribute) + "' is not closed");
        return text_.substr(start, at_++ - start);
    }

    // The root element and everything in it, with a stack of open elements rather than recursion.
    void element() {
        std::vector<std::string_view> open;
        start_tag(open);
        while (!open.empty()) {
            text_until_markup();
            if (at_ >= text_.size()) fail("element '" + std::string(open.back()) + "' is not closed");
            if (looking_at("</")) end_tag(open);
            else if (looking_at("<!--")) skip_past("-->", "a comment");
            else if (looking_at("<![CDATA[")) skip_past("]]>", "a CDATA section");
            else if (looking_at("<?")) skip_past("?>", "a processing instruction");
            else start_tag(open);
        }
    }

    void end_tag(std::vector<std::string_view>& open) {
        at_ += 2;
        const std::string_view closing = name();
        if (closing != open.back())
            fail("'</" + std::string(closing) + ">' closes element '" + std::string(open.back()) + "'");
        skip_space();
        if (!looking_at(">")) fail("'</" + std::string(closing) + "' is not closed by '>'");
        ++at_;
        open.pop_back();
    }

    void start_tag(std::vector<std::string_view>& open) {
        ++at_;
        const bool root = open.empty();
        const std::string_view element = name();
        if (root && element != "svg") fail("the root element is <" + std::string(element) + ">, not <svg>");
        if (!attributes(element, root)) {
            if (open.size() >= max_depth) fail("elements are nested more than " + std::to_string(max_depth) + " deep");
            open.push_back(element);
        }
    }
};

}  // namespace

std::optional<std::string> svg_text_fault(std::string_view text) {
    if (const auto bad = bad_character(text)) {
        return "line " + std::to_string(line_at(text, *bad)) + ": a control character or a byte that is not UTF-8";
    }
    XmlScan scan(text);
    try {
        scan.document();
    } catch (const Fault& fault) {
        return fault.message;
    }
    if (!scan.has_size()) return std::string("it gives no width and height in pixels");
    return std::nullopt;
}

}  // namespace pm::data
