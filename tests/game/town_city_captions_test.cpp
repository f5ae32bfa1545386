// The town map's caption strip on long random walks of the pointer: after every frame exactly one
// caption is shown, and it is the one the rule names, worked out here from the shapes alone: the
// building entered last among those under the pointer, else the book store caption while the pointer
// is on its shape, else the default caption. Each rollover shows exactly while the pointer is on it.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "tests/game/real_game.hpp"

namespace {

using pellomar_test::RealGame;

struct Building {
    const char* rollover;
    int caption;
};

// In object order, which is the order of their Mouse Enter events within one step.
constexpr std::array<Building, 4> buildings = {{
    {"o4_slaughter_house", 100382},
    {"o4_veterinary_clinic", 100383},
    {"o4_hospital", 100381},
    {"o4_book_store", 100380},
}};
constexpr int book_store_caption = 100380;
constexpr int default_caption = 100384;
constexpr std::array<int, 5> captions = {100380, 100381, 100382, 100383, 100384};

bool on_shape(const pm::InstanceState& inst, double x, double y) {
    return pm::mask_in_room(pellomar_test::real_data(), inst).value().contains(x, y);
}

// Points worth visiting: each building alone, the clinic and hospital overlap, the book store
// caption's shape, the strip beside it, the sky and the road; and some anywhere.
std::vector<std::pair<double, double>> points(std::mt19937& random) {
    std::vector<std::pair<double, double>> p = {{174, 418}, {429, 474}, {664, 414}, {910, 461}, {530, 450},
                                                {522, 352}, {539, 595}, {900, 730}, {768, 696}, {767, 730},
                                                {500, 730}, {500, 150}, {100, 650}, {1023, 767}, {808, 326}};
    std::uniform_real_distribution<double> x(0, 1024), y(0, 768);
    for (int i = 0; i < 40; ++i) p.emplace_back(std::floor(x(random)), std::floor(y(random)));
    return p;
}

TEST(TownCaptions, ExactlyTheCaptionTheRuleNamesOnRandomWalks) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        RealGame game;
        game.click("o1_title_button_start");
        game.click("o2_main_menu_town_rollover");
        ASSERT_EQ(game.room(), "r4_town");
        std::mt19937 random(seed);
        auto places = points(random);
        std::uniform_int_distribution<std::size_t> pick(0, places.size() - 1);
        std::array<bool, buildings.size()> inside{};
        std::array<long, buildings.size()> entered{};
        long step = 0;
        for (int frame = 0; frame < 400; ++frame) {
            auto [x, y] = places[pick(random)];
            game.runner->frame({x, y, false, {}, {}});
            ++step;
            int expected = default_caption;
            long latest = 0;
            for (std::size_t b = 0; b < buildings.size(); ++b) {
                auto* rollover = game.runner->first_of_object(pellomar_test::real_data().find_object(buildings[b].rollover));
                bool now = on_shape(*rollover, x, y);
                if (now && !inside[b]) entered[b] = step * 10 + long(b);  // later in object order: entered later
                inside[b] = now;
                EXPECT_EQ(rollover->visible, now) << buildings[b].rollover << " at " << x << "," << y << " seed " << seed;
                if (now && entered[b] > latest) latest = entered[b], expected = buildings[b].caption;
            }
            if (expected == default_caption && on_shape(*game.runner->find_instance(book_store_caption), x, y))
                expected = book_store_caption;
            int shown = 0;
            for (int id : captions) {
                bool visible = game.runner->find_instance(id)->visible;
                shown += visible;
                EXPECT_EQ(visible, id == expected) << "caption " << id << " at " << x << "," << y << " seed " << seed;
            }
            ASSERT_EQ(shown, 1) << "at " << x << "," << y << " seed " << seed;
        }
        EXPECT_FALSE(game.runner->stopped()) << game.runner->error().value_or("");
    }
}

}  // namespace
