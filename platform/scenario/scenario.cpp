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

#include "platform/render/renderer.hpp"
#include "platform/runtime/runner.hpp"

namespace pm {

namespace {

const std::map<std::string, int, std::less<>> key_codes = {
    {"space", vk_space}, {"escape", vk_escape}, {"add", vk_add}, {"subtract", vk_subtract}};

struct Arity {
    std::size_t min, max;
};
const std::map<std::string, Arity, std::less<>> command_arity = {
    {"frame", {1, 2}},  {"mouse", {3, 3}}, {"point", {2, 2}}, {"down", {1, 1}},       {"up", {1, 1}},
    {"click", {2, 3}},  {"key", {2, 2}},   {"hold", {2, 2}},  {"lift", {2, 2}},       {"expect", {3, 4}},
    {"screenshot", {2, 2}}};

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
    // An expectation's last argument may be free text with spaces ("expect error Unexisting room number: -1").
    if (words.size() > 3 && words[0] == "expect" && (words[1] == "error" || words[1] == "console")) {
        std::string text = words[2];
        for (std::size_t w = 3; w < words.size(); ++w) text += " " + words[w];
        words.resize(2);
        words.push_back(text);
    }
    return words;
}

const std::set<std::string, std::less<>> expect_kinds = {"room", "layer", "background", "global", "url",
                                                         "urls", "video", "console", "error"};

bool expects_instance(const ScenarioCommand& c) { return c.words[0] == "expect" && !expect_kinds.contains(c.words[1]); }

// The word of a command that names a TARGET, if it has one.
const std::string* target_word(const ScenarioCommand& c) {
    const auto& w = c.words;
    if (w[0] == "point" || (w[0] == "click" && w.size() == 2) || expects_instance(c)) return &w[1];
    if (w[0] == "expect" && w[1] == "video") return &w[2];
    return nullptr;
}

// The word of a command that is a VALUE, if it has one.
const std::string* value_word(const ScenarioCommand& c) {
    const auto& w = c.words;
    bool valued = expects_instance(c) || (w[0] == "expect" && (w[1] == "global" || w[1] == "background"));
    return valued ? &w[3] : nullptr;
}

void check_value(const std::string& word) {
    if (word == "@") throw std::invalid_argument("@ needs the name of a room, object or sprite");
    if (auto n = parse_number(word); n && !std::isfinite(*n))
        throw std::invalid_argument("value " + word + " is out of range or not a number");
}

void check_command(const ScenarioCommand& c) {
    auto it = command_arity.find(c.words[0]);
    if (it == command_arity.end()) throw std::invalid_argument("unknown command \"" + c.words[0] + "\"");
    if (c.words.size() < it->second.min || c.words.size() > it->second.max)
        throw std::invalid_argument("wrong number of arguments for \"" + c.words[0] + "\"");
    const std::string& name = c.words[0];
    if ((name == "key" || name == "hold" || name == "lift") && !key_codes.contains(c.words[1]))
        throw std::invalid_argument("unknown key \"" + c.words[1] + "\" (space, escape, add, subtract)");
    bool at_position = name == "mouse" || (name == "click" && c.words.size() == 3);
    if (at_position) {
        read_number(c.words[1], name, coordinate_rule);
        read_number(c.words[2], name, coordinate_rule);
    }
    if (name == "frame" && c.words.size() == 2 && read_number(c.words[1], name, frame_rule) > max_frames_per_command)
        throw std::invalid_argument("frame: " + c.words[1] + " frames in one command; at most " +
                                    std::to_string(int(max_frames_per_command)) + " are allowed");
    if (name == "screenshot") {
        const std::string& file = c.words[1];
        bool plain = std::all_of(file.begin(), file.end(), [](unsigned char ch) {
            return std::isalnum(ch) || ch == '_' || ch == '-' || ch == '.';
        });
        if (!plain || file.size() < 5 || file.substr(file.size() - 4) != ".png" || file[0] == '.')
            throw std::invalid_argument("screenshot needs a plain file name ending in .png");
    }
    if (name == "expect") {
        const std::string& kind = c.words[1];
        static const std::set<std::string, std::less<>> one_argument = {"room", "url", "urls", "console", "error"};
        std::size_t wanted = one_argument.contains(kind) ? 3 : 4;
        if (c.words.size() != wanted)
            throw std::invalid_argument("wrong number of arguments for \"expect " + kind + "\"");
        static const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> states = {
            {"layer", {"visible", "hidden"}}, {"video", {"playing", "paused", "stopped", "none", "released"}}};
        if (auto it = states.find(kind); it != states.end() && !it->second.contains(c.words[3]))
            throw std::invalid_argument("unknown state \"" + c.words[3] + "\" for \"expect " + kind + "\"");
        if (kind == "urls") read_number(c.words[2], "expect urls", url_count_rule);
    }
    if (const std::string* target = target_word(c)) parse_target(*target);
    if (const std::string* value = value_word(c)) check_value(*value);
}

// A value written in a scenario: a number, a quoted string, `@NAME` (an asset index) or `undefined`.
Value parse_value(const std::string& word, const data::GameData& game) {
    if (word == "undefined") return Value();
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return Value(word.substr(1, word.size() - 2));
    if (word.starts_with('@')) return Value(asset_index(game, std::string_view(word).substr(1)));
    if (auto n = parse_number(word)) return Value(*n);
    return Value(word);
}

// Unknown assets in `@NAME` values are refused before the run, as the file is read.
void check_assets(const std::vector<ScenarioCommand>& commands, const data::GameData& game,
                  const std::filesystem::path& file) {
    for (const auto& c : commands) {
        const std::string* value = value_word(c);
        if (value && value->starts_with('@') && asset_index(game, std::string_view(*value).substr(1)) < 0)
            throw std::runtime_error(file.string() + ":" + std::to_string(c.line) + ": unknown asset " +
                                     value->substr(1) + " (no room, object or sprite has that name)");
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
    Session(const data::GameData& game, const Registry& registry, const ScenarioOptions& options, std::ostream& out)
        : game_(game), options_(options), host_(game.settings.design_width, game.settings.design_height, out),
          console_(out), console_stream_(&console_), runner_(game, registry, host_, console_stream_, true) {}

    void start() { runner_.start(); }
    bool stopped() const { return runner_.stopped(); }
    const std::string& error() const { return *runner_.error(); }
    void finish() { runner_.end(); }

    void run(const ScenarioCommand& c) {
        const auto& w = c.words;
        const std::string& name = w[0];
        if (name == "frame") frames(w.size() == 2 ? int(*parse_number(w[1])) : 1);  // counts are checked when read
        else if (name == "mouse") move_to(*parse_number(w[1]), *parse_number(w[2]));
        else if (name == "point") point_at(w[1]);
        else if (name == "down") button_down_ = true;
        else if (name == "up") release();
        else if (name == "click") click(w);
        else if (name == "key") press(key_codes.at(w[1]), false);
        else if (name == "hold") press(key_codes.at(w[1]), true);
        else if (name == "lift") held_.erase(key_codes.at(w[1]));
        else if (name == "screenshot") screenshot(w[1]);
        else expect(w);
    }

private:
    const data::GameData& game_;
    const ScenarioOptions& options_;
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

    void click(const std::vector<std::string>& w) {
        if (w.size() == 3) move_to(*parse_number(w[1]), *parse_number(w[2]));
        else point_at(w[1]);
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

    void screenshot(const std::string& file) {
        std::filesystem::path dir = options_.screenshot_dir ? *options_.screenshot_dir
                                                            : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(dir);
        write_screenshot(runner_.display(), runner_.surfaces(), game_, dir / file);
        if (!options_.screenshot_dir) std::filesystem::remove(dir / file);
    }

    static void compare(const std::string& what, const Value& expected, const std::optional<Value>& found) {
        std::string shown = found ? found->describe() : "undefined";
        bool same = found ? *found == expected : expected.is_undefined();
        if (!same) throw Failure(what + ": expected " + expected.describe() + ", found " + shown);
    }

    void expect(const std::vector<std::string>& w) {
        const std::string& kind = w[1];
        if (kind == "room") {
            const std::string& name = runner_.current_room().name;
            if (name != w[2]) throw Failure("room: expected " + w[2] + ", found " + name);
        } else if (kind == "layer") {
            const LayerState* layer = runner_.find_layer(w[2]);
            if (!layer) throw Failure("layer " + w[2] + ": room " + runner_.current_room().name + " has no such layer");
            std::string state = layer->visible ? "visible" : "hidden";
            if (state != w[3]) throw Failure("layer " + w[2] + ": expected " + w[3] + ", found " + state);
        } else if (kind == "background") {
            const LayerState* layer = runner_.find_layer(w[2]);
            if (!layer || !layer->background) throw Failure("background " + w[2] + ": no such layer background");
            compare("background " + w[2], parse_value(w[3], game_), Value(layer->background->frame));
        } else if (kind == "global") {
            compare("global " + w[2], parse_value(w[3], game_), runner_.global(w[2]));
        } else if (kind == "url") {
            expect_url(w[2]);
        } else if (kind == "urls") {
            expect_url_count(int(*parse_number(w[2])));
        } else if (kind == "console") {
            expect_console(w[2]);
        } else if (kind == "video") {
            expect_video(w[2], w[3]);
        } else if (kind == "error") {
            throw Failure("the run has not stopped with an error");
        } else {
            InstanceState& inst = find(w[1]);
            compare(w[1] + " " + w[2], parse_value(w[3], game_), runner_.variable(inst, w[2]));
        }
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

// The frames a command runs: `frame N` N, `click` two.
double frames_of(const ScenarioCommand& c) {
    if (c.words[0] == "click") return 2;
    if (c.words[0] != "frame") return 0;
    return c.words.size() == 2 ? *parse_number(c.words[1]) : 1;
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
            ScenarioCommand c{line, split_words(lines[std::size_t(line - 1)])};
            if (c.words.empty()) continue;
            check_command(c);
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

ScenarioStatus run_scenario(const data::GameData& game, const Registry& registry, const ScenarioOptions& options,
                            std::ostream& out, std::ostream& err) {
    std::vector<ScenarioCommand> commands;
    try {
        commands = parse_scenario(options.script);
        check_assets(commands, game, options.script);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return scenario_bad_input;
    }
    Session session(game, registry, options, out);
    session.start();
    const std::string where = options.script.string() + ":";
    for (const auto& c : commands) {
        bool expects_error = c.words[0] == "expect" && c.words[1] == "error";
        if (session.stopped()) {
            if (!expects_error) {
                err << where << c.line << ": the run stopped with the runner's error: " << session.error() << '\n';
                return scenario_runner_error;
            }
            if (!session.error().starts_with(c.words[2])) {
                err << where << c.line << ": error: expected " << c.words[2] << ", found " << session.error() << '\n';
                return scenario_failed;
            }
            continue;
        }
        try {
            session.run(c);
        } catch (const std::exception& e) {
            err << where << c.line << ": " << e.what() << '\n';
            return scenario_failed;
        }
    }
    if (session.stopped()) {
        bool expected = !commands.empty() && commands.back().words[0] == "expect" && commands.back().words[1] == "error";
        if (!expected) {
            err << where << " the run stopped with the runner's error: " << session.error() << '\n';
            return scenario_runner_error;
        }
        return scenario_passed;
    }
    session.finish();
    if (!session.stopped()) return scenario_passed;
    err << where << " the run stopped at game end with the runner's error: " << session.error() << '\n';
    return scenario_runner_error;
}

}  // namespace pm
