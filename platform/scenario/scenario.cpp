#include "platform/scenario/scenario.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <streambuf>
#include <string_view>
#include <utility>

#include "platform/render/screenshot.hpp"
#include "platform/runtime/runner.hpp"

namespace pm {

namespace {

const std::map<std::string, int, std::less<>> key_codes = {
    {"space", vk_space}, {"escape", vk_escape}, {"add", vk_add}, {"subtract", vk_subtract}};

// A number, or none; NaN for a number written beyond the range of a double, so that it is refused as such.
std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return std::numeric_limits<double>::quiet_NaN();
    if (ec != std::errc()) return std::nullopt;
    return value;
}

constexpr double int_min = std::numeric_limits<int>::min(), int_max = std::numeric_limits<int>::max();

// What a number the driver turns into an int (or uses as a coordinate) must be, besides fitting an int.
struct NumberRule {
    const char* need;  // for the message: "<who> needs <need>"
    bool whole;
    double least;
};
constexpr NumberRule coordinate_rule{"two numbers", false, int_min};
constexpr NumberRule frame_rule{"a whole count of at least 1", true, 1};

constexpr NumberRule url_count_rule{"a whole count of at least 0", true, 0};
constexpr NumberRule id_rule{"a whole number", true, int_min};
constexpr NumberRule nth_rule{"a whole K of at least 1 after #", true, 1};
constexpr NumberRule language_rule{"a whole language number of at least 0", true, 0};
constexpr NumberRule page_rule{"a whole page number of at least 0", true, 0};

// Bounds that keep a wrong scenario from running for hours or filling the memory. The largest real
// scenarios are about 18 KB long and run 1500 frames; the headless driver runs up to about a million
// frames a second, far fewer where a room is drawn.
constexpr std::size_t max_scenario_bytes = 1u << 20;
constexpr double max_frames_per_command = 100000;
constexpr double max_frames_per_scenario = 1000000;

double read_number(std::string_view word, const std::string& who, const NumberRule& rule) {
    auto n = parse_number(word);
    if (n && !(std::isfinite(*n) && *n >= int_min && *n <= int_max))
        throw std::invalid_argument(who + ": " + std::string(word) + " is out of range, it must fit an int");
    if (!n || (rule.whole && *n != std::floor(*n)) || *n < rule.least)
        throw std::invalid_argument(who + " needs " + rule.need + (word.empty() ? "" : ", found " + std::string(word)));
    return *n;
}

// TARGET: an instance id, an object name (its first instance), or OBJECT#K (the K-th by instance id). A word
// never begins with #: that starts a comment.
struct Target {
    std::optional<int> id;
    std::string object;
    int nth = 0;  // 0: the first instance in creation order
};

Target parse_target(const std::string& word) {
    if (parse_number(word)) return {int(read_number(word, "instance id", id_rule)), {}, 0};
    auto hash = word.find('#');
    if (hash == std::string::npos) return {std::nullopt, word, 0};
    return {std::nullopt, word.substr(0, hash), int(read_number(word.substr(hash + 1), word, nth_rule))};
}

// The index of a room, object or sprite, looked up in the order asset_get_index uses; -1 if none.
int asset_index(const data::GameData& game, std::string_view name) {
    if (int i = game.find_object(name); i >= 0) return i;
    if (int i = game.find_sprite(name); i >= 0) return i;
    return game.find_room(name);
}

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) { ++i; continue; }
        if (line[i] == '#') break;
        std::size_t start = i;
        if (line[i] == '"') {
            i = line.find('"', i + 1);
            if (i == std::string::npos) throw std::invalid_argument("unclosed quote");
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        }
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

using Words = std::vector<std::string>;

// What one argument of a command must be, checked as the file is read.
enum class Arg {
    word,         // any word: a room, layer, global or variable name, a URL
    text,         // the rest of the line, spaces included ("expect error Unexisting room number: -1")
    coordinate,   // a number that fits an int
    frame_count,  // a whole count of frames, at most max_frames_per_command
    key,          // a key name of key_codes
    target,       // TARGET
    value,        // VALUE
    url_count,    // a whole count of at least 0
    layer_state,  // visible | hidden
    video_state,  // playing | paused | stopped | none | released
    png_file,     // a plain file name ending in .png
    language,     // a whole language number of at least 0
    page,         // a whole page number of at least 0
};

class Session;

// One command, or one kind of `expect`: its words and what running it does. A command with several shapes
// (`frame` and `frame N`, `click X Y` and `click TARGET`) has a row per shape. An `expect` row with a kind
// reads `expect KIND ARGS`; the row without one reads `expect TARGET VAR VALUE`, for every second word
// that names no kind.
struct Syntax {
    std::string_view command;
    std::string_view kind;        // the second word of an `expect`, or empty
    std::vector<Arg> args;        // after the command and its kind
    bool repeats_last = false;    // the last argument may be given any number of times, at least once
    void (Session::*run)(const Words&) = nullptr;  // none: read before the runs, not run as a command
    int frames = 0;               // the frames it runs, besides a frame_count argument
    std::size_t first_arg() const { return kind.empty() ? 1 : 2; }
    std::size_t least_words() const { return first_arg() + args.size(); }
    std::size_t most_words() const { return repeats_last ? std::numeric_limits<std::size_t>::max() : least_words(); }
    std::string name() const { return std::string(command) + (kind.empty() ? "" : " " + std::string(kind)); }
};

const std::vector<Syntax>& syntax_table();

bool is_expect_error(const ScenarioCommand& c) { return c.words[0] == "expect" && c.words[1] == "error"; }

const std::set<std::string_view> layer_states = {"visible", "hidden"};
const std::set<std::string_view> video_states = {"playing", "paused", "stopped", "none", "released"};

void check_value(const std::string& word) {
    if (word == "@") throw std::invalid_argument("@ needs the name of a room, object or sprite");
    if (auto n = parse_number(word); n && !std::isfinite(*n))
        throw std::invalid_argument("value " + word + " is out of range or not a number");
}

void check_png_file(const std::string& file) {
    bool plain = std::all_of(file.begin(), file.end(), [](unsigned char ch) {
        return std::isalnum(ch) || ch == '_' || ch == '-' || ch == '.';
    });
    if (!plain || file.size() < 5 || file.substr(file.size() - 4) != ".png" || file[0] == '.')
        throw std::invalid_argument("screenshot needs a plain file name ending in .png");
}

void check_state(const std::set<std::string_view>& states, const std::string& word, const Syntax& syntax) {
    if (!states.contains(word))
        throw std::invalid_argument("unknown state \"" + word + "\" for \"" + syntax.name() + "\"");
}

void check_arg(Arg arg, const std::string& word, const Syntax& syntax) {
    const std::string who = syntax.name();
    switch (arg) {
    case Arg::word:
    case Arg::text: return;
    case Arg::coordinate: read_number(word, who, coordinate_rule); return;
    case Arg::frame_count:
        if (read_number(word, who, frame_rule) > max_frames_per_command)
            throw std::invalid_argument(who + ": " + word + " frames in one command; at most " +
                                        std::to_string(int(max_frames_per_command)) + " are allowed");
        return;
    case Arg::key:
        if (!key_codes.contains(word))
            throw std::invalid_argument("unknown key \"" + word + "\" (space, escape, add, subtract)");
        return;
    case Arg::target: parse_target(word); return;
    case Arg::value: check_value(word); return;
    case Arg::url_count: read_number(word, who, url_count_rule); return;
    case Arg::layer_state: check_state(layer_states, word, syntax); return;
    case Arg::video_state: check_state(video_states, word, syntax); return;
    case Arg::png_file: check_png_file(word); return;
    case Arg::language: read_number(word, who, language_rule); return;
    case Arg::page: read_number(word, who, page_rule); return;
    }
}

// The argument kind of each word after the command (and its kind).
Arg arg_at(const Syntax& syntax, std::size_t word) {
    return syntax.args[std::min(word - syntax.first_arg(), syntax.args.size() - 1)];
}

const Syntax* expect_kind(std::string_view kind) {
    for (const Syntax& s : syntax_table())
        if (s.command == "expect" && s.kind == kind) return &s;
    return nullptr;
}

// A text argument takes the rest of the line into its word.
void fold_text(Words& w) {
    const Syntax* s = w.size() > 2 && w[0] == "expect" ? expect_kind(w[1]) : nullptr;
    if (!s || s->args.back() != Arg::text || w.size() <= s->least_words()) return;
    for (std::size_t i = s->least_words(); i < w.size(); ++i) w[s->least_words() - 1] += " " + w[i];
    w.resize(s->least_words());
}

// The row a command's words are read by.
const Syntax& syntax_of(const Words& w) {
    std::size_t least = std::numeric_limits<std::size_t>::max(), most = 0;
    for (const Syntax& s : syntax_table())
        if (s.command == w[0]) least = std::min(least, s.least_words()), most = std::max(most, s.most_words());
    if (most == 0) throw std::invalid_argument("unknown command \"" + w[0] + "\"");
    if (w.size() < least || w.size() > most) throw std::invalid_argument("wrong number of arguments for \"" + w[0] + "\"");
    if (w[0] == "expect") {
        const Syntax* kind = expect_kind(w[1]);
        const Syntax& s = kind ? *kind : *expect_kind("");
        if (w.size() != s.least_words()) throw std::invalid_argument("wrong number of arguments for \"expect " + w[1] + "\"");
        return s;
    }
    for (const Syntax& s : syntax_table())
        if (s.command == w[0] && w.size() >= s.least_words() && w.size() <= s.most_words()) return s;
    throw std::invalid_argument("wrong number of arguments for \"" + w[0] + "\"");
}

// Checks every argument of a command and gives its row.
const Syntax& check_command(ScenarioCommand& c) {
    fold_text(c.words);
    const Syntax& syntax = syntax_of(c.words);
    for (std::size_t i = syntax.first_arg(); i < c.words.size(); ++i) check_arg(arg_at(syntax, i), c.words[i], syntax);
    return syntax;
}

// The words of a command whose arguments are of the given kind.
std::vector<const std::string*> words_of(const ScenarioCommand& c, Arg arg) {
    std::vector<const std::string*> found;
    const Syntax& syntax = syntax_of(c.words);
    for (std::size_t i = syntax.first_arg(); i < c.words.size(); ++i)
        if (arg_at(syntax, i) == arg) found.push_back(&c.words[i]);
    return found;
}

// `in L COMMAND`: COMMAND, to be run only in the run in language L.
void take_language_prefix(ScenarioCommand& c) {
    if (c.words[0] != "in") return;
    if (c.words.size() < 3) throw std::invalid_argument("in needs a language and a command, as in: in 1 click o_button");
    c.language = int(read_number(c.words[1], "in", language_rule));
    c.words.erase(c.words.begin(), c.words.begin() + 2);
    if (c.words[0] == "in" || c.words[0] == "languages")
        throw std::invalid_argument("in needs a command other than in and languages");
}

// The languages a file runs in, from its `languages` line; empty: one run, in no language of its own.
std::vector<int> languages_of(const std::vector<ScenarioCommand>& commands) {
    std::vector<int> languages;
    if (commands.empty() || commands.front().words[0] != "languages") return languages;
    for (std::size_t i = 1; i < commands.front().words.size(); ++i)
        languages.push_back(int(*parse_number(commands.front().words[i])));
    return languages;
}

// A `languages` line comes first and lists each language once; an `in L` names a language it lists.
void check_languages(const ScenarioCommand& c, const std::vector<ScenarioCommand>& before) {
    if (c.words[0] == "languages") {
        if (!before.empty()) throw std::invalid_argument("languages must be the first command of the file");
        std::set<double> seen;
        for (std::size_t i = 1; i < c.words.size(); ++i)
            if (!seen.insert(*parse_number(c.words[i])).second)
                throw std::invalid_argument("languages lists language " + c.words[i] + " twice");
    }
    if (!c.language) return;
    const std::vector<int> languages = languages_of(before);
    if (languages.empty()) throw std::invalid_argument("in needs a languages line at the top of the file");
    if (std::find(languages.begin(), languages.end(), *c.language) == languages.end())
        throw std::invalid_argument("in " + std::to_string(*c.language) + ": the languages line does not list it");
}

// A value written in a scenario: a number, a quoted string, `@NAME` (an asset index) or `undefined`.
Value parse_value(const std::string& word, const data::GameData& game) {
    if (word == "undefined") return Value();
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return Value(word.substr(1, word.size() - 2));
    if (word.starts_with('@')) return Value(asset_index(game, std::string_view(word).substr(1)));
    if (auto n = parse_number(word)) return Value(*n);
    return Value(word);
}

// Unknown assets in `@NAME` values, and languages the game has not, are refused before the run, as the
// file is read.
void check_against_game(const std::vector<ScenarioCommand>& commands, const data::GameData& game,
                        const std::filesystem::path& file) {
    for (const auto& c : commands) {
        const std::string where = file.string() + ":" + std::to_string(c.line) + ": ";
        for (const std::string* value : words_of(c, Arg::value))
            if (value->starts_with('@') && asset_index(game, std::string_view(*value).substr(1)) < 0)
                throw std::runtime_error(where + "unknown asset " + value->substr(1) +
                                         " (no room, object or sprite has that name)");
        for (const std::string* language : words_of(c, Arg::language))
            if (*parse_number(*language) >= double(game.catalogs.size()))
                throw std::runtime_error(where + "language " + *language + " is not one of the game's " +
                                         std::to_string(game.catalogs.size()) + " languages, 0 to " +
                                         std::to_string(int(game.catalogs.size()) - 1));
    }
}

// Forwards everything written to it and keeps the complete lines, so that console lines can be checked.
class LineRecorder : public std::streambuf {
public:
    explicit LineRecorder(std::ostream& target) : target_(*target.rdbuf()) {}
    std::vector<std::string> take_lines() { return std::exchange(lines_, {}); }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        record(traits_type::to_char_type(ch));
        return target_.sputc(traits_type::to_char_type(ch));
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i) record(text[i]);
        return target_.sputn(text, count);
    }
    int sync() override { return target_.pubsync(); }

private:
    std::streambuf& target_;
    std::string partial_;
    std::vector<std::string> lines_;

    void record(char ch) {
        if (ch == '\n') lines_.push_back(std::exchange(partial_, {}));
        else partial_ += ch;
    }
};

class HeadlessHost : public Host {
public:
    HeadlessHost(int width, int height, std::ostream& out) : width_(width), height_(height), out_(out) {}
    int window_width() const override { return width_; }
    int window_height() const override { return height_; }
    void set_window_size(int width, int height) override {
        if (width > 0 && height > 0) width_ = width, height_ = height;
    }
    void open_url(const std::string& url) override {
        out_ << "url_open: " << url << '\n';
        opened_.push_back(url);
    }
    std::vector<std::string> take_urls() { return std::exchange(opened_, {}); }

private:
    int width_, height_;
    std::ostream& out_;
    std::vector<std::string> opened_;
};

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Session {
public:
    Session(const data::GameData& game, const Registry& registry, const ScenarioOptions& options,
            std::optional<int> language, std::ostream& out)
        : game_(game), options_(options), language_(language),
          host_(game.settings.design_width, game.settings.design_height, out), console_(out),
          console_stream_(&console_), runner_(game, registry, host_, console_stream_, true) {}

    void start() { runner_.start(); }
    bool stopped() const { return runner_.stopped(); }
    const std::string& error() const { return *runner_.error(); }
    void finish() { runner_.end(); }

    void run(const ScenarioCommand& c) { (this->*syntax_of(c.words).run)(c.words); }

    // The handlers of the rows of the syntax table; the words were checked as the file was read.
    void run_frame(const Words& w) { frames(w.size() == 2 ? int(*parse_number(w[1])) : 1); }
    void run_mouse(const Words& w) { move_to(*parse_number(w[1]), *parse_number(w[2])); }
    void run_point(const Words& w) { point_at(w[1]); }
    void run_down(const Words&) { button_down_ = true; }
    void run_up(const Words&) { release(); }
    void run_click_at(const Words& w) {
        move_to(*parse_number(w[1]), *parse_number(w[2]));
        click();
    }
    void run_click_on(const Words& w) {
        point_at(w[1]);
        click();
    }
    void run_key(const Words& w) { press(key_codes.at(w[1]), false); }
    void run_hold(const Words& w) { press(key_codes.at(w[1]), true); }
    void run_lift(const Words& w) { held_.erase(key_codes.at(w[1])); }
    void run_screenshot(const Words& w) { screenshot(w[1]); }
    void expect_room(const Words& w) {
        const std::string& name = runner_.current_room().name;
        if (name != w[2]) throw Failure("room: expected " + w[2] + ", found " + name);
    }
    void expect_layer(const Words& w) {
        const LayerState* layer = runner_.find_layer(w[2]);
        if (!layer) throw Failure("layer " + w[2] + ": room " + runner_.current_room().name + " has no such layer");
        std::string state = layer->visible ? "visible" : "hidden";
        if (state != w[3]) throw Failure("layer " + w[2] + ": expected " + w[3] + ", found " + state);
    }
    void expect_background(const Words& w) {
        const LayerState* layer = runner_.find_layer(w[2]);
        if (!layer || !layer->background) throw Failure("background " + w[2] + ": no such layer background");
        compare("background " + w[2], parse_value(w[3], game_), Value(layer->background->frame));
    }
    void expect_global(const Words& w) { compare("global " + w[2], parse_value(w[3], game_), runner_.global(w[2])); }
    void expect_url(const Words& w) { expect_url(w[2]); }
    void expect_urls(const Words& w) { expect_url_count(int(*parse_number(w[2]))); }
    void expect_console(const Words& w) { expect_console(w[2]); }
    void expect_video(const Words& w) { expect_video(w[2], w[3]); }
    void expect_page(const Words& w) { expect_page(w[2], int(*parse_number(w[3]))); }
    void expect_background_page(const Words& w) { expect_background_page(w[2], int(*parse_number(w[3]))); }
    void expect_error(const Words&) { throw Failure("the run has not stopped with an error"); }
    void expect_variable(const Words& w) {
        InstanceState& inst = find(w[1]);
        compare(w[1] + " " + w[2], parse_value(w[3], game_), runner_.variable(inst, w[2]));
    }

private:
    const data::GameData& game_;
    const ScenarioOptions& options_;
    std::optional<int> language_;  // the language of this run of a file that runs in several
    HeadlessHost host_;
    LineRecorder console_;  // the runner's console lines, forwarded to out
    std::ostream console_stream_;
    Runner runner_;
    double port_x_ = 0, port_y_ = 0;
    bool button_down_ = false;
    bool release_pending_ = false;
    std::vector<int> pressed_;
    std::set<int> held_;

    void frames(int count) {
        for (int i = 0; i < count && !runner_.stopped(); ++i) {
            FrameInput input{port_x_, port_y_, release_pending_, pressed_, {held_.begin(), held_.end()}};
            runner_.frame(input);
            release_pending_ = false;
            pressed_.clear();
        }
    }

    void move_to(double room_x, double room_y) {
        double view_x = 0, view_y = 0;
        double view_w = game_.settings.design_width, view_h = game_.settings.design_height;
        if (const auto& cam = runner_.camera()) view_x = cam->x, view_y = cam->y, view_w = cam->width, view_h = cam->height;
        port_x_ = (room_x - view_x) * game_.settings.design_width / view_w;
        port_y_ = (room_y - view_y) * game_.settings.design_height / view_h;
    }

    void point_at(const std::string& target) {
        InstanceState& inst = find(target);
        const std::optional<RoomRect> mask = mask_in_room(game_, inst);
        if (!mask) throw Failure("point " + target + ": its object has no sprite and so no shape");
        move_to(std::floor(mask->centre_x()), std::floor(mask->centre_y()));
    }

    void release() {
        if (button_down_) release_pending_ = true;
        button_down_ = false;
    }

    void click() {
        button_down_ = true;
        frames(1);
        release();
        frames(1);
    }

    void press(int key, bool keep) {
        pressed_.push_back(key);
        if (keep) held_.insert(key);
    }

    InstanceState& find(const std::string& word) {
        const Target target = parse_target(word);
        const std::string& room = runner_.current_room().name;
        InstanceState* inst = nullptr;
        if (target.id) {
            inst = runner_.find_instance(*target.id);
        } else {
            int object = game_.find_object(target.object);
            if (object < 0) throw Failure("no object named " + target.object);
            if (target.nth == 0) {
                inst = runner_.first_of_object(object);
            } else {
                auto all = runner_.instances_of(object);
                std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->id < b->id; });
                if (std::size_t(target.nth) > all.size()) {
                    std::string count = all.empty()      ? "no instance"
                                        : all.size() == 1 ? "1 instance"
                                                          : std::to_string(all.size()) + " instances";
                    throw Failure(word + " is not in room " + room + ", which has " + count + " of " + target.object);
                }
                inst = all[std::size_t(target.nth - 1)];
            }
        }
        if (!inst) throw Failure(word + " is not in room " + room);
        return *inst;
    }

    // In a file that runs in several languages, each run's pictures are named by its language: NAME_L.png.
    void screenshot(std::string file) {
        if (language_) file.insert(file.size() - 4, "_" + std::to_string(*language_));
        std::filesystem::path dir = options_.screenshot_dir ? *options_.screenshot_dir
                                                            : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(dir);
        write_screenshot(runner_.display(), runner_.surfaces(), game_, dir / file);
        if (!options_.screenshot_dir) std::filesystem::remove(dir / file);
    }

    // The game's language, its global current_language; in a run in a language of the file's own, that one.
    int game_language(const std::string& what) const {
        const auto language = runner_.global("current_language");
        if (!language || !language->is_number())
            throw Failure(what + ": the game's global current_language is " + (language ? language->describe() : "undefined"));
        const double found = language->number();
        if (language_ && found != *language_)
            throw Failure(what + ": the game's current_language is " + language->describe() + ", this run is in language " +
                          std::to_string(*language_));
        return int(found);
    }

    // The page an instance shows, counted within the game's language.
    void expect_page(const std::string& target, int wanted) {
        const InstanceState& inst = find(target);
        const int sprite = game_.objects[std::size_t(inst.object)].sprite;
        if (sprite < 0) throw Failure("page " + target + ": its object has no sprite and so no pages");
        compare_page("page " + target, sprite, "image_index", inst.image_index, wanted);
    }

    // The page a layer's background shows, counted within the game's language.
    void expect_background_page(const std::string& name, int wanted) {
        const std::string what = "background_page " + name;
        const LayerState* layer = runner_.find_layer(name);
        if (!layer || !layer->background || layer->background->sprite < 0)
            throw Failure(what + ": no such layer background");
        compare_page(what, layer->background->sprite, "frame", layer->background->frame, wanted);
    }

    // A sprite holds the same number of frames N in each language, frame L x N + p being page p in language L.
    void compare_page(const std::string& what, int sprite_index, const char* shown, double frame, int wanted) const {
        const data::Sprite& sprite = game_.sprites[std::size_t(sprite_index)];
        const std::size_t languages = game_.catalogs.size(), frames = sprite.frames.size();
        if (languages == 0 || frames % languages != 0)
            throw Failure(what + ": its sprite " + sprite.name + " has " + std::to_string(frames) +
                          " frames, not the same number in each of the game's " + std::to_string(languages) + " languages");
        const int language = game_language(what);
        const double per_language = double(frames / languages);
        const Value page(frame - language * per_language);
        if (page == Value(wanted)) return;
        throw Failure(what + ": expected " + std::to_string(wanted) + ", found " + page.describe() + " (" + shown + " " +
                      Value(frame).describe() + ", " + Value(per_language).describe() + " frames a language, language " +
                      std::to_string(language) + ")");
    }

    static void compare(const std::string& what, const Value& expected, const std::optional<Value>& found) {
        std::string shown = found ? found->describe() : "undefined";
        bool same = found ? *found == expected : expected.is_undefined();
        if (!same) throw Failure(what + ": expected " + expected.describe() + ", found " + shown);
    }

    void expect_url(const std::string& wanted) {
        auto urls = host_.take_urls();
        if (wanted == "none") {
            if (!urls.empty()) throw Failure("url: expected none, found " + urls.back());
            return;
        }
        if (urls.empty()) throw Failure("url: expected " + wanted + ", none was opened");
        const std::string& url = urls.back();
        bool is_file = wanted.find('/') == std::string::npos;
        bool match = is_file ? url.size() > wanted.size() && url.ends_with("/" + wanted) : url == wanted;
        if (!match) throw Failure("url: expected " + wanted + ", found " + url);
    }

    void expect_url_count(int wanted) {
        auto urls = host_.take_urls();
        if (urls.size() == std::size_t(wanted)) return;
        std::string found = std::to_string(urls.size());
        for (std::size_t i = 0; i < urls.size(); ++i) found += (i ? ", " : ": ") + urls[i];
        throw Failure("urls: expected " + std::to_string(wanted) + ", found " + found);
    }

    void expect_console(const std::string& start) {
        auto lines = console_.take_lines();
        if (std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); })) return;
        std::string found = lines.empty() ? "no console line was printed" : "found";
        for (std::size_t i = 0; i < lines.size(); ++i) found += (i ? " | " : " ") + lines[i];
        throw Failure("console: expected a line beginning with " + start + ", " + found);
    }

    void expect_video(const std::string& target, const std::string& wanted) {
        auto v = runner_.variable(find(target), "v");
        if (!v || !v->is_number()) throw Failure("video " + target + ": it has no video variable v");
        int handle = int(std::floor(v->number()));
        const VideoExtension& videos = runner_.videos();
        std::string state = videos.released(handle) ? "released"
                            : !videos.exists(handle) ? "none"
                            : videos.is_playing(handle) ? "playing"
                            : videos.is_paused(handle) ? "paused"
                                                       : "stopped";
        bool match = state == wanted || (wanted == "none" && state == "released");
        if (!match) throw Failure("video " + target + ": expected " + wanted + ", found " + state);
    }
};

const std::vector<Syntax>& syntax_table() {
    using A = Arg;
    using S = Session;
    static const std::vector<Syntax> table = {
        {"frame", "", {}, false, &S::run_frame, 1},
        {"frame", "", {A::frame_count}, false, &S::run_frame},
        {"mouse", "", {A::coordinate, A::coordinate}, false, &S::run_mouse},
        {"point", "", {A::target}, false, &S::run_point},
        {"down", "", {}, false, &S::run_down},
        {"up", "", {}, false, &S::run_up},
        {"click", "", {A::coordinate, A::coordinate}, false, &S::run_click_at, 2},
        {"click", "", {A::target}, false, &S::run_click_on, 2},
        {"key", "", {A::key}, false, &S::run_key},
        {"hold", "", {A::key}, false, &S::run_hold},
        {"lift", "", {A::key}, false, &S::run_lift},
        {"screenshot", "", {A::png_file}, false, &S::run_screenshot},
        {"languages", "", {A::language}, true, nullptr},
        {"expect", "room", {A::word}, false, &S::expect_room},
        {"expect", "layer", {A::word, A::layer_state}, false, &S::expect_layer},
        {"expect", "background", {A::word, A::value}, false, &S::expect_background},
        {"expect", "global", {A::word, A::value}, false, &S::expect_global},
        {"expect", "url", {A::word}, false, &S::expect_url},
        {"expect", "urls", {A::url_count}, false, &S::expect_urls},
        {"expect", "video", {A::target, A::video_state}, false, &S::expect_video},
        {"expect", "page", {A::target, A::page}, false, &S::expect_page},
        {"expect", "background_page", {A::word, A::page}, false, &S::expect_background_page},
        {"expect", "console", {A::text}, false, &S::expect_console},
        {"expect", "error", {A::text}, false, &S::expect_error},
        {"expect", "", {A::target, A::word, A::value}, false, &S::expect_variable},
    };
    return table;
}

// The frames a command runs: those of its row and of its frame count.
double frames_of(const ScenarioCommand& c) {
    double frames = syntax_of(c.words).frames;
    for (const std::string* count : words_of(c, Arg::frame_count)) frames += *parse_number(*count);
    return frames;
}

// The whole file, refused when it is not a readable file or passes the size bound (so that a device such
// as /dev/zero is not read for ever).
std::string read_scenario_text(const std::filesystem::path& file) {
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored))
        throw std::runtime_error(file.string() + ": is a folder, not a scenario file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot read the scenario file");
    std::string text(max_scenario_bytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad()) throw std::runtime_error(file.string() + ": cannot read the scenario file");
    text.resize(std::size_t(in.gcount()));
    if (text.size() > max_scenario_bytes)
        throw std::runtime_error(file.string() + ": the scenario file is larger than " +
                                 std::to_string(max_scenario_bytes >> 20) + " MiB");
    return text;
}

// The lines of a text, without a leading UTF-8 byte order mark and without the CR of CRLF line ends.
std::vector<std::string> scenario_lines(std::string_view text) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

}  // namespace

std::vector<ScenarioCommand> parse_scenario(const std::filesystem::path& file) {
    const std::vector<std::string> lines = scenario_lines(read_scenario_text(file));
    std::vector<ScenarioCommand> commands;
    double frames = 0;
    for (int line = 1; line <= int(lines.size()); ++line) {
        try {
            ScenarioCommand c{line, split_words(lines[std::size_t(line - 1)]), std::nullopt};
            if (c.words.empty()) continue;
            take_language_prefix(c);
            check_command(c);
            check_languages(c, commands);
            frames += frames_of(c);
            if (frames > max_frames_per_scenario)
                throw std::invalid_argument("the scenario runs more than " +
                                            std::to_string(int(max_frames_per_scenario)) + " frames in all");
            commands.push_back(std::move(c));
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + e.what());
        }
    }
    return commands;
}

namespace {

// One run of a file's commands from the start of the game; in a file that runs in several languages, the
// run in one of them, with that language's `in` commands. Reports name the file, the line and the language.
ScenarioStatus run_once(const data::GameData& game, const Registry& registry, const ScenarioOptions& options,
                        const std::vector<ScenarioCommand>& all, std::optional<int> language, std::ostream& out,
                        std::ostream& err) {
    std::vector<ScenarioCommand> commands;
    for (const auto& c : all)
        if (syntax_of(c.words).run && (!c.language || c.language == language)) commands.push_back(c);
    Session session(game, registry, options, language, out);
    session.start();
    const std::string in = language ? " in language " + std::to_string(*language) + ":" : "";
    const auto where = [&](int line) { return options.script.string() + ":" + std::to_string(line) + ":" + in + " "; };
    const std::string whole = options.script.string() + ":" + in;
    for (const auto& c : commands) {
        if (session.stopped()) {
            if (!is_expect_error(c)) {
                err << where(c.line) << "the run stopped with the runner's error: " << session.error() << '\n';
                return scenario_runner_error;
            }
            if (!session.error().starts_with(c.words[2])) {
                err << where(c.line) << "error: expected " << c.words[2] << ", found " << session.error() << '\n';
                return scenario_failed;
            }
            continue;
        }
        try {
            session.run(c);
        } catch (const std::exception& e) {
            err << where(c.line) << e.what() << '\n';
            return scenario_failed;
        }
    }
    if (session.stopped()) {
        if (commands.empty() || !is_expect_error(commands.back())) {
            err << whole << " the run stopped with the runner's error: " << session.error() << '\n';
            return scenario_runner_error;
        }
        return scenario_passed;
    }
    session.finish();
    if (!session.stopped()) return scenario_passed;
    err << whole << " the run stopped at game end with the runner's error: " << session.error() << '\n';
    return scenario_runner_error;
}

}  // namespace

ScenarioStatus run_scenario(const data::GameData& game, const Registry& registry, const ScenarioOptions& options,
                            std::ostream& out, std::ostream& err) {
    std::vector<ScenarioCommand> commands;
    try {
        commands = parse_scenario(options.script);
        check_against_game(commands, game, options.script);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return scenario_bad_input;
    }
    const std::vector<int> languages = languages_of(commands);
    if (languages.empty()) return run_once(game, registry, options, commands, std::nullopt, out, err);
    for (int language : languages)
        if (ScenarioStatus status = run_once(game, registry, options, commands, language, out, err); status != scenario_passed)
            return status;
    return scenario_passed;
}

}  // namespace pm
