#include "platform/scenario/scenario.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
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

std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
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
    if (words.size() > 3 && words[0] == "expect" && words[1] == "error") {
        std::string text = words[2];
        for (std::size_t w = 3; w < words.size(); ++w) text += " " + words[w];
        words.resize(2);
        words.push_back(text);
    }
    return words;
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
    if (at_position && (!parse_number(c.words[1]) || !parse_number(c.words[2])))
        throw std::invalid_argument(name + " needs two numbers");
    if (name == "frame" && c.words.size() == 2) {
        auto n = parse_number(c.words[1]);
        if (!n || *n < 1 || *n != std::floor(*n)) throw std::invalid_argument("frame needs a whole count of at least 1");
    }
    if (name == "screenshot") {
        const std::string& file = c.words[1];
        bool plain = std::all_of(file.begin(), file.end(), [](unsigned char ch) {
            return std::isalnum(ch) || ch == '_' || ch == '-' || ch == '.';
        });
        if (!plain || file.size() < 5 || file.substr(file.size() - 4) != ".png" || file[0] == '.')
            throw std::invalid_argument("screenshot needs a plain file name ending in .png");
    }
    if (name == "expect") {
        static const std::set<std::string, std::less<>> kinds = {"room", "layer", "background", "global",
                                                                  "url", "video", "error"};
        bool known_kind = kinds.contains(c.words[1]);
        std::size_t wanted = c.words[1] == "room" || c.words[1] == "url" || c.words[1] == "error" ? 3 : 4;
        if (known_kind ? c.words.size() != wanted : c.words.size() != 4)
            throw std::invalid_argument("wrong number of arguments for \"expect " + c.words[1] + "\"");
        static const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> states = {
            {"layer", {"visible", "hidden"}}, {"video", {"playing", "paused", "stopped", "none", "released"}}};
        if (auto it = states.find(c.words[1]); it != states.end() && !it->second.contains(c.words[3]))
            throw std::invalid_argument("unknown state \"" + c.words[3] + "\" for \"expect " + c.words[1] + "\"");
    }
}

// A value written in a scenario: a number, a quoted string or `undefined`.
Value parse_value(const std::string& word) {
    if (word == "undefined") return Value();
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return Value(word.substr(1, word.size() - 2));
    if (auto n = parse_number(word)) return Value(*n);
    return Value(word);
}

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
          runner_(game, registry, host_, out, true) {}

    void start() { runner_.start(); }
    bool stopped() const { return runner_.stopped(); }
    const std::string& error() const { return *runner_.error(); }
    void finish() { runner_.end(); }

    void run(const ScenarioCommand& c) {
        const auto& w = c.words;
        const std::string& name = w[0];
        if (name == "frame") frames(w.size() == 2 ? int(*parse_number(w[1])) : 1);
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
    Runner runner_;
    double port_x_ = 0, port_y_ = 0;
    bool button_down_ = false;
    bool release_pending_ = false;
    std::vector<int> pressed_;
    std::set<int> held_;
    std::optional<std::string> last_url_;
    std::vector<std::string> urls_since_expect_;

    void frames(int count) {
        for (int i = 0; i < count && !runner_.stopped(); ++i) {
            FrameInput input{port_x_, port_y_, release_pending_, pressed_, {held_.begin(), held_.end()}};
            runner_.frame(input);
            release_pending_ = false;
            pressed_.clear();
            for (auto& url : host_.take_urls()) urls_since_expect_.push_back(url);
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
        int sprite_index = game_.objects[std::size_t(inst.object)].sprite;
        if (sprite_index < 0) throw Failure("point " + target + ": its object has no sprite and so no shape");
        const auto& s = game_.sprites[std::size_t(sprite_index)];
        double cx = inst.x + ((s.mask.left + s.mask.right) / 2 - s.origin_x) * inst.xscale;
        double cy = inst.y + ((s.mask.top + s.mask.bottom) / 2 - s.origin_y) * inst.yscale;
        move_to(std::floor(cx), std::floor(cy));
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

    InstanceState& find(const std::string& target) {
        InstanceState* inst = nullptr;
        if (auto id = parse_number(target)) inst = runner_.find_instance(int(*id));
        else if (int object = game_.find_object(target); object >= 0) inst = runner_.first_of_object(object);
        else throw Failure("no object named " + target);
        if (!inst) throw Failure(target + " is not in room " + runner_.current_room().name);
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
            compare("background " + w[2], parse_value(w[3]), Value(layer->background->frame));
        } else if (kind == "global") {
            compare("global " + w[2], parse_value(w[3]), runner_.global(w[2]));
        } else if (kind == "url") {
            expect_url(w[2]);
        } else if (kind == "video") {
            expect_video(w[2], w[3]);
        } else if (kind == "error") {
            throw Failure("the run has not stopped with an error");
        } else {
            InstanceState& inst = find(w[1]);
            compare(w[1] + " " + w[2], parse_value(w[3]), runner_.variable(inst, w[2]));
        }
    }

    void expect_url(const std::string& wanted) {
        auto urls = std::exchange(urls_since_expect_, {});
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

}  // namespace

std::vector<ScenarioCommand> parse_scenario(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot read the scenario file");
    std::vector<ScenarioCommand> commands;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        try {
            ScenarioCommand c{line, split_words(text)};
            if (c.words.empty()) continue;
            check_command(c);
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
