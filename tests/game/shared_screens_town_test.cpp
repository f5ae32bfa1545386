// The shared screens opened from the book store and the city, on the real game data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/common/language.hpp"
#include "Game/common/shared_screen.hpp"
#include "platform/scenario/scenario.hpp"
#include "tests/game/real_game.hpp"
#include "tests/temp_folder.hpp"

namespace {

using pm::data::GameData;

// Runs a scenario on the real game; on failure, the driver's message.
std::string run(const std::string& script) {
    pellomar_test::TempFolder folder;
    std::filesystem::path file = folder.path() / "town.scn";
    std::ofstream(file) << script;
    pm::ScenarioOptions options{file, std::nullopt};
    if (const char* shots = std::getenv("PELLOMAR_SCREENSHOT_DIR")) options.screenshot_dir = shots;
    pm::Registry registry;
    game::register_all(registry);
    std::ostringstream out, err;
    pm::ScenarioStatus status = pm::run_scenario(pellomar_test::real_data(), registry, options, out, err);
    return status == pm::scenario_passed ? "" : err.str() + out.str();
}

const char* to_town_en = "click o1_title_button_start\nclick 500 300\nexpect room r4_town\n";
const char* to_town_fr = "click o1_title_button_language\nclick o1_title_button_start\nclick 500 300\n";
const char* to_city_en = "click o1_title_button_start\nclick 700 100\nexpect room r5_city\n";

TEST(SharedScreensFromTheTown, OriginBackgroundsAndReturns) {
    struct Case {
        const char* name;
        const char* script;
    };
    const std::string store = std::string(to_town_en) + "click o4_book_store\nexpect room r44_book_store\n";
    const std::string city = to_city_en;
    const Case cases[] = {
        {"fact box from the book store",
         "click o44_facts_box\nexpect room r_fact_box\nexpect global previous_room @r44_book_store\n"
         "expect layer Background_book_store visible\nexpect layer Background_school hidden\n"
         "frame\nscreenshot fact_box_book_store_en.png\n"
         "click ox_fact_box_button_close\nexpect room r44_book_store\n"},
        {"glossary from the book store",
         "click o44_glossary\nexpect room r_glossary\nexpect layer Background_book_store visible\n"
         "expect layer Background_school hidden\nframe\nscreenshot glossary_book_store_en.png\n"
         "click ox_glossary_button_close\nexpect room r44_book_store\n"},
        {"quiz from the book store",
         "click o44_quiz\nexpect room r_quiz\nexpect layer Background visible\nexpect layer Intro visible\n"
         "click 100439\nclick ox_quiz_button_back\nexpect room r44_book_store\n"},
        {"further information from the book store",
         "click o44_further_information\nexpect room r_further_information\n"
         "expect layer Background_book_store visible\nexpect layer Background_city hidden\n"
         "expect background Slides 0\nclick ox_further_information_button_close\nexpect room r44_book_store\n"
         "expect global previous_room @r44_book_store\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(store + c.script), "") << c.name;

    EXPECT_EQ(run(city +
                  "click o5_button_further_information\nexpect room r_further_information\n"
                  "expect global previous_room @r5_city\nexpect layer Background_city visible\n"
                  "expect layer Background_book_store hidden\nframe\nscreenshot further_information_city_en.png\n"
                  "point ox_further_information_button_close\nframe\n"
                  "expect ox_further_information_button_close image_index 1\nmouse 500 740\nframe\n"
                  "expect ox_further_information_button_close image_index 0\n"
                  "click ox_further_information_button_close\nexpect room r5_city\n"
                  // Back on the shelf from the city, its first page is shown again.
                  "click o5_button_further_information\nexpect background Slides 0\nexpect layer Background_city visible\n"),
              "")
        << "further information from the city";

    // The quiz opened from the school, then the glossary from the book store: it returns to the book store.
    EXPECT_EQ(run("click o1_title_button_start\nclick 300 500\nclick 100192\nclick o34_quiz\n"
                  "click ox_quiz_button_back\nexpect room r304_school\nclick o30_button_back_to_village\n"
                  "click o0_button_main_menu\nclick 500 300\nclick o4_book_store\nclick o44_glossary\n"
                  "expect layer Background_book_store visible\nclick ox_glossary_button_close\n"
                  "expect room r44_book_store\n"),
              "")
        << "previous_room across rooms";
}

struct Area {
    int page;
    double x1, y1, x2, y2;
    const char* file;
};

// The documents of the shelf, page by page, with their rectangles (every edge inside).
const Area areas[] = {
    {0, 298, 158, 483, 408,
     "WHO-FAO-OIE-Guidelines-for-the-surveillance-prevention-and-control-of-taeniosis-cysticecosis-Tov.pdf"},
    {0, 540, 158, 715, 408, "Manual-on-meat-inspection-for-developing-countries-Brastow-2000.pdf"},
    {0, 294, 436, 488, 679, "Good-practices-for-the-meat-industry-FAO-2004.pdf"},
    {0, 546, 436, 724, 679, "Training-Manual-on-hygienic-pork-production-and-marketing-ILRI-2011.pdf"},
    {1, 291, 156, 482, 404,
     "Farmers-Hand-Book-on-Pig-Production-For-the-small-holders-at-village-level-FAO-Nepal-2009.pdf"},
    {1, 540, 158, 720, 403, "Small-scale-pig-production-handbook-for-eastern-and-southern-Africa-SLIPP-2012.pdf"},
    {1, 297, 424, 484, 679, "Traning-Manual-on-Small-holders-pig-management-ILRI-2011.pdf"},
    {1, 541, 446, 720, 679, "Pigs-for-prosperity-FAO-2011.pdf"},
    {2, 207, 179, 381, 415, "First-report-on-Neglected-Zoonotic-Diseases-WHO-2005.pdf"},
    {2, 423, 162, 602, 412, "Second-report-on-Neglected-Zoonotic-Diseases-WHO-2007.pdf"},
    {2, 638, 160, 817, 415, "Third-report-on-Neglected-Zoonotic-Diseases-WHO-2010.pdf"},
    {2, 202, 434, 386, 680, "A-roadmap-for-implementation-WHO-2012.pdf"},
    {2, 426, 437, 603, 680, "First-WHO-report-on-Neglected-Tropical-Diseases.pdf"},
};

std::string click(double x, double y) {
    std::ostringstream s;
    s << "click " << x << " " << y << "\n";
    return s.str();
}

// Releases on the four corners of each area of the page open its document, once each; one unit outside
// each edge opens nothing.
std::string edges_of_page(int page) {
    std::string s;
    for (const Area& a : areas) {
        if (a.page != page) continue;
        for (auto [x, y] : {std::pair{a.x1, a.y1}, {a.x2, a.y1}, {a.x1, a.y2}, {a.x2, a.y2}})
            s += click(x, y) + "expect url " + a.file + "\nexpect urls 0\n";
        double mid_x = (a.x1 + a.x2) / 2, mid_y = (a.y1 + a.y2) / 2;
        for (auto [x, y] : {std::pair{a.x1 - 1, mid_y}, {a.x2 + 1, mid_y}, {mid_x, a.y1 - 1}, {mid_x, a.y2 + 1}})
            s += click(x, y) + "expect urls 0\n";
    }
    return s;
}

std::string shelf_walk(int language) {
    const std::string L = std::to_string(language);
    auto frame = [&](int page) { return std::to_string(page + 3 * language); };
    std::string s = (language == 0 ? std::string(to_town_en) : std::string(to_town_fr)) +
                    "click o4_book_store\nclick o44_further_information\nexpect room r_further_information\n";
    s += "expect background Slides " + frame(0) + "\nexpect 100363 visible 0\nexpect 100362 visible 1\n";
    s += "expect 100362 image_index " + std::to_string(2 * language) + "\n";
    s += "frame\nscreenshot further_information_page_0_" + L + ".png\n";
    // Entering opens nothing, and nor does a release outside every area.
    s += "expect urls 0\n" + click(100, 100) + click(900, 600) + "expect urls 0\n";
    s += edges_of_page(0);
    // The hidden previous button computes page -1 and changes nothing.
    s += "click 100363\nexpect background Slides " + frame(0) + "\nexpect 100363 visible 0\nexpect urls 0\n";
    // Next: page 1; the previous button shows; the release opens nothing on either page.
    s += "point 100362\nframe\nexpect 100362 image_index " + std::to_string(2 * language + 1) + "\n";
    s += "click 100362\nexpect background Slides " + frame(1) + "\nexpect 100363 visible 1\nexpect 100362 visible 1\n";
    s += "expect urls 0\nexpect ox_further_information_download_control current_frame 1\n";
    s += "screenshot further_information_page_1_" + L + ".png\n";
    // The same point opens the document of the page shown: the guidelines on page 0, the handbook on page 1.
    s += click(400, 300) + "expect url " + areas[4].file + "\n";
    s += edges_of_page(1);
    // Holding the button down opens nothing until it is released.
    s += "mouse 400 300\ndown\nframe 3\nexpect urls 0\nup\nframe\nexpect url " + std::string(areas[4].file) + "\n";
    // Next to the last page, which hides the next button; a release there computes a page past the end.
    s += "click 100362\nexpect background Slides " + frame(2) + "\nexpect 100362 visible 0\nexpect urls 0\n";
    s += "screenshot further_information_page_2_" + L + ".png\n";
    s += "click 100362\nexpect background Slides " + frame(2) + "\nexpect urls 0\n";
    s += edges_of_page(2);
    // The free place below the third report opens nothing.
    s += click(639, 438) + click(727, 560) + click(816, 682) + "expect urls 0\n";
    // Previous from the last page shows the next button again; back on page 0 it hides itself.
    s += "click 100363\nexpect background Slides " + frame(1) + "\nexpect 100362 visible 1\n";
    s += "click 100363\nexpect background Slides " + frame(0) + "\nexpect 100363 visible 0\nexpect urls 0\n";
    s += click(400, 300) + "expect url " + areas[0].file + "\n";
    return s;
}

TEST(SharedScreensFromTheTown, FurtherInformationPagesAndDocuments) {
    for (int language : {0, 1}) EXPECT_EQ(run(shelf_walk(language)), "") << "language " << language;
}

TEST(SharedScreensFromTheTown, PagingButtonsLieOutsideEveryArea) {
    const GameData& game = pellomar_test::real_data();
    const auto& room = game.rooms[std::size_t(game.find_room("r_further_information"))];
    for (const auto& placed : room.instances) {
        const auto& object = game.objects[std::size_t(placed.object)];
        if (object.name != "ox_further_information_button_next" && object.name != "ox_further_information_button_previous")
            continue;
        const pm::RoomRect mask = pm::mask_in_room(game.sprites[std::size_t(object.sprite)], placed.x, placed.y,
                                                   placed.xscale, placed.yscale);
        for (const Area& a : areas)
            EXPECT_TRUE(mask.right <= a.x1 || mask.left > a.x2 || mask.bottom <= a.y1 || mask.top > a.y2)
                << object.name << " overlaps the area of " << a.file;
    }
}

}  // namespace
