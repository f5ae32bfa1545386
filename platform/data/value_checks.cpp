#include "platform/data/value_checks.hpp"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "platform/data/loader.hpp"
#include "platform/data/svg_check.hpp"

namespace pm::data {

namespace fs = std::filesystem;

std::string quoted(std::string_view text) {
    constexpr std::size_t most_bytes = 100;
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out = "'";
    while (!text.empty() && out.size() <= most_bytes) {
        const gchar* valid_end = nullptr;
        g_utf8_validate(text.data(), static_cast<gssize>(std::min<std::size_t>(text.size(), 4)), &valid_end);
        const auto byte = static_cast<unsigned char>(text.front());
        const std::size_t length =
            valid_end == text.data() ? 1 : std::size_t(g_utf8_next_char(text.data()) - text.data());
        if (valid_end == text.data() || byte < 0x20 || byte == 0x7f) {
            out += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
        } else {
            out += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return out + (text.empty() ? "'" : "...'");
}

namespace {

bool is_ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool valid_host_label(std::string_view label) {
    return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
           std::ranges::all_of(label, [](char c) { return is_ascii_letter_or_digit(c) || c == '-'; });
}

bool valid_port(std::string_view port) {
    if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    int value = 0;
    std::from_chars(port.data(), port.data() + port.size(), value);
    return value >= 1 && value <= 65535;
}

}  // namespace

bool valid_documents_host(const std::string& host) {
    const std::size_t colon = host.find(':');
    if (colon != std::string::npos && !valid_port(std::string_view(host).substr(colon + 1))) return false;
    const std::string_view name = std::string_view(host).substr(0, colon);
    if (name.empty() || name.size() > 253) return false;
    for (std::size_t start = 0;;) {
        const std::size_t dot = name.find('.', start);
        if (!valid_host_label(name.substr(start, dot - start))) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

namespace detail {

std::string number(double value) { return Value(value).to_string(); }

std::string within(std::string_view lower, double upper) {
    return "must be " + std::string(lower) + " and at most " + number(upper);
}

void require_side(const Fields& fields, std::string_view key, int width, int height) {
    fields.require(width > 0 && height > 0 && width <= max_picture_side && height <= max_picture_side, key,
                   within("greater than 0", max_picture_side));
}

void require_speed(const Fields& fields, std::string_view key, double speed) {
    fields.require(speed >= min_room_speed && speed <= max_room_speed, key,
                   within("at least " + number(min_room_speed), max_room_speed));
}

void require_position(const Fields& fields, std::string_view key, std::initializer_list<double> values) {
    const bool inside = std::ranges::all_of(values, [](double v) { return std::abs(v) <= max_position; });
    fields.require(inside, key, "must lie between -" + number(max_position) + " and " + number(max_position));
}

std::optional<std::uint32_t> parse_colour(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return std::nullopt;
    const std::string_view digits = text.substr(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return digits.size() == 6 ? (value << 8) | 0xffu : value;
}

std::optional<std::string> markup_error(const std::string& text) {
    GError* raw_error = nullptr;
    if (pango_parse_markup(text.c_str(), -1, 0, nullptr, nullptr, nullptr, &raw_error)) return std::nullopt;
    const std::unique_ptr<GError, decltype(&g_error_free)> error(raw_error, &g_error_free);
    return error ? std::string(error->message) : std::string("unreadable markup");
}

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool inside_folder(std::string_view name) {
    const fs::path path(name);
    if (path.is_absolute() || path.has_root_name()) return false;
    return std::ranges::none_of(path, [](const fs::path& part) { return part == ".." || part.empty(); });
}

bool valid_room_name(std::string_view name) {
    return name.front() != '.' && name.find_first_of("/\\") == std::string_view::npos;
}

std::optional<std::string> art_bound_error(const GameData& data, const std::string& art, ArtTotals& totals) {
    std::error_code error;
    const fs::path target = fs::canonical(data.art_path(art), error);
    const fs::path folder = fs::canonical(data.folder, error);
    if (error || !inside_folder(target.lexically_relative(folder).string())) {
        return "leads out of the data folder through a symbolic link";
    }
    const std::uintmax_t size = fs::file_size(target, error);
    totals.bytes += size;
    if (size > max_svg_bytes) return "is larger than " + std::to_string(max_svg_bytes >> 20) + " MiB";
    if (totals.bytes > max_total_svg_bytes) {
        return "makes the art files pass " + std::to_string(max_total_svg_bytes >> 20) + " MiB together";
    }
    std::ifstream stream(target, std::ios::binary);
    const auto elements = std::size_t(
        std::count(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>(), '<'));
    totals.elements += elements;
    if (elements > max_svg_elements) return "holds more than " + std::to_string(max_svg_elements) + " elements";
    if (totals.elements > max_total_svg_elements) {
        return "makes the art files hold more than " + std::to_string(max_total_svg_elements) + " elements together";
    }
    return std::nullopt;
}

std::optional<std::string> svg_error(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::string("it cannot be read");
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return svg_text_fault(text);
}

}  // namespace detail

}  // namespace pm::data
