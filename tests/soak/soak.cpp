#include "tests/soak/soak.hpp"

#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "platform/runtime/runner.hpp"
#include "tests/game/real_game.hpp"

namespace pellomar_soak {

namespace {

// Chooses each frame's input: mostly a pointer over an instance that reacts to something, sometimes a
// point anywhere; a release in about one frame of six; now and then a key, and the zoom keys held for a
// while.
class RandomUser {
public:
    RandomUser(const pm::data::GameData& game, const pm::Registry& registry, std::uint32_t seed)
        : game_(game), random_(seed) {
        for (const auto& entry : registry.entries()) acting_.insert(game.find_object(entry.object));
    }

    pm::FrameInput next(pm::Runner& runner) {
        pm::FrameInput input;
        if (chance(0.3)) aim(runner);
        input.pointer_x = x_;
        input.pointer_y = y_;
        input.left_released = chance(1.0 / 6);
        if (chance(0.02)) input.pressed.push_back(keys_[pick(std::size(keys_))]);
        if (chance(0.01)) held_ = held_ ? 0 : zoom_keys_[pick(2)];
        if (held_) input.held.push_back(held_);
        return input;
    }

private:
    static constexpr int keys_[] = {pm::vk_space, pm::vk_escape, pm::vk_add, pm::vk_subtract};
    static constexpr int zoom_keys_[] = {pm::vk_add, pm::vk_subtract};
    const pm::data::GameData& game_;
    std::mt19937 random_;
    std::set<int> acting_;  // objects with a handler
    double x_ = 512, y_ = 384;
    int held_ = 0;

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    // The pointer goes to a point inside the mask of a reacting instance of the room, or anywhere.
    void aim(pm::Runner& runner) {
        std::vector<const pm::InstanceState*> targets;
        for (const auto& placed : runner.current_room().instances)
            if (acting_.contains(placed.object) && game_.objects[std::size_t(placed.object)].sprite >= 0)
                if (const auto* inst = runner.find_instance(placed.id)) targets.push_back(inst);
        std::uniform_real_distribution<double> unit(0, 1);
        if (targets.empty() || chance(0.2)) {
            x_ = unit(random_) * game_.settings.design_width;
            y_ = unit(random_) * game_.settings.design_height;
            return;
        }
        const pm::InstanceState& inst = *targets[pick(targets.size())];
        const pm::RoomRect mask = *pm::mask_in_room(game_, inst);
        x_ = mask.left + unit(random_) * (mask.right - mask.left);
        y_ = mask.top + unit(random_) * (mask.bottom - mask.top);
        // The pointer reaches the runner in port pixels through view 0.
        if (const auto& camera = runner.camera()) {
            x_ = (x_ - camera->x) * game_.settings.design_width / camera->width;
            y_ = (y_ - camera->y) * game_.settings.design_height / camera->height;
        }
    }
};

}  // namespace

SoakReport soak(const pm::data::GameData& game, const pm::Registry& registry, long frames, std::uint32_t seed) {
    pellomar_test::SilentHost host;
    std::ostringstream console;
    pm::Runner runner(game, registry, host, console, true);
    RandomUser user(game, registry, seed);
    SoakReport report;
    runner.start();
    for (; report.frames < frames && !runner.stopped(); ++report.frames) {
        ++report.frames_in_room[runner.current_room().name];
        if (auto language = runner.global("current_language")) ++report.frames_in_language[int(language->number())];
        runner.frame(user.next(runner));
        console.str({});  // the console is not kept: a long run would grow it without end
    }
    runner.end();
    if (runner.error()) report.error = *runner.error();
    return report;
}

}  // namespace pellomar_soak
