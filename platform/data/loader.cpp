#include "platform/data/loader.hpp"

#include <glib.h>
#include <pango/pango.h>
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/data/svg_check.hpp"

namespace pm::data {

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

LoadError::LoadError(std::string file, int line, std::string message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
      file_(std::move(file)),
      line_(line),
      message_(std::move(message)) {}

namespace {

namespace fs = std::filesystem;

constexpr int language_count = 2;
constexpr std::array<std::string_view, language_count> catalog_files{"lang/en.yaml", "lang/fr.yaml"};
constexpr int lowest_instance_id = 100000;

// Upper bounds that fit a teaching application on a small machine: a picture of the largest size, at
// the largest scale it is rasterised at, must stay within a few hundred megabytes.
constexpr int max_picture_side = 4096;            // sprites, the design size, rooms and views
constexpr double max_position = 16384;            // instance positions, origins, text boxes
constexpr double max_scale = 16;                  // an instance's scale, either sign
constexpr double max_style_size = 400;            // text size in pixels
constexpr double max_line_spacing = 8;
constexpr double min_room_speed = 1;              // steps per second: slower would look stopped
constexpr double max_room_speed = 240;
constexpr std::size_t max_frames = 1000;          // frames of one sprite
constexpr std::uintmax_t max_file_bytes = 4u << 20;  // one YAML file
// What parsing may cost, so that no data folder takes more than a few hundred megabytes or a few
// seconds before its first fault is named. An item (a map, a list or a value) costs yaml-cpp about
// 500 bytes; the real data holds about 30 000 items in all, at most 5 100 in one file, 430 KB of
// YAML, and 470 SVG files of at most 22 KB and 220 elements each, 1.7 MB and 25 500 elements in all.
// librsvg reads about a million elements in 3 s on 4 threads.
constexpr std::size_t max_file_items = 100000;
constexpr std::size_t max_total_items = 300000;
constexpr std::uintmax_t max_total_bytes = 16u << 20;  // every YAML file together
constexpr std::uintmax_t max_svg_bytes = 1u << 20;     // one art file
constexpr std::size_t max_svg_elements = 20000;       // its elements, counted by their '<'
constexpr std::uintmax_t max_total_svg_bytes = 16u << 20;
constexpr std::size_t max_total_svg_elements = 250000;
constexpr const char* host_variable = "PELLOMAR_DOCUMENTS_HOST";
constexpr std::string_view host_rule = "letters, digits, dots and hyphens, with an optional :port 1..65535";

// A value quoted for a message, so that the message stays one short, readable line.
std::string in_quotes(std::string_view text) { return quoted(text); }

// The 1-based line of a node; nodes without a position (an empty document) give 0.
int line_of(const YAML::Node& node) { return node.Mark().line + 1; }

std::string with_context(std::string_view context, const std::string& message) {
    return context.empty() ? message : std::string(context) + ": " + message;
}

// One YAML file of the data folder; its faults carry its name and a line.
class Document {
public:
    Document(std::string file, YAML::Node root) : file_(std::move(file)), root_(std::move(root)) {}

    const std::string& file() const { return file_; }
    const YAML::Node& root() const { return root_; }
    SourcePos pos(const YAML::Node& at) const { return {file_, line_of(at)}; }
    [[noreturn]] void fail(const YAML::Node& at, const std::string& message) const {
        throw LoadError(file_, line_of(at), message);
    }

private:
    std::string file_;
    YAML::Node root_;
};

// Turns what yaml-cpp throws while a document is read into a fault of that document.
template <class Action>
void guarded(const Document& doc, Action&& action) {
    try {
        action();
    } catch (const YAML::Exception& error) {
        throw LoadError(doc.file(), error.mark.line + 1, error.msg);
    }
}

// Counts the items of a YAML text's first document (each map, list and value, and for an alias the
// items it repeats) and notes where each document starts; the item that passes the limit stops it.
class ItemCounter final : public YAML::EventHandler {
public:
    ItemCounter(std::string file, std::size_t limit, std::string too_many)
        : file_(std::move(file)), limit_(limit), too_many_(std::move(too_many)) {}

    std::vector<YAML::Mark> marks;
    std::size_t items = 0;

    void OnDocumentStart(const YAML::Mark& mark) override { marks.push_back(mark); }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override { add(mark, 1, anchor); }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        const auto size = sizes_.find(anchor);
        add(mark, size == sizes_.end() ? 1 : size->second, 0);
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string&) override {
        add(mark, 1, anchor);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(mark, anchor);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(mark, anchor);
    }
    void OnMapEnd() override { close(); }

private:
    void add(const YAML::Mark& mark, std::size_t count, YAML::anchor_t anchor) {
        if (marks.size() > 1) return;  // only the first document is kept
        items += count;
        if (anchor != YAML::NullAnchor) sizes_[anchor] = count;
        if (items > limit_) throw LoadError(file_, mark.line + 1, too_many_);
    }
    void open(const YAML::Mark& mark, YAML::anchor_t anchor) {
        open_.emplace_back(anchor, items);
        add(mark, 1, YAML::NullAnchor);
    }
    void close() {
        const auto [anchor, start] = open_.back();
        open_.pop_back();
        if (anchor != YAML::NullAnchor) sizes_[anchor] = items - start;
    }

    std::string file_;
    std::size_t limit_;
    std::string too_many_;
    std::vector<std::pair<YAML::anchor_t, std::size_t>> open_;  // open maps and lists: anchor, items before
    std::map<YAML::anchor_t, std::size_t> sizes_;
};

// The items of a text's first document, refused past `limit` with `too_many` at the item's line. yaml-cpp
// stops silently at text it cannot place after a document (and YAML::LoadAll loops forever on a stray
// ','), so the text is asked for a second document, never a third, to find such leftovers.
std::size_t count_items(const std::string& file, const std::string& text, std::size_t limit,
                        const std::string& too_many) {
    std::istringstream stream(text);
    YAML::Parser parser(stream);
    ItemCounter counter(file, limit, too_many);
    for (int document = 0; document < 2 && parser.HandleNextDocument(counter); ++document) {
    }
    if (counter.marks.size() > 1) {
        throw LoadError(file, counter.marks[1].line + 1, "unexpected content after the end of the YAML document");
    }
    return counter.items;
}

// Turns what yaml-cpp throws while a text is read into a fault of that file.
template <class Action>
auto yaml_guarded(const std::string& file, Action&& action) {
    try {
        return action();
    } catch (const YAML::DeepRecursion& error) {
        throw LoadError(file, error.mark.line + 1, "lists or maps are nested too deeply (" +
                                                       std::to_string(error.depth()) + " levels)");
    } catch (const YAML::Exception& error) {
        throw LoadError(file, error.mark.line + 1, error.msg);
    }
}

// How a field of type T is decoded, and how the expected type is named in messages.
template <class T>
struct Read;

template <>
struct Read<std::string> {
    static std::string describe() { return "a non-empty text"; }
    static std::string plural() { return "non-empty texts"; }
    static std::optional<std::string> decode(const YAML::Node& node) {
        if (!node.IsScalar() || node.Scalar().empty()) return std::nullopt;
        return node.Scalar();
    }
};

template <>
struct Read<double> {
    static std::string describe() { return "a number"; }
    static std::string plural() { return "numbers"; }
    static std::optional<double> decode(const YAML::Node& node) {
        double value = 0;
        if (!YAML::convert<double>::decode(node, value) || !std::isfinite(value)) return std::nullopt;
        return value;
    }
};

// Whole numbers are read as numbers, so that "010" is ten and not yaml-cpp's octal eight.
template <>
struct Read<int> {
    static std::string describe() { return "a whole number"; }
    static std::string plural() { return "whole numbers"; }
    static std::optional<int> decode(const YAML::Node& node) {
        const auto value = Read<double>::decode(node);
        if (!value || std::floor(*value) != *value || *value < std::numeric_limits<int>::min() ||
            *value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(*value);
    }
};

template <>
struct Read<bool> {
    static std::string describe() { return "true or false"; }
    static std::optional<bool> decode(const YAML::Node& node) {
        bool value = false;
        if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value)) return std::nullopt;
        return value;
    }
};

template <class Item, std::size_t count>
struct Read<std::array<Item, count>> {
    static std::string describe() { return "a list of " + std::to_string(count) + " " + Read<Item>::plural(); }
    static std::optional<std::array<Item, count>> decode(const YAML::Node& node) {
        if (!node.IsSequence() || node.size() != count) return std::nullopt;
        std::array<Item, count> items;
        for (std::size_t i = 0; i < count; ++i) {
            const auto item = Read<Item>::decode(node[i]);
            if (!item) return std::nullopt;
            items[i] = *item;
        }
        return items;
    }
};

// One key and value of a map whose keys are names.
struct Entry {
    std::string name;
    YAML::Node key;
    YAML::Node value;
};

// The entries of a map in file order; every key a non-empty text, none twice.
std::vector<Entry> named_entries(const Document& doc, const YAML::Node& map, std::string_view context,
                                 std::string_view noun) {
    std::vector<Entry> entries;
    std::map<std::string, int, std::less<>> first_lines;
    for (const auto& pair : map) {
        const auto name = Read<std::string>::decode(pair.first);
        if (!name) doc.fail(pair.first, with_context(context, std::string(noun) + " names must be non-empty texts"));
        const auto [first, fresh] = first_lines.try_emplace(*name, line_of(pair.first));
        if (!fresh) {
            doc.fail(pair.first, with_context(context, "duplicate " + std::string(noun) + " " + in_quotes(*name) +
                                                           " (first at line " + std::to_string(first->second) + ")"));
        }
        entries.push_back({*name, pair.first, pair.second});
    }
    return entries;
}

using Keys = std::initializer_list<std::string_view>;

// A map with a fixed set of keys, read field by field. Messages start with the map's context
// ("sprite 's1'") and point at the line of the key concerned; a missing key points at the map.
class Fields {
public:
    Fields(const Document& doc, const YAML::Node& map, std::string context, Keys allowed)
        : doc_(&doc), map_(map), context_(std::move(context)) {
        if (!map.IsMap()) doc.fail(map, (context_.empty() ? "the file" : context_) + " must be a map");
        for (Entry& entry : named_entries(doc, map, context_, "key")) {
            if (std::ranges::find(allowed, entry.name) == allowed.end()) {
                fail_at(entry.key, "unknown key " + in_quotes(entry.name));
            }
            std::string name = entry.name;
            entries_.emplace(std::move(name), std::move(entry));
        }
    }

    const Document& doc() const { return *doc_; }
    const std::string& context() const { return context_; }
    SourcePos pos() const { return doc_->pos(map_); }
    SourcePos pos(std::string_view key) const { return doc_->pos(entry(key).key); }
    bool has(std::string_view key) const { return entries_.contains(key); }
    const YAML::Node& value(std::string_view key) const { return entry(key).value; }

    template <class T>
    T get(std::string_view key) const {
        if (auto decoded = Read<T>::decode(value(key))) return *decoded;
        fail(key, in_quotes(key) + " must be " + Read<T>::describe());
    }

    template <class T>
    T get(std::string_view key, T fallback) const {
        return has(key) ? get<T>(key) : fallback;
    }

    const YAML::Node& list(std::string_view key) const {
        require(value(key).IsSequence(), key, "must be a list");
        return value(key);
    }

    const YAML::Node& map_node(std::string_view key) const {
        require(value(key).IsMap(), key, "must be a map");
        return value(key);
    }

    Fields map(std::string_view key, Keys allowed) const {
        return Fields(*doc_, map_node(key), context_prefix() + std::string(key), allowed);
    }

    // The context for a nested item, e.g. "sprite 's1' frame 0".
    std::string context_prefix() const { return context_.empty() ? "" : context_ + " "; }

    void require(bool ok, std::string_view key, const std::string& problem) const {
        if (!ok) fail(key, in_quotes(key) + " " + problem);
    }

    [[noreturn]] void fail(std::string_view key, const std::string& message) const { fail_at(entry(key).key, message); }
    [[noreturn]] void fail_here(const std::string& message) const { fail_at(map_, message); }

private:
    const Entry& entry(std::string_view key) const {
        const auto found = entries_.find(key);
        if (found == entries_.end()) fail_here("missing " + in_quotes(key));
        return found->second;
    }

    [[noreturn]] void fail_at(const YAML::Node& at, const std::string& message) const {
        doc_->fail(at, with_context(context_, message));
    }

    const Document* doc_;
    YAML::Node map_;
    std::string context_;
    std::map<std::string, Entry, std::less<>> entries_;
};

// How a list item is named in messages: "object 'o1'" by its name key, or "object 3" by its position
// while the name cannot be read.
std::string item_context(std::string_view noun, const YAML::Node& item, const std::string& name_key,
                         std::size_t position) {
    if (item.IsMap()) {
        const YAML::Node name = item[name_key];
        if (name.IsDefined() && name.IsScalar() && !name.Scalar().empty()) {
            return std::string(noun) + " " + in_quotes(name.Scalar());
        }
    }
    return std::string(noun) + " " + std::to_string(position);
}

std::optional<std::uint32_t> parse_colour(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return std::nullopt;
    const std::string_view digits = text.substr(1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return digits.size() == 6 ? (value << 8) | 0xffu : value;
}

// Pango's complaint about a markup text, if any.
std::optional<std::string> markup_error(const std::string& text) {
    GError* raw_error = nullptr;
    if (pango_parse_markup(text.c_str(), -1, 0, nullptr, nullptr, nullptr, &raw_error)) return std::nullopt;
    const std::unique_ptr<GError, decltype(&g_error_free)> error(raw_error, &g_error_free);
    return error ? std::string(error->message) : std::string("unreadable markup");
}

// A variable definition: a number, or a text when quoted or not a number. Unquoted yes/no/true/false
// are refused, as they read like truth values but the runner has no such type.
Value variable_value(const Document& doc, const Entry& entry, std::string_view context) {
    const YAML::Node& node = entry.value;
    if (node.IsScalar()) {
        if (node.Tag() == "!" || node.Tag() == "tag:yaml.org,2002:str") return Value(node.Scalar());
        if (const auto number = Read<double>::decode(node)) return Value(*number);
        if (!Read<bool>::decode(node)) return Value(node.Scalar());
    }
    doc.fail(entry.key, with_context(context, "variable " + in_quotes(entry.name) +
                                                  " must be a number or a text (quote words such as yes or true)"));
}

// Runs task(0) .. task(count - 1) on a few threads: yaml-cpp goes about 4 times faster on 4 threads
// than on one, and no faster on more.
template <class Task>
void in_parallel(std::size_t count, Task&& task) {
    constexpr unsigned most_threads = 4;
    std::atomic<std::size_t> next{0};
    const std::size_t threads = std::min<std::size_t>(
        count, std::clamp(std::thread::hardware_concurrency(), 1u, most_threads));
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;) task(i);
        });
}

// What is wrong with an SVG file, found by a quick look at its text: the rasteriser parses it when it
// first draws it, so that the start does not grow with the pictures.
std::optional<std::string> svg_error(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::string("it cannot be read");
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return svg_text_fault(text);
}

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

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A relative path that stays inside the folder it is read from: no root, no '..' and no empty part.
bool inside_folder(std::string_view name) {
    const fs::path path(name);
    if (path.is_absolute() || path.has_root_name()) return false;
    return std::ranges::none_of(path, [](const fs::path& part) { return part == ".." || part.empty(); });
}

bool valid_room_name(std::string_view name) {
    return name.front() != '.' && name.find_first_of("/\\") == std::string_view::npos;
}

// Reads the whole game, filling `data_` as it goes; the first fault stops it.
class GameLoader {
public:
    explicit GameLoader(const fs::path& folder) { data_.folder = folder; }

    // The files are read and parsed on several threads ahead of their turn, and the pictures checked on
    // several threads at the end; faults are still reported in the order the files are read.
    GameData load() {
        preload({std::string(catalog_files[0]), std::string(catalog_files[1]), "game.yaml"});
        load_catalogs();
        const Document game = open("game.yaml");
        preload(files_named_by(game.root()));
        guarded(game, [&] { read_game(game); });
        check_pictures();
        return std::move(data_);
    }

private:
    using FrameReader = std::vector<Frame> (GameLoader::*)(const Fields&, const Box&) const;

    Document open(const std::string& file) {
        if (!preloaded_.contains(file)) preload({file});
        const auto found = preloaded_.find(file);
        Parsed parsed = std::move(found->second);
        preloaded_.erase(found);
        if (parsed.error) std::rethrow_exception(parsed.error);
        return std::move(*parsed.document);
    }

    struct Parsed {
        std::optional<Document> document;
        std::exception_ptr error;
        std::string text;  // until it is parsed
        std::size_t items = 0;
    };

    // Reads, counts and parses the files not yet read, charging each in turn to what the whole data may
    // cost: the file that passes a bound is refused, and those after it are left for open() to refuse.
    void preload(const std::vector<std::string>& files) {
        std::vector<std::string> taken;
        for (const std::string& file : files) {
            if (preloaded_.contains(file) || std::ranges::find(taken, file) != taken.end()) continue;
            taken.push_back(file);
            if (!charge_bytes(file)) break;
        }
        std::vector<Parsed> parsed(taken.size());
        in_parallel(taken.size(), [&](std::size_t i) {
            if (preloaded_.contains(taken[i])) return;  // refused by its size
            attempt(parsed[i], [&] { read_and_count(taken[i], parsed[i]); });
        });
        for (std::size_t i = 0; i < taken.size(); ++i) {
            if (preloaded_.contains(taken[i]) || parsed[i].error) continue;
            if (!charge_items(taken[i], parsed[i])) {
                taken.resize(i + 1);
                break;
            }
        }
        in_parallel(taken.size(), [&](std::size_t i) {
            if (preloaded_.contains(taken[i]) || parsed[i].error) return;
            attempt(parsed[i], [&] {
                const std::string text = std::exchange(parsed[i].text, {});
                parsed[i].document = yaml_guarded(taken[i], [&] { return Document(taken[i], YAML::Load(text)); });
            });
        });
        for (std::size_t i = 0; i < taken.size(); ++i) preloaded_.try_emplace(taken[i], std::move(parsed[i]));
    }

    template <class Action>
    static void attempt(Parsed& parsed, Action&& action) {
        try {
            action();
        } catch (...) {
            parsed.error = std::current_exception();
        }
    }

    // Counts the file's bytes to those of every YAML file; false, with the file refused, past the bound.
    bool charge_bytes(const std::string& file) {
        std::error_code no_size;
        const std::uintmax_t size = fs::file_size(data_.folder / file, no_size);
        if (!no_size) total_bytes_ += size;
        if (total_bytes_ <= max_total_bytes) return true;
        Parsed refused;
        refused.error = std::make_exception_ptr(LoadError(
            file, 0, "the YAML files of the game data pass " + std::to_string(max_total_bytes >> 20) +
                         " MiB together with this one"));
        preloaded_.try_emplace(file, std::move(refused));
        return false;
    }

    // Counts the file's items to those of every YAML file; false, with the file refused at the item
    // that passes the bound.
    bool charge_items(const std::string& file, Parsed& parsed) {
        if (total_items_ + parsed.items <= max_total_items) {
            total_items_ += parsed.items;
            return true;
        }
        const std::string too_many = "the YAML files of the game data hold more than " +
                                     std::to_string(max_total_items) + " items (maps, lists and values) together";
        attempt(parsed, [&] {
            count_items(file, parsed.text, max_total_items - total_items_, too_many);  // throws at the item
            throw LoadError(file, 0, too_many);
        });
        total_items_ = max_total_items;  // nothing more fits
        return false;
    }

    void read_and_count(const std::string& file, Parsed& parsed) const {
        const fs::path path = data_.folder / file;
        if (!is_file(path)) throw LoadError(file, 0, "file not found");
        std::error_code size_error;
        if (fs::file_size(path, size_error) > max_file_bytes) {
            throw LoadError(file, 0, "file is larger than " + std::to_string(max_file_bytes >> 20) + " MiB");
        }
        std::ifstream stream(path, std::ios::binary);
        if (!stream) throw LoadError(file, 0, "file cannot be read");
        std::ostringstream text;
        text << stream.rdbuf();
        parsed.text = std::move(text).str();
        parsed.items = yaml_guarded(file, [&] {
            return count_items(file, parsed.text, max_file_items,
                               "the file holds more than " + std::to_string(max_file_items) +
                                   " items (maps, lists and values)");
        });
    }

    // The object and room files that game.yaml names, as far as it can be read; what is wrong with it
    // is reported when it is read for real.
    static std::vector<std::string> files_named_by(const YAML::Node& game) {
        std::vector<std::string> files;
        if (!game.IsMap()) return files;
        const auto names = [&](const char* key, auto&& file_of) {
            const YAML::Node list = game[key];
            if (!list.IsDefined() || !list.IsSequence()) return;  // a missing key gives an invalid node
            for (const YAML::Node& item : list)
                if (const auto name = Read<std::string>::decode(item); name && file_of(*name)) files.push_back(*file_of(*name));
        };
        names("object_files", [](const std::string& name) {
            return inside_folder(name) ? std::optional(name) : std::nullopt;
        });
        names("rooms", [](const std::string& name) {
            return valid_room_name(name) ? std::optional("rooms/" + name + ".yaml") : std::nullopt;
        });
        return files;
    }

    // ---- bounds

    static std::string number(double value) { return Value(value).to_string(); }

    static std::string within(std::string_view lower, double upper) {
        return "must be " + std::string(lower) + " and at most " + number(upper);
    }

    static void require_side(const Fields& fields, std::string_view key, int width, int height) {
        fields.require(width > 0 && height > 0 && width <= max_picture_side && height <= max_picture_side, key,
                       within("greater than 0", max_picture_side));
    }

    static void require_speed(const Fields& fields, std::string_view key, double speed) {
        fields.require(speed >= min_room_speed && speed <= max_room_speed, key,
                       within("at least " + number(min_room_speed), max_room_speed));
    }

    static void require_position(const Fields& fields, std::string_view key, std::initializer_list<double> values) {
        const bool inside = std::ranges::all_of(values, [](double v) { return std::abs(v) <= max_position; });
        fields.require(inside, key, "must lie between -" + number(max_position) + " and " + number(max_position));
    }

    // ---- catalogs

    void load_catalogs() {
        std::vector<Document> documents;
        for (const std::string_view file : catalog_files) {
            documents.push_back(open(std::string(file)));
            guarded(documents.back(), [&] { data_.catalogs.push_back(read_catalog(documents.back())); });
        }
        for (int language = 0; language < language_count; ++language) {
            const int other = 1 - language;
            for (const auto& [id, text] : data_.catalogs[language]) {
                if (!data_.catalogs[other].contains(id)) {
                    documents[language].fail(
                        documents[language].root()[id],
                        "message " + in_quotes(id) + " is missing from " + std::string(catalog_files[other]));
                }
            }
        }
    }

    Catalog read_catalog(const Document& doc) const {
        Catalog catalog;
        if (doc.root().IsNull()) return catalog;
        if (!doc.root().IsMap()) doc.fail(doc.root(), "a catalog must be a map of message ids to texts");
        for (const Entry& entry : named_entries(doc, doc.root(), "", "message id")) {
            const std::string context = "message " + in_quotes(entry.name);
            if (!entry.value.IsScalar()) doc.fail(entry.key, context + " must be a text");
            if (const auto error = markup_error(entry.value.Scalar())) {
                doc.fail(entry.value, context + ": invalid markup: " + *error);
            }
            catalog.emplace(entry.name, entry.value.Scalar());
        }
        return catalog;
    }

    // ---- game.yaml

    void read_game(const Document& doc) {
        const Fields game(doc, doc.root(), "", {"settings", "styles", "sprites", "objects", "object_files", "rooms"});
        const std::vector<YAML::Node> room_names = read_room_order(game);
        data_.room_order = game.pos("rooms");
        for (const std::string_view key : {"objects", "object_files"})
            if (game.has(key)) data_.object_order = game.pos(key);
        read_settings(game.map("settings", {"room_speed", "documents_host", "design_size"}));
        if (game.has("styles")) read_styles(game);
        // Sprites of every file come first, so that an object may use a sprite of any file; objects
        // follow in file order, which is the object index order.
        std::deque<Document> object_docs = open_object_files(game);
        std::vector<Fields> holders{game};
        for (const Document& file : object_docs) {
            guarded(file, [&] { holders.emplace_back(file, file.root(), "", Keys{"sprites", "objects"}); });
        }
        for (const Fields& holder : holders) {
            guarded(holder.doc(), [&] {
                if (holder.has("sprites")) read_sprites(holder);
            });
        }
        std::vector<std::pair<int, Fields>> children;  // parents are resolved once every object is known
        for (const Fields& holder : holders) {
            guarded(holder.doc(), [&] {
                if (holder.has("objects")) read_objects(holder, children);
            });
        }
        for (const auto& child : children) {
            guarded(child.second.doc(),
                    [&] { data_.objects[child.first].parent = earlier_parent(child.second, child.first); });
        }
        for (Room& room : data_.rooms) read_room_file(doc, room_names[room.index], room);
    }

    // The files named by 'object_files', each a relative path inside the data folder, none twice.
    std::deque<Document> open_object_files(const Fields& game) {
        std::deque<Document> docs;
        if (!game.has("object_files")) return docs;
        std::map<std::string, int, std::less<>> seen;
        for (const YAML::Node& item : game.list("object_files")) {
            const auto name = Read<std::string>::decode(item);
            if (!name || !inside_folder(*name)) {
                game.doc().fail(item, "object files must be relative paths inside the data folder");
            }
            if (!seen.try_emplace(*name, line_of(item)).second) {
                game.doc().fail(item, "object file " + in_quotes(*name) + " is named twice");
            }
            if (!is_file(data_.folder / *name)) game.doc().fail(item, "object file " + in_quotes(*name) + " not found");
            docs.push_back(open(*name));
        }
        return docs;
    }

    std::vector<YAML::Node> read_room_order(const Fields& game) {
        const YAML::Node& order = game.list("rooms");
        if (order.size() == 0) game.fail("rooms", "the room order is empty");
        std::vector<YAML::Node> names;
        for (const YAML::Node& item : order) {
            const auto name = Read<std::string>::decode(item);
            if (!name) game.doc().fail(item, "room names must be non-empty texts");
            if (!valid_room_name(*name))
                game.doc().fail(item, "room " + in_quotes(*name) + " is not a plain file name");
            if (data_.find_room(*name) >= 0) game.doc().fail(item, "duplicate room " + in_quotes(*name));
            Room& room = data_.rooms.emplace_back();
            room.name = *name;
            room.index = static_cast<int>(data_.rooms.size()) - 1;
            names.push_back(item);
        }
        return names;
    }

    void read_settings(const Fields& fields) {
        Settings& settings = data_.settings;
        settings.room_speed = fields.get<double>("room_speed", settings.room_speed);
        require_speed(fields, "room_speed", settings.room_speed);
        const auto [width, height] =
            fields.get<std::array<int, 2>>("design_size", {settings.design_width, settings.design_height});
        require_side(fields, "design_size", width, height);
        settings.design_width = width;
        settings.design_height = height;

        const char* override_host = std::getenv(host_variable);
        if (fields.has("documents_host") || override_host == nullptr) {
            settings.documents_host = fields.get<std::string>("documents_host");
            fields.require(valid_documents_host(settings.documents_host), "documents_host",
                           "is not a valid host: " + std::string(host_rule));
        }
        if (override_host != nullptr) {
            if (!valid_documents_host(override_host)) {
                throw LoadError(host_variable, 0,
                                in_quotes(override_host) + " is not a valid documents host: " + std::string(host_rule));
            }
            settings.documents_host = override_host;
        }
    }

    void read_styles(const Fields& game) {
        for (const Entry& entry : named_entries(game.doc(), game.map_node("styles"), "styles", "style")) {
            const Fields fields(game.doc(), entry.value, "style " + in_quotes(entry.name),
                                {"font", "size", "colour", "align", "valign", "line_spacing"});
            data_.styles.emplace(entry.name, read_style(fields, entry));
        }
    }

    TextStyle read_style(const Fields& fields, const Entry& entry) const {
        TextStyle style{
            .name = entry.name, .font = fields.get<std::string>("font"), .pos = fields.doc().pos(entry.key)};
        style.size = fields.get<double>("size", style.size);
        fields.require(style.size > 0 && style.size <= max_style_size, "size", within("greater than 0", max_style_size));
        if (fields.has("colour")) {
            const auto text = Read<std::string>::decode(fields.value("colour"));
            const auto colour = text ? parse_colour(*text) : std::nullopt;
            fields.require(colour.has_value(), "colour", "must be \"#rrggbb\" or \"#rrggbbaa\", in quotes");
            style.colour = *colour;
        }
        style.align = choice(fields, "align", {"left", "center", "right"}, style.align);
        style.valign = choice(fields, "valign", {"top", "middle", "bottom"}, style.valign);
        style.line_spacing = fields.get<double>("line_spacing", style.line_spacing);
        fields.require(style.line_spacing > 0 && style.line_spacing <= max_line_spacing, "line_spacing",
                       within("greater than 0", max_line_spacing));
        return style;
    }

    static std::string choice(const Fields& fields, std::string_view key, Keys options, std::string fallback) {
        if (!fields.has(key)) return fallback;
        std::string value = fields.get<std::string>(key);
        if (std::ranges::find(options, value) == options.end()) {
            std::string listed;
            for (const std::string_view option : options) listed += (listed.empty() ? "" : ", ") + std::string(option);
            fields.fail(key, in_quotes(key) + " must be one of " + listed);
        }
        return value;
    }

    void refuse_room_name(const Document& doc, const YAML::Node& at, std::string_view noun,
                          const std::string& name) const {
        if (data_.find_room(name) >= 0) {
            doc.fail(at, std::string(noun) + " " + in_quotes(name) + " bears the name of a room");
        }
    }

    // ---- sprites

    void read_sprites(const Fields& game) {
        for (const Entry& entry : named_entries(game.doc(), game.map_node("sprites"), "sprites", "sprite")) {
            refuse_room_name(game.doc(), entry.key, "sprite", entry.name);
            const Fields fields(game.doc(), entry.value, "sprite " + in_quotes(entry.name),
                                {"size", "origin", "mask", "frames", "language_image", "language_button", "two_frame",
                                 "language_pages"});
            data_.sprites.push_back(read_sprite(fields, entry));
        }
    }

    Sprite read_sprite(const Fields& fields, const Entry& entry) const {
        Sprite sprite;
        sprite.name = entry.name;
        sprite.index = static_cast<int>(data_.sprites.size());
        sprite.pos = fields.doc().pos(entry.key);
        const auto [width, height] = fields.get<std::array<int, 2>>("size");
        require_side(fields, "size", width, height);
        sprite.width = width;
        sprite.height = height;
        const auto [origin_x, origin_y] = fields.get<std::array<double, 2>>("origin", {0.0, 0.0});
        require_position(fields, "origin", {origin_x, origin_y});
        sprite.origin_x = origin_x;
        sprite.origin_y = origin_y;
        sprite.mask = read_mask(fields, width, height);
        sprite.frames = read_frames(fields, Box{0, 0, static_cast<double>(width), static_cast<double>(height)});
        if (sprite.frames.size() > max_frames) {
            fields.fail_here("holds " + std::to_string(sprite.frames.size()) + " frames; at most " +
                             std::to_string(max_frames) + " are allowed");
        }
        return sprite;
    }

    static Mask read_mask(const Fields& fields, int width, int height) {
        if (!fields.has("mask")) return {0, 0, static_cast<double>(width), static_cast<double>(height)};
        const auto [left, top, right, bottom] = fields.get<std::array<double, 4>>("mask");
        fields.require(left >= 0 && top >= 0 && right <= width && bottom <= height, "mask",
                       "lies outside the " + std::to_string(width) + "x" + std::to_string(height) + " sprite");
        fields.require(left < right && top < bottom, "mask", "is empty");
        return {left, top, right, bottom};
    }

    std::vector<Frame> read_frames(const Fields& sprite, const Box& whole) const {
        static constexpr std::array<std::pair<std::string_view, FrameReader>, 5> readers{{
            {"frames", &GameLoader::explicit_frames},
            {"language_image", &GameLoader::language_image_frames},
            {"language_button", &GameLoader::language_button_frames},
            {"two_frame", &GameLoader::two_frames},
            {"language_pages", &GameLoader::language_page_frames},
        }};
        const std::pair<std::string_view, FrameReader>* chosen = nullptr;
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

    // An art name is a relative path inside art/ naming a well-formed SVG file with a size. Each file is
    // read once, however many frames use it.
    void check_art(const Fields& fields, std::string_view key, const std::string& art) const {
        if (!inside_folder(art)) fields.fail(key, "art " + in_quotes(art) + " must be a relative path inside art/");
        if (!is_file(data_.art_path(art))) fields.fail(key, "art file " + in_quotes("art/" + art) + " not found");
        if (pictures_.contains(art)) return;
        if (const auto error = art_bound_error(art)) fields.fail(key, "art file " + in_quotes("art/" + art) + " " + *error);
        pictures_.try_emplace(art);
        pictures_in_order_.push_back({art, fields.pos(key), fields.context()});
    }

    // What is wrong with an art file before librsvg reads it: a link that leads out of the data folder,
    // or more bytes or elements than a picture of the game needs (librsvg holds every element).
    std::optional<std::string> art_bound_error(const std::string& art) const {
        std::error_code error;
        const fs::path target = fs::canonical(data_.art_path(art), error);
        const fs::path folder = fs::canonical(data_.folder, error);
        if (error || !inside_folder(target.lexically_relative(folder).string())) {
            return "leads out of the data folder through a symbolic link";
        }
        const std::uintmax_t size = fs::file_size(target, error);
        art_bytes_ += size;
        if (size > max_svg_bytes) return "is larger than " + std::to_string(max_svg_bytes >> 20) + " MiB";
        if (art_bytes_ > max_total_svg_bytes) {
            return "makes the art files pass " + std::to_string(max_total_svg_bytes >> 20) + " MiB together";
        }
        std::ifstream stream(target, std::ios::binary);
        const auto elements = std::size_t(
            std::count(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>(), '<'));
        art_elements_ += elements;
        if (elements > max_svg_elements) return "holds more than " + std::to_string(max_svg_elements) + " elements";
        if (art_elements_ > max_total_svg_elements) {
            return "makes the art files hold more than " + std::to_string(max_total_svg_elements) + " elements together";
        }
        return std::nullopt;
    }

    // Every art file, looked at once on one of several threads; the first that fails, in the order the
    // data names them, is reported where it was first named.
    void check_pictures() {
        in_parallel(pictures_in_order_.size(), [&](std::size_t i) {
            pictures_.at(pictures_in_order_[i].art) = svg_error(data_.art_path(pictures_in_order_[i].art));
        });
        for (const NamedPicture& picture : pictures_in_order_) {
            if (const auto& error = pictures_.at(picture.art)) {
                throw LoadError(picture.where.file, picture.where.line,
                                with_context(picture.context, "art file " + in_quotes("art/" + picture.art) +
                                                                  " is not a readable SVG picture: " + *error));
            }
        }
    }

    std::string art(const Fields& fields, std::string_view key) const {
        std::string name = fields.get<std::string>(key);
        check_art(fields, key, name);
        return name;
    }

    std::string optional_art(const Fields& fields, std::string_view key) const {
        return fields.has(key) ? art(fields, key) : std::string();
    }

    // ---- objects

    int known_sprite(const Fields& fields, std::string_view key) const {
        const std::string name = fields.get<std::string>(key);
        const int sprite = data_.find_sprite(name);
        if (sprite < 0) fields.fail(key, "unknown sprite " + in_quotes(name));
        return sprite;
    }

    int known_object(const Fields& fields, std::string_view key) const {
        const std::string name = fields.get<std::string>(key);
        const int object = data_.find_object(name);
        if (object < 0) fields.fail(key, "unknown object " + in_quotes(name));
        return object;
    }

    void read_objects(const Fields& game, std::vector<std::pair<int, Fields>>& children) {
        for (const YAML::Node& item : game.list("objects")) {
            const int index = static_cast<int>(data_.objects.size());
            const Fields fields(game.doc(), item, item_context("object", item, "name", data_.objects.size()),
                                {"name", "sprite", "parent", "variables"});
            data_.objects.push_back(read_object(fields, index));
            if (fields.has("parent")) children.emplace_back(index, fields);
        }
    }

    Object read_object(const Fields& fields, int index) const {
        Object object{.name = fields.get<std::string>("name"), .index = index, .variables = {}, .pos = fields.pos()};
        if (data_.find_object(object.name) >= 0) fields.fail("name", "duplicate object " + in_quotes(object.name));
        refuse_room_name(fields.doc(), fields.value("name"), "object", object.name);
        if (fields.has("sprite")) object.sprite = known_sprite(fields, "sprite");
        if (fields.has("variables")) {
            for (const Entry& entry :
                 named_entries(fields.doc(), fields.map_node("variables"), fields.context(), "variable")) {
                object.variables.push_back({entry.name, variable_value(fields.doc(), entry, fields.context())});
            }
        }
        return object;
    }

    int earlier_parent(const Fields& fields, int child) const {
        const std::string name = fields.get<std::string>("parent");
        const int parent = data_.find_object(name);
        if (parent < 0) fields.fail("parent", "unknown parent object " + in_quotes(name));
        if (parent >= child) {
            fields.fail("parent",
                        "parent " + in_quotes(data_.objects[parent].name) + " must come before it in 'objects'");
        }
        return parent;
    }

    // ---- rooms

    void read_room_file(const Document& game, const YAML::Node& named_at, Room& room) {
        const std::string file = "rooms/" + room.name + ".yaml";
        if (!is_file(data_.folder / file)) game.fail(named_at, "room file " + in_quotes(file) + " not found");
        const Document doc = open(file);
        guarded(doc, [&] { read_room(Fields(doc, doc.root(), "", {"size", "speed", "view", "layers"}), room); });
    }

    void read_room(const Fields& fields, Room& room) {
        const Settings& settings = data_.settings;
        room.pos = fields.pos();
        const auto [width, height] =
            fields.get<std::array<int, 2>>("size", {settings.design_width, settings.design_height});
        require_side(fields, "size", width, height);
        room.width = width;
        room.height = height;
        room.speed = fields.get<double>("speed", settings.room_speed);
        require_speed(fields, "speed", room.speed);
        room.view = read_view(fields);
        if (!fields.has("layers")) return;
        for (const YAML::Node& item : fields.list("layers")) {
            read_layer(Fields(fields.doc(), item, item_context("layer", item, "name", room.layers.size()),
                              {"name", "depth", "visible", "background", "instances"}),
                       room);
        }
    }

    View read_view(const Fields& room) const {
        View view{.width = static_cast<double>(data_.settings.design_width),
                  .height = static_cast<double>(data_.settings.design_height)};
        if (!room.has("view")) return view;
        const YAML::Node& node = room.value("view");
        if (node.IsScalar() && node.Scalar() == "none") {
            view.enabled = false;
            return view;
        }
        room.require(node.IsMap(), "view", "must be a map {x, y, width, height} or none");
        const Fields fields = room.map("view", {"x", "y", "width", "height"});
        view.x = fields.get<double>("x", view.x);
        view.y = fields.get<double>("y", view.y);
        view.width = fields.get<double>("width", view.width);
        view.height = fields.get<double>("height", view.height);
        fields.require(view.width > 0 && view.width <= max_picture_side, "width", within("greater than 0", max_picture_side));
        fields.require(view.height > 0 && view.height <= max_picture_side, "height",
                       within("greater than 0", max_picture_side));
        require_position(fields, "x", {view.x});
        require_position(fields, "y", {view.y});
        return view;
    }

    void read_layer(const Fields& fields, Room& room) {
        Layer layer{.name = fields.get<std::string>("name"),
                    .depth = fields.get<int>("depth"),
                    .visible = fields.get<bool>("visible", true),
                    .background = std::nullopt,
                    .pos = fields.pos()};
        if (std::ranges::find(room.layers, layer.name, &Layer::name) != room.layers.end()) {
            fields.fail("name", "duplicate layer " + in_quotes(layer.name));
        }
        if (fields.has("background")) layer.background = read_background(fields.map("background", {"sprite", "frame"}));
        const int layer_index = static_cast<int>(room.layers.size());
        room.layers.push_back(std::move(layer));
        if (!fields.has("instances")) return;
        for (const YAML::Node& item : fields.list("instances")) {
            const Fields instance(fields.doc(), item, item_context("instance", item, "id", room.instances.size()),
                                  {"id", "object", "x", "y", "scale", "frame", "visible"});
            room.instances.push_back(read_instance(instance, layer_index));
        }
    }

    Background read_background(const Fields& fields) const {
        const Background background{.sprite = known_sprite(fields, "sprite"),
                                    .frame = fields.get<double>("frame", 0.0)};
        check_frame(fields, background.sprite, background.frame);
        return background;
    }

    void check_frame(const Fields& fields, int sprite, double frame) const {
        const std::size_t count = data_.sprites[sprite].frames.size();
        fields.require(frame >= 0 && frame < static_cast<double>(count), "frame",
                       "must be at least 0 and below " + std::to_string(count) + ", the frame count of sprite " +
                           in_quotes(data_.sprites[sprite].name));
    }

    Placed read_instance(const Fields& fields, int layer) {
        Placed placed{.id = fields.get<int>("id"),
                      .object = known_object(fields, "object"),
                      .x = fields.get<double>("x"),
                      .y = fields.get<double>("y"),
                      .frame = fields.get<double>("frame", 0.0),
                      .visible = fields.get<bool>("visible", true),
                      .layer = layer,
                      .pos = fields.pos()};
        fields.require(placed.id >= lowest_instance_id, "id", "must be at least " + std::to_string(lowest_instance_id));
        const auto [first, fresh] = instance_ids_.try_emplace(placed.id, fields.pos("id"));
        if (!fresh) {
            fields.fail("id", "instance id " + std::to_string(placed.id) + " is already used at " + first->second.file +
                                  ":" + std::to_string(first->second.line));
        }
        require_position(fields, "x", {placed.x});
        require_position(fields, "y", {placed.y});
        const auto [xscale, yscale] = fields.get<std::array<double, 2>>("scale", {1.0, 1.0});
        fields.require(std::abs(xscale) <= max_scale && std::abs(yscale) <= max_scale, "scale",
                       "must lie between -" + number(max_scale) + " and " + number(max_scale));
        placed.xscale = xscale;
        placed.yscale = yscale;
        const int sprite = data_.objects[placed.object].sprite;
        if (sprite >= 0) check_frame(fields, sprite, placed.frame);
        return placed;
    }

    GameData data_;
    std::map<int, SourcePos> instance_ids_;  // where each instance id was first placed
    std::map<std::string, Parsed> preloaded_;  // parsed ahead of their turn, taken by open()
    std::uintmax_t total_bytes_ = 0;           // of the YAML files read so far
    std::size_t total_items_ = 0;
    struct NamedPicture {
        std::string art;
        SourcePos where;  // where it is first named
        std::string context;
    };
    mutable std::map<std::string, std::optional<std::string>> pictures_;  // art -> what is wrong with it
    mutable std::vector<NamedPicture> pictures_in_order_;
    mutable std::uintmax_t art_bytes_ = 0;  // of the art files named so far
    mutable std::size_t art_elements_ = 0;
};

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

GameData load_game(const std::filesystem::path& folder) { return GameLoader(folder).load(); }

}  // namespace pm::data
