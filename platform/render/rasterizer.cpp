#include "platform/render/rasterizer.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "platform/render/handle.hpp"

namespace pm {
namespace {

using CairoSurface = Handle<cairo_surface_t, cairo_surface_destroy>;
using CairoContext = Handle<cairo_t, cairo_destroy>;
using FontOptions = Handle<cairo_font_options_t, cairo_font_options_destroy>;
using Layout = Handle<PangoLayout, g_object_unref>;
using FontDescription = Handle<PangoFontDescription, pango_font_description_free>;
using AttrList = Handle<PangoAttrList, pango_attr_list_unref>;
using GText = Handle<char, g_free>;
using SvgDocument = Handle<RsvgHandle, g_object_unref>;
using Error = Handle<GError, g_error_free>;

// Pango gives each thread a font map of its own, but the FreeType faces under Cairo's fonts are shared
// by all threads, and loading glyphs into one face from two threads at once (Pango's texts, or librsvg's)
// has been seen to crash. Everything drawn through these libraries goes through this one lock.
std::mutex& drawing_lock() {
    static std::mutex lock;
    return lock;
}

struct Canvas {
    CairoSurface surface;
    CairoContext cairo;
};

Canvas make_canvas(int width, int height) {
    CairoSurface surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)};
    CairoContext cairo{cairo_create(surface.get())};
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " picture: " + cairo_status_to_string(cairo_status(cairo.get())));
    return {std::move(surface), std::move(cairo)};
}

[[noreturn]] void fail_art(const std::filesystem::path& file, GError* raw_error) {
    const Error error{raw_error};
    std::string message = "cannot draw art file " + file.string();
    if (error) message += std::string(": ") + error->message;
    throw std::runtime_error(message);
}

void draw_art(cairo_t* cairo, const std::filesystem::path& file, int width, int height) {
    GError* error = nullptr;
    const SvgDocument document{rsvg_handle_new_from_file(file.c_str(), &error)};
    if (!document) fail_art(file, error);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(document.get(), cairo, &viewport, &error)) fail_art(file, error);
}

template <class T>
struct Named {
    std::string_view name;
    T value;
};

template <class T, std::size_t N>
T look_up(const std::array<Named<T>, N>& table, std::string_view name, std::string_view what,
          const data::TextStyle& style) {
    const auto found = std::ranges::find(table, name, &Named<T>::name);
    if (found == table.end())
        throw std::runtime_error("text style " + style.name + ": unknown " + std::string(what) + " '" +
                                 std::string(name) + "'");
    return found->value;
}

PangoAlignment alignment(const data::TextStyle& style) {
    static constexpr std::array<Named<PangoAlignment>, 3> table{
        {{"left", PANGO_ALIGN_LEFT}, {"center", PANGO_ALIGN_CENTER}, {"right", PANGO_ALIGN_RIGHT}}};
    return look_up(table, style.align, "align", style);
}

// How far down the free space of the box the text sits: 0 at the top, 1 at the bottom.
double vertical_share(const data::TextStyle& style) {
    static constexpr std::array<Named<double>, 3> table{{{"top", 0.0}, {"middle", 0.5}, {"bottom", 1.0}}};
    return look_up(table, style.valign, "valign", style);
}

struct ResolvedText {
    const data::TextStyle& style;
    const std::string& markup;
};

ResolvedText resolve(const data::GameData& game, const data::TextPart& part) {
    const auto style = game.styles.find(part.style);
    if (style == game.styles.end()) throw std::runtime_error("unknown text style " + part.style);
    if (part.language < 0 || static_cast<std::size_t>(part.language) >= game.catalogs.size())
        throw std::runtime_error("no catalog for language " + std::to_string(part.language));
    const auto& catalog = game.catalogs[static_cast<std::size_t>(part.language)];
    const auto message = catalog.find(part.message);
    if (message == catalog.end())
        throw std::runtime_error("message " + part.message + " is missing from catalog " +
                                 std::to_string(part.language));
    return {style->second, message->second};
}

struct ParsedMarkup {
    AttrList attributes;
    GText text;
};

ParsedMarkup parse_markup(const std::string& markup, const data::TextPart& part) {
    PangoAttrList* raw_attributes = nullptr;
    char* raw_text = nullptr;
    GError* raw_error = nullptr;
    const bool parsed = pango_parse_markup(markup.c_str(), -1, 0, &raw_attributes, &raw_text, nullptr, &raw_error);
    ParsedMarkup result{AttrList{raw_attributes}, GText{raw_text}};
    const Error error{raw_error};
    if (!parsed)
        throw std::runtime_error("message " + part.message + " (language " + std::to_string(part.language) +
                                 "): bad markup: " + error->message);
    return result;
}

// Smooth, unhinted glyph placement, so a text lays out the same at any position and at any scale.
void set_font_options(cairo_t* cairo) {
    const FontOptions options{cairo_font_options_create()};
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cairo, options.get());
}

// An empty layout in the style, wrapping words to the width of the box.
Layout styled_layout(cairo_t* cairo, const data::TextStyle& style, const data::TextPart& part) {
    Layout layout{pango_cairo_create_layout(cairo)};
    const FontDescription font{pango_font_description_from_string(style.font.c_str())};
    pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_width(layout.get(), static_cast<int>(std::lround(part.box.width * PANGO_SCALE)));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), alignment(style));
    pango_layout_set_line_spacing(layout.get(), static_cast<float>(style.line_spacing));
    return layout;
}

PangoRectangle logical_extents(PangoLayout* layout) {
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    return logical;
}

constexpr std::string_view bullet = "\xe2\x80\xa2 ";  // "• " opens a bulleted paragraph

// The attributes that cover text[start, end), moved to count from start.
AttrList attributes_between(PangoAttrList* attributes, unsigned start, unsigned end) {
    AttrList slice{pango_attr_list_new()};
    GSList* all = pango_attr_list_get_attributes(attributes);
    for (GSList* item = all; item != nullptr; item = item->next) {
        auto* attribute = static_cast<PangoAttribute*>(item->data);
        if (attribute->start_index >= end || attribute->end_index <= start) {
            pango_attribute_destroy(attribute);
            continue;
        }
        attribute->start_index = std::max(attribute->start_index, start) - start;
        attribute->end_index = std::min(attribute->end_index, end) - start;
        pango_attr_list_insert(slice.get(), attribute);
    }
    g_slist_free(all);
    return slice;
}

// A text laid out for its box. A text with a bulleted paragraph is laid out one paragraph at a time,
// stacked with the baselines as far apart as in one layout, so that a bulleted paragraph's wrapped lines
// hang under its text rather than under the bullet; any other text is one layout.
struct TextLayout {
    std::vector<Layout> paragraphs;
    std::vector<int> tops;  // of each paragraph below the first, in Pango units

    PangoRectangle logical() const {
        PangoRectangle whole = logical_extents(paragraphs.front().get());
        for (std::size_t p = 1; p < paragraphs.size(); ++p) {
            const PangoRectangle next = logical_extents(paragraphs[p].get());
            const int right = std::max(whole.x + whole.width, next.x + next.width);
            whole.x = std::min(whole.x, next.x);
            whole.width = right - whole.x;
            whole.height = tops[p] + next.y + next.height - whole.y;
        }
        return whole;
    }

    void show(cairo_t* cairo, double x, double y) const {
        for (std::size_t p = 0; p < paragraphs.size(); ++p) {
            cairo_move_to(cairo, x, y + static_cast<double>(tops[p]) / PANGO_SCALE);
            pango_cairo_show_layout(cairo, paragraphs[p].get());
        }
    }
};

Layout layout_of(cairo_t* cairo, const data::TextStyle& style, const data::TextPart& part, std::string_view text) {
    Layout layout = styled_layout(cairo, style, part);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

int last_baseline(PangoLayout* layout) {
    PangoLayoutIter* iterator = pango_layout_get_iter(layout);
    while (pango_layout_iter_next_line(iterator)) {
    }
    const int baseline = pango_layout_iter_get_baseline(iterator);
    pango_layout_iter_free(iterator);
    return baseline;
}

// How far a bulleted paragraph's wrapped lines are indented: the width of the bullet and its space.
int bullet_width(cairo_t* cairo, const data::TextStyle& style, const data::TextPart& part) {
    return logical_extents(layout_of(cairo, style, part, bullet).get()).width;
}

// The distance between the baselines of two lines of the style.
int baseline_step(cairo_t* cairo, const data::TextStyle& style, const data::TextPart& part) {
    const Layout two_lines = layout_of(cairo, style, part, "A\nA");
    return last_baseline(two_lines.get()) - pango_layout_get_baseline(two_lines.get());
}

// The paragraphs of the parsed text, each its own layout, the bulleted ones hanging their wrapped lines.
TextLayout paragraph_by_paragraph(cairo_t* cairo, const ResolvedText& text, const data::TextPart& part,
                                  const ParsedMarkup& parsed) {
    const std::string_view plain = parsed.text.get();
    const int hanging = bullet_width(cairo, text.style, part);
    const int step = baseline_step(cairo, text.style, part);
    TextLayout layout;
    for (std::size_t start = 0; start <= plain.size();) {
        const std::size_t end = std::min(plain.find('\n', start), plain.size());
        const std::string_view paragraph = plain.substr(start, end - start);
        Layout next = layout_of(cairo, text.style, part, paragraph);
        const AttrList attributes = attributes_between(parsed.attributes.get(), static_cast<unsigned>(start),
                                                       static_cast<unsigned>(end));
        pango_layout_set_attributes(next.get(), attributes.get());
        if (paragraph.starts_with(bullet)) pango_layout_set_indent(next.get(), -hanging);
        layout.tops.push_back(layout.paragraphs.empty()
                                  ? 0
                                  : layout.tops.back() + last_baseline(layout.paragraphs.back().get()) + step -
                                        pango_layout_get_baseline(next.get()));
        layout.paragraphs.push_back(std::move(next));
        start = end + 1;
    }
    return layout;
}

TextLayout make_layout(cairo_t* cairo, const ResolvedText& text, const data::TextPart& part) {
    set_font_options(cairo);
    const ParsedMarkup parsed = parse_markup(text.markup, part);
    const std::string_view plain = parsed.text.get();
    if (plain.starts_with(bullet) || plain.find("\n" + std::string(bullet)) != std::string_view::npos)
        return paragraph_by_paragraph(cairo, text, part, parsed);
    TextLayout layout;
    layout.paragraphs.push_back(layout_of(cairo, text.style, part, plain));
    pango_layout_set_attributes(layout.paragraphs.back().get(), parsed.attributes.get());
    layout.tops.push_back(0);
    return layout;
}

// Whether a wrapped line starts where no line break may fall: Pango broke a word too wide for the box.
bool breaks_a_word(PangoLayout* layout) {
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
    const char* text = pango_layout_get_text(layout);
    for (GSList* line = pango_layout_get_lines_readonly(layout); line != nullptr; line = line->next) {
        const int start = static_cast<const PangoLayoutLine*>(line->data)->start_index;
        const auto offset = static_cast<int>(g_utf8_pointer_to_offset(text, text + start));
        if (offset > 0 && offset < count && !attrs[offset].is_line_break && !attrs[offset].is_mandatory_break)
            return true;
    }
    return false;
}

void set_colour(cairo_t* cairo, std::uint32_t rgba) {
    const auto channel = [rgba](int shift) { return ((rgba >> shift) & 0xffu) / 255.0; };
    cairo_set_source_rgba(cairo, channel(24), channel(16), channel(8), channel(0));
}

void draw_text(cairo_t* cairo, const data::GameData& game, const data::TextPart& part) {
    const ResolvedText text = resolve(game, part);
    const TextLayout layout = make_layout(cairo, text, part);
    const PangoRectangle logical = layout.logical();
    const double text_height = static_cast<double>(logical.height) / PANGO_SCALE;
    const double top = part.box.y + (part.box.height - text_height) * vertical_share(text.style) -
                       static_cast<double>(logical.y) / PANGO_SCALE;
    set_colour(cairo, text.style.colour);
    layout.show(cairo, part.box.x, top);
}

std::uint8_t unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
    if (alpha == 0) return 0;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

// Cairo keeps premultiplied ARGB in native-endian 32-bit words, rows `stride` bytes apart.
std::vector<std::uint8_t> straight_rgba(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    auto out = rgba.begin();
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
            const std::uint32_t alpha = pixel >> 24;
            if (alpha == 255) {  // most pixels of a picture: nothing to divide
                *out++ = static_cast<std::uint8_t>(pixel >> 16);
                *out++ = static_cast<std::uint8_t>(pixel >> 8);
                *out++ = static_cast<std::uint8_t>(pixel);
                *out++ = 255;
                continue;
            }
            *out++ = unpremultiply((pixel >> 16) & 0xffu, alpha);
            *out++ = unpremultiply((pixel >> 8) & 0xffu, alpha);
            *out++ = unpremultiply(pixel & 0xffu, alpha);
            *out++ = static_cast<std::uint8_t>(alpha);
        }
    }
    return rgba;
}

std::uint8_t* pixel_at(Image& image, int x, int y) {
    return image.rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                static_cast<std::size_t>(x)) * 4;
}

// Gives the fully transparent pixel (x, y) the alpha-weighted colour of the pixels around it, if any has ink.
void take_neighbours_colour(Image& image, int x, int y) {
    const int top = std::max(y - 1, 0), bottom = std::min(y + 1, image.height - 1);
    const int left = std::max(x - 1, 0), right = std::min(x + 1, image.width - 1);
    // Most transparent pixels lie far from any ink: their neighbours' alphas alone say so.
    std::uint32_t weight = 0;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) weight += pixel_at(image, column, row)[3];
    if (weight == 0) return;
    std::array<std::uint32_t, 3> sum{};
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const std::uint8_t* neighbour = pixel_at(image, column, row);
            for (std::size_t channel = 0; channel < sum.size(); ++channel)
                sum[channel] += std::uint32_t{neighbour[channel]} * neighbour[3];
        }
    }
    std::uint8_t* target = pixel_at(image, x, y);
    for (std::size_t channel = 0; channel < sum.size(); ++channel)
        target[channel] = static_cast<std::uint8_t>((sum[channel] + weight / 2) / weight);
}

// Bleeds the colour of the ink one pixel out into the transparent surroundings, alpha staying 0: a linear
// filter samples at most the ring of pixels around the ink. Only pixels of alpha 0 are written, and those
// weigh nothing as neighbours, so the image can be changed in place.
void bleed_colour(Image& image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pixel_at(image, x, y)[3] == 0) take_neighbours_colour(image, x, y);
}

}  // namespace

int scaled_length(int length, double scale) {
    // The tolerance keeps a product that floating point puts a hair above a whole number on that number.
    return static_cast<int>(std::min(std::ceil(length * scale - 1e-9), static_cast<double>(INT_MAX)));
}

Rasterizer::Rasterizer(const data::GameData& game) : game_(game) {}

bool Rasterizer::draws_without_fonts(int sprite, int frame) const {
    const data::Frame& content =
        game_.sprites.at(static_cast<std::size_t>(sprite)).frames.at(static_cast<std::size_t>(frame));
    return content.texts.empty() && (content.art.empty() || !art_has_text(game_.art_path(content.art)));
}

// Whether librsvg would load glyphs for the file: it holds a text element. Read once per file.
bool Rasterizer::art_has_text(const std::filesystem::path& file) const {
    const std::scoped_lock lock(text_art_lock_);
    if (const auto known = text_art_.find(file.string()); known != text_art_.end()) return known->second;
    std::ifstream in(file, std::ios::binary);
    const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return text_art_[file.string()] = svg.find("<text") != std::string::npos;
}

Image Rasterizer::rasterize_art(const std::string& art, int width, int height) const {
    const Canvas canvas = make_canvas(width, height);
    draw_art(canvas.cairo.get(), game_.art_path(art), width, height);
    return {width, height, straight_rgba(canvas.surface.get())};
}

Image Rasterizer::rasterize(int sprite, int frame, double scale) const {
    const data::Sprite& picture = game_.sprites.at(static_cast<std::size_t>(sprite));
    return rasterize(sprite, frame, scale, {0, 0, picture.width, picture.height});
}

Image Rasterizer::rasterize(int sprite, int frame, double scale, const PictureRegion& region) const {
    if (!(scale > 0) || !std::isfinite(scale))
        throw std::invalid_argument("cannot draw a picture at scale " + std::to_string(scale));
    const data::Sprite& picture = game_.sprites.at(static_cast<std::size_t>(sprite));
    const data::Frame& content = picture.frames.at(static_cast<std::size_t>(frame));
    Image image{scaled_length(region.width, scale), scaled_length(region.height, scale), {}};
    const Canvas canvas = make_canvas(image.width, image.height);
    // Design pixels of the whole frame from here on. The layouts see the scale too, but with unhinted
    // metrics they break lines and place glyphs exactly as at the design size.
    cairo_translate(canvas.cairo.get(), -region.x * scale, -region.y * scale);
    cairo_scale(canvas.cairo.get(), scale, scale);
    if (!content.art.empty()) {
        // Art without glyphs draws on any thread at once; art with text waits for the lock like texts.
        std::unique_lock lock(drawing_lock(), std::defer_lock);
        const std::filesystem::path file = game_.art_path(content.art);
        if (art_has_text(file)) lock.lock();
        draw_art(canvas.cairo.get(), file, picture.width, picture.height);
    }
    if (!content.texts.empty()) {
        const std::scoped_lock lock(drawing_lock());
        for (const data::TextPart& part : content.texts) draw_text(canvas.cairo.get(), game_, part);
    }
    image.rgba = straight_rgba(canvas.surface.get());
    bleed_colour(image);
    return image;
}

void Rasterizer::load_fonts() const {
    static const std::string sample = "Aa Bb Cc Dd Ee Ff Gg Hh Ii Jj Kk Ll Mm Nn Oo Pp Qq Rr Ss Tt Uu Vv Ww Xx Yy Zz "
                                      "0123456789 ’«»:;!?,.-() àâçéèêëîïôùûœ";
    for (const auto& [name, style] : game_.styles) {
        const std::scoped_lock lock(drawing_lock());
        const Canvas canvas = make_canvas(64, 64);
        const data::TextPart part{"", 0, name, {0, 0, 4096, 64}};
        make_layout(canvas.cairo.get(), {style, sample}, part).show(canvas.cairo.get(), 0, 0);
    }
}

TextReport Rasterizer::check_text(const data::TextPart& part) const {
    const std::scoped_lock lock(drawing_lock());
    const Canvas canvas = make_canvas(1, 1);
    const TextLayout layout = make_layout(canvas.cairo.get(), resolve(game_, part), part);
    const PangoRectangle logical = layout.logical();
    const double right = static_cast<double>(logical.x + logical.width) / PANGO_SCALE;
    const double bottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
    TextReport report{0, logical.x < 0 || logical.y < 0 || right > part.box.width || bottom > part.box.height, false};
    for (const Layout& paragraph : layout.paragraphs) {
        report.unknown_glyphs += pango_layout_get_unknown_glyphs_count(paragraph.get());
        report.breaks_word = report.breaks_word || breaks_a_word(paragraph.get());
    }
    return report;
}

}  // namespace pm
