// Content that the application's code cannot show is refused at start, at the file and line that adds
// it: the real game data with one change, loaded and started with the real handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/real_game.hpp"
#include "tests/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct Change {
    const char* name;
    const char* file;
    const char* from;  // replaced once, where it first occurs
    const char* to;
    const char* refused;  // the text of the line that is refused, its first occurrence in `to`
    const char* fault;
};

const Change changes[] = {
    {"a glossary term in slot 89", "objects/shared_screens.yaml",
     "        - art: shared_screens/glossary_entry_empty.svg\n  sx_glossary_slides:",
     "        - text: glossary.term_01\n  sx_glossary_slides:", "- text: glossary.term_01",
     "frame 89 of object 'ox_glossary_menu_item': slot 89 of the glossary cannot be chosen"},
    {"a glossary text in slot 88", "objects/shared_screens.yaml",
     "        - art: shared_screens/glossary_panel.svg\n        - art: shared_screens/glossary_panel.svg\n",
     "        - text: glossary.text_01\n        - art: shared_screens/glossary_panel.svg\n", "- text: glossary.text_01",
     "frame 88 of object 'ox_glossary_slides': slot 88 of the glossary cannot be chosen"},
    {"a 13th slide of a 12-slide house story", "rooms/r308_pig_trading.yaml", "layers:\n",
     "layers:\n  - name: Backgrounds_13\n    depth: 300\n", "name: Backgrounds_13",
     "layer 'Backgrounds_13': the slide show of o38_slide_control has slides 1 to 12"},
    {"a 10th slide of a 9-slide house story", "rooms/r301_pig_keeping.yaml", "layers:\n",
     "layers:\n  - name: Instances_10\n    depth: 300\n", "name: Instances_10",
     "layer 'Instances_10': the slide show of o31_slide_control has slides 1 to 9"},
    {"an 11th section of a 10-section topic room", "rooms/r431_diagnosis.yaml", "layers:\n",
     "layers:\n  - name: Menu_11\n    depth: 300\n", "name: Menu_11",
     "layer 'Menu_11': the slide show of o431_menu has slides 1 to 10"},
    {"section layers in a room that is not a topic room", "rooms/r446_references.yaml", "layers:\n",
     "layers:\n  - name: Menu_1\n    depth: 300\n", "name: Menu_1",
     "layer 'Menu_1': room r446_references has topic sections but no row in the topic rooms' table"},
    {"a topic section without its slides", "rooms/r433_treatment.yaml",
     "  - name: Menu_2\n    depth: 300\n    visible: false\n    instances:\n      - {id: 100175, object: o433_slides_02,",
     "  - name: Menu_2\n    depth: 300\n    visible: false\n    instances:\n      - {id: 100175, object: o433_slides_01,",
     "name: Menu_2", "layer 'Menu_2': section 2 of r433_treatment needs its pages o433_slides_02 in the room"},
};

std::string read(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

TEST(ReachableContent, ContentTheCodeCannotShowIsRefusedWhereItIsAdded) {
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const pellomar_test::TempFolder folder{"pellomar-reach"};
        const fs::path data = folder.path() / "data";
        fs::copy(fs::path(PELLOMAR_SOURCE_DIR) / "data", data, fs::copy_options::recursive);
        std::string text = read(data / change.file);
        const std::size_t at = text.find(change.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string_view(change.from).size(), change.to);
        std::ofstream(data / change.file, std::ios::binary) << text;
        const int line = 1 + int(std::count(text.begin(), text.begin() + long(text.find(change.refused, at)), '\n'));

        const pm::data::GameData game = pm::data::load_game(data);
        pm::Registry registry;
        game::register_all(registry);
        pellomar_test::SilentHost host;
        std::ostringstream console;
        try {
            pm::Runner runner(game, registry, host, console, true);
            ADD_FAILURE() << "accepted";
        } catch (const pm::data::LoadError& e) {
            EXPECT_EQ(e.file(), change.file);
            EXPECT_EQ(e.line(), line) << e.what();
            EXPECT_TRUE(e.message().starts_with(change.fault)) << e.what();
        }
    }
}

}  // namespace
