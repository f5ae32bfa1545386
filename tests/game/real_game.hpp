#pragma once
// The real game data and handlers, for tests that drive the application through the runner directly.
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <sstream>

#include "Game/game.hpp"
#include "platform/data/loader.hpp"
#include "platform/runtime/runner.hpp"

namespace pellomar_test {

class SilentHost : public pm::Host {
public:
    int window_width() const override { return 1024; }
    int window_height() const override { return 768; }
    void set_window_size(int, int) override {}
    void open_url(const std::string&) override {}
};

inline const pm::data::GameData& real_data() {
    static const pm::data::GameData data = pm::data::load_game(std::filesystem::path(PELLOMAR_SOURCE_DIR) / "data");
    return data;
}

// The centre of the instance's collision mask in room coordinates; nothing when its object has no sprite.
inline std::optional<std::pair<double, double>> mask_centre(const pm::InstanceState& inst) {
    const std::optional<pm::RoomRect> mask = pm::mask_in_room(real_data(), inst);
    if (!mask) return std::nullopt;
    return std::pair{mask->centre_x(), mask->centre_y()};
}

struct RealGame {
    pm::Registry registry;
    SilentHost host;
    std::ostringstream console;
    std::unique_ptr<pm::Runner> runner;

    RealGame() {
        game::register_all(registry);
        runner = std::make_unique<pm::Runner>(real_data(), registry, host, console, true);
        runner->start();
    }

    // Releases the left button over the centre of the first instance of `object`, in one frame, and runs
    // one more frame with the pointer still there.
    void click(const char* object) {
        const auto [x, y] = *mask_centre(*runner->first_of_object(real_data().find_object(object)));
        runner->frame({x, y, true, {}, {}});
        runner->frame({x, y, false, {}, {}});
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) runner->frame({});
    }

    const std::string& room() const { return runner->current_room().name; }
};

}  // namespace pellomar_test
