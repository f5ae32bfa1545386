#include "platform/data/frame_shorthands.hpp"

#include <utility>

namespace pm::data::detail {

// An art name is a relative path inside art/ naming a well-formed SVG file with a size. Each file is
// read once, however many frames use it.
void check_art(const Fields& fields, std::string_view key, const std::string& art, const GameData& data,
               ArtFiles& files) {
    if (!inside_folder(art)) fields.fail(key, "art " + in_quotes(art) + " must be a relative path inside art/");
    if (!is_file(data.art_path(art))) fields.fail(key, "art file " + in_quotes("art/" + art) + " not found");
    if (files.faults.contains(art)) return;
    if (const auto error = art_bound_error(data, art, files.totals)) {
        fields.fail(key, "art file " + in_quotes("art/" + art) + " " + *error);
    }
    files.faults.try_emplace(art);
    files.in_order.push_back({art, fields.pos(key), fields.context()});
}

namespace {

// Reads one sprite's frames; the first fault stops it.
class FrameReader {
public:
    FrameReader(const GameData& data, ArtFiles& art) : data_(data), art_(art) {}

    std::vector<Frame> read(const Fields& sprite, const Box& whole) const {
        static constexpr std::array<std::pair<std::string_view, Description>, 5> readers{{
            {"frames", &FrameReader::explicit_frames},
            {"language_image", &FrameReader::language_image_frames},
            {"language_button", &FrameReader::language_button_frames},
            {"two_frame", &FrameReader::two_frames},
            {"language_pages", &FrameReader::language_page_frames},
        }};
        const std::pair<std::string_view, Description>* chosen = nullptr;
        for (const auto& reader : readers) {
            if (!sprite.has(reader.first)) continue;
            if (chosen != nullptr) {
                sprite.fail(reader.first,
                            in_quotes(chosen->first) + " and " + in_quotes(reader.first) + " exclude each other");
            }
            chosen = &reader;
        }
        if (chosen == nullptr)
            sprite.fail_here("needs one of 'frames', 'language_image', 'language_button', 'two_frame', 'language_pages'");
        std::vector<Frame> frames = (this->*chosen->second)(sprite, whole);
        sprite.require(!frames.empty(), chosen->first, "holds no frame");
        return frames;
    }

private:
    using Description = std::vector<Frame> (FrameReader::*)(const Fields&, const Box&) const;

    std::vector<Frame> explicit_frames(const Fields& sprite, const Box& whole) const {
        std::vector<Frame> frames;
        for (const YAML::Node& item : sprite.list("frames")) {
            const Fields fields(sprite.doc(), item, sprite.context_prefix() + "frame " + std::to_string(frames.size()),
                                {"art", "texts"});
            Frame frame{optional_art(fields, "art"), {}, fields.pos()};
            if (fields.has("texts")) {
                for (const YAML::Node& text : fields.list("texts")) {
                    const Fields text_fields(fields.doc(), text,
                                             fields.context_prefix() + "text " + std::to_string(frame.texts.size()),
                                             {"text", "lang", "style", "box"});
                    frame.texts.push_back(explicit_text(text_fields, whole));
                }
            }
            frames.push_back(std::move(frame));
        }
        return frames;
    }

    TextPart explicit_text(const Fields& fields, const Box& whole) const {
        const int language = fields.get<int>("lang");
        fields.require(language >= 0 && language < language_count, "lang", "must be 0 (English) or 1 (French)");
        return {message(fields, "text"), language, style(fields, "style"), box(fields, whole)};
    }

    // Frame L holds the art (or arts[L]) and the text in language L.
    std::vector<Frame> language_image_frames(const Fields& sprite, const Box& whole) const {
        const Fields fields = sprite.map("language_image", {"art", "arts", "text", "style", "box"});
        if (fields.has("art") && fields.has("arts")) fields.fail("arts", "'art' and 'arts' exclude each other");
        std::array<std::string, language_count> arts;
        if (fields.has("arts")) {
            arts = fields.get<std::array<std::string, language_count>>("arts");
            for (const std::string& art : arts) check_art(fields, "arts", art);
        } else {
            arts.fill(optional_art(fields, "art"));
        }
        std::vector<Frame> frames;
        for (int language = 0; language < language_count; ++language) {
            frames.push_back({arts[language], label(fields, "style", language, whole), fields.pos()});
        }
        return frames;
    }

    // Frames 2L (at rest) and 2L + 1 (highlighted) hold the text in language L.
    std::vector<Frame> language_button_frames(const Fields& sprite, const Box& whole) const {
        const Fields fields =
            sprite.map("language_button", {"art", "art_highlighted", "text", "style", "style_highlighted", "box"});
        const std::string rest_art = optional_art(fields, "art");
        const std::string highlighted_art = optional_art(fields, "art_highlighted");
        const std::string_view highlighted_style = fields.has("style_highlighted") ? "style_highlighted" : "style";
        std::vector<Frame> frames;
        for (int language = 0; language < language_count; ++language) {
            frames.push_back({rest_art, label(fields, "style", language, whole), fields.pos()});
            frames.push_back({highlighted_art, label(fields, highlighted_style, language, whole), fields.pos()});
        }
        return frames;
    }

    // A block of frames per language: frame L x pages + p is page p in language L. Each page may set its
    // own art (or one per language), text, style and box, and add further texts; the block's art, style
    // and box are the defaults.
    std::vector<Frame> language_page_frames(const Fields& sprite, const Box& whole) const {
        const Fields block = sprite.map("language_pages", {"art", "style", "box", "pages"});
        const std::string block_art = optional_art(block, "art");
        const Box block_box = box(block, whole);
        std::vector<Fields> pages;
        for (const YAML::Node& item : block.list("pages")) {
            pages.emplace_back(block.doc(), item, block.context_prefix() + "page " + std::to_string(pages.size()),
                               Keys{"art", "arts", "text", "style", "box", "texts"});
        }
        block.require(!pages.empty(), "pages", "holds no page");
        std::vector<Frame> frames;
        for (int language = 0; language < language_count; ++language) {
            for (const Fields& page : pages) frames.push_back(page_frame(page, block, block_art, block_box, language));
        }
        return frames;
    }

    Frame page_frame(const Fields& page, const Fields& block, const std::string& block_art, const Box& block_box,
                     int language) const {
        if (page.has("art") && page.has("arts")) page.fail("arts", "'art' and 'arts' exclude each other");
        Frame frame{block_art, {}, page.pos()};
        if (page.has("art")) frame.art = art(page, "art");
        if (page.has("arts")) {
            const auto arts = page.get<std::array<std::string, language_count>>("arts");
            for (const std::string& name : arts) check_art(page, "arts", name);
            frame.art = arts[language];
        }
        if (page.has("text")) frame.texts.push_back(page_text(page, block, block_box, language));
        if (page.has("texts")) {
            for (const YAML::Node& item : page.list("texts")) {
                const Fields text(page.doc(), item, page.context_prefix() + "text " + std::to_string(frame.texts.size()),
                                  {"text", "style", "box"});
                frame.texts.push_back(page_text(text, block, block_box, language));
            }
        }
        if (frame.art.empty() && frame.texts.empty()) page.fail_here("has neither art nor text");
        return frame;
    }

    // A text of a page in one language; style and box fall back to the block's.
    TextPart page_text(const Fields& text, const Fields& block, const Box& block_box, int language) const {
        const Fields& styled = text.has("style") ? text : block;
        if (!styled.has("style")) text.fail_here("needs a 'style' (here or on the block)");
        const Box text_box = text.has("box") ? box(text, block_box) : block_box;
        return {message(text, "text"), language, style(styled, "style"), text_box};
    }

    std::vector<Frame> two_frames(const Fields& sprite, const Box&) const {
        const Fields fields = sprite.map("two_frame", {"art", "art_highlighted"});
        return {Frame{art(fields, "art"), {}, fields.pos()}, Frame{art(fields, "art_highlighted"), {}, fields.pos()}};
    }

    // The optional `text` of a shorthand, in one language.
    std::vector<TextPart> label(const Fields& fields, std::string_view style_key, int language,
                                const Box& whole) const {
        if (!fields.has("text")) {
            if (fields.has(style_key)) style(fields, style_key);
            return {};
        }
        return {TextPart{message(fields, "text"), language, style(fields, style_key), box(fields, whole)}};
    }

    std::string message(const Fields& fields, std::string_view key) const {
        std::string id = fields.get<std::string>(key);
        for (int language = 0; language < language_count; ++language) {
            if (!data_.catalogs[language].contains(id)) {
                fields.fail(key,
                            "message " + in_quotes(id) + " is missing from " + std::string(catalog_files[language]));
            }
        }
        return id;
    }

    std::string style(const Fields& fields, std::string_view key) const {
        std::string name = fields.get<std::string>(key);
        if (!data_.styles.contains(name)) fields.fail(key, "unknown style " + in_quotes(name));
        return name;
    }

    static Box box(const Fields& fields, const Box& whole) {
        if (!fields.has("box")) return whole;
        const auto [x, y, width, height] = fields.get<std::array<double, 4>>("box");
        fields.require(width > 0 && height > 0, "box", "must have a width and a height greater than 0");
        require_position(fields, "box", {x, y, width, height});
        return {x, y, width, height};
    }

    void check_art(const Fields& fields, std::string_view key, const std::string& art) const {
        detail::check_art(fields, key, art, data_, art_);
    }

    std::string art(const Fields& fields, std::string_view key) const {
        std::string name = fields.get<std::string>(key);
        check_art(fields, key, name);
        return name;
    }

    std::string optional_art(const Fields& fields, std::string_view key) const {
        return fields.has(key) ? art(fields, key) : std::string();
    }

    const GameData& data_;
    ArtFiles& art_;
};

}  // namespace

std::vector<Frame> read_frames(const Fields& sprite, const Box& whole, const GameData& data, ArtFiles& art) {
    return FrameReader(data, art).read(sprite, whole);
}

}  // namespace pm::data::detail
