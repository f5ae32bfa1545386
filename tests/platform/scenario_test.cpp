#include "platform/scenario/scenario.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/fixture_game.hpp"

namespace pm {
namespace {

// A scenario file in a folder of its own, removed at the end.
class Script {
public:
    explicit Script(const std::string& text) { std::ofstream(path_) << text; }
    const std::filesystem::path& path() const { return path_; }
    std::string where(int line) const { return path_.string() + ":" + std::to_string(line) + ":"; }

private:
    fixture::TempFolder folder_;
    std::filesystem::path path_ = folder_.path() / "script.scn";
};

struct Outcome {
    ScenarioStatus status;
    std::string err;
    std::string out;
};

Outcome run_on(fixture::Game& game, const Registry& registry, const Script& script,
               const std::optional<std::filesystem::path>& screenshots = std::nullopt) {
    std::ostringstream out, err;
    ScenarioStatus status = run_scenario(game.data(), registry, {script.path(), screenshots}, out, err);
    return {status, err.str(), out.str()};
}

// A scenario run on a fixture game, and the status and report it ends with.
struct RunCase {
    const char* name;
    const char* script;
    ScenarioStatus status;
    int line;          // of the report; 0: no report
    const char* what;  // in the report
};

template <std::size_t N, class Run>
void check_cases(const RunCase (&cases)[N], Run run) {
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Script script(c.script);
        const Outcome outcome = run(script);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.line) {
            EXPECT_NE(outcome.err.find(script.where(c.line)), std::string::npos) << outcome.err;
        }
        EXPECT_NE(outcome.err.find(c.what), std::string::npos) << outcome.err;
        if (c.status == scenario_passed) {
            EXPECT_EQ(outcome.err, "");
        }
    }
}

TEST(ScenarioParse, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* name;
        const char* script;
        int line;
        const char* what;
    };
    const Case cases[] = {
        {"unknown command", "frame\nfly 1 2\n", 2, "unknown command \"fly\""},
        {"too few arguments", "# a comment\n\nmouse 10\n", 3, "wrong number of arguments"},
        {"too many arguments", "frame 1 2 3\n", 1, "wrong number of arguments"},
        {"expectation without a value", "expect global clicks\n", 1, "wrong number of arguments"},
        {"expected room missing", "expect room\n", 1, "wrong number of arguments"},
        {"unknown layer state", "expect layer Top shown\n", 1, "unknown state \"shown\""},
        {"unknown video state", "expect video 100001 running\n", 1, "unknown state \"running\""},
        {"unknown key", "frame\nkey enter\n", 2, "unknown key \"enter\""},
        {"unknown held key", "hold shift\n", 1, "unknown key \"shift\""},
        {"screenshot in a folder", "screenshot shots/first.png\n", 1, "plain file name"},
        {"screenshot not png", "screenshot first.jpg\n", 1, "plain file name"},
        {"mouse not a number", "mouse 10 ten\n", 1, "number"},
        {"click not a number", "click 10 ten\n", 1, "number"},
        {"no frames", "frame 0\n", 1, "whole count"},
        {"part of a frame", "frame 1.5\n", 1, "whole count"},
        {"unclosed quote", "expect global name \"abc\n", 1, "unclosed quote"},
        // Numbers the driver turns into an int must fit one.
        {"frames beyond an int", "frame 3000000000\n", 1, "frame: 3000000000 is out of range"},
        {"click beyond an int", "click 1e300 5\n", 1, "click: 1e300 is out of range"},
        {"mouse beyond a double", "mouse 5 1e400\n", 1, "mouse: 1e400 is out of range"},
        {"mouse not finite", "mouse inf 5\n", 1, "mouse: inf is out of range"},
        {"id beyond an int", "expect 3000000000 x 0\n", 1, "instance id: 3000000000 is out of range"},
        {"part of an id", "point 100001.5\n", 1, "instance id needs a whole number"},
        {"value not a number", "expect global g nan\n", 1, "value nan is out of range or not a number"},
        // OBJECT#K
        {"K of 0", "click o1#0\n", 1, "o1#0 needs a whole K of at least 1"},
        {"part of a K", "expect o1#1.5 x 0\n", 1, "o1#1.5 needs a whole K"},
        {"K missing", "point o1#\n", 1, "o1# needs a whole K"},
        {"K not a number", "expect video o1#two playing\n", 1, "o1#two needs a whole K"},
        {"K beyond an int", "click o1#9999999999\n", 1, "o1#9999999999: 9999999999 is out of range"},
        {"object missing before #: a comment", "frame\npoint #3\n", 2, "wrong number of arguments for \"point\""},
        // expect urls, expect console, @NAME
        {"negative url count", "expect urls -1\n", 1, "expect urls needs a whole count of at least 0"},
        {"part of a url count", "expect urls 1.5\n", 1, "whole count"},
        {"url count in words", "expect urls two\n", 1, "whole count"},
        {"two url counts", "expect urls 1 2\n", 1, "wrong number of arguments for \"expect urls\""},
        {"console without text", "expect console\n", 1, "wrong number of arguments"},
        {"asset without a name", "expect global g @\n", 1, "@ needs the name"},
        // Bounds on how long a scenario runs.
        // languages, in L, expect page
        {"languages not first", "frame\nlanguages 0 1\n", 2, "languages must be the first command of the file"},
        {"a language twice", "languages 0 1 0.0\n", 1, "languages lists language 0.0 twice"},
        {"languages without one", "languages\n", 1, "wrong number of arguments for \"languages\""},
        {"languages in words", "languages en fr\n", 1, "languages needs a whole language number of at least 0, found en"},
        {"in without a languages line", "frame\nin 1 frame\n", 2, "in needs a languages line at the top of the file"},
        {"in a language not listed", "languages 0\nin 1 frame\n", 2, "in 1: the languages line does not list it"},
        {"in without a command", "languages 0 1\nin 1\n", 2, "in needs a language and a command"},
        {"in a language in words", "languages 0 1\nin fr frame\n", 2, "in needs a whole language number"},
        {"in within in", "languages 0 1\nin 1 in 0 frame\n", 2, "in needs a command other than in and languages"},
        {"languages within in", "in 0 languages 0\n", 1, "in needs a command other than in and languages"},
        {"in of a bad command", "languages 0 1\nin 1 mouse 10\n", 2, "wrong number of arguments for \"mouse\""},
        {"page in words", "expect page o1 first\n", 1, "expect page needs a whole page number of at least 0, found first"},
        {"page below 0", "expect page o1 -1\n", 1, "whole page number"},
        {"page without a target", "expect page 3\n", 1, "wrong number of arguments for \"expect page\""},
        {"page of a bad target", "expect page o1#0 1\n", 1, "o1#0 needs a whole K"},
        {"background page in words", "expect background_page Back one\n", 1,
         "expect background_page needs a whole page number of at least 0, found one"},
        {"background page without a page", "expect background_page Back\n", 1,
         "wrong number of arguments for \"expect background_page\""},
        {"frames beyond the bound of a command", "frame 100001\n", 1, "frame: 100001 frames in one command"},
        {"a billion frames", "frame\nframe 1000000000\n", 2, "at most 100000 are allowed"},
        {"frames beyond the bound of a scenario", "frame 100000\nframe 100000\nframe 100000\nframe 100000\n"
         "frame 100000\nframe 100000\nframe 100000\nframe 100000\nframe 100000\nframe 100000\nclick 1 1\n",
         11, "the scenario runs more than 1000000 frames in all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script script(c.script);
        try {
            parse_scenario(script.path());
            ADD_FAILURE() << "no parse error";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with(script.where(c.line))) << message;
            EXPECT_NE(message.find(c.what), std::string::npos) << message;
        }
    }
}

TEST(ScenarioParse, RefusesWhatIsNotAScenarioFileOfABoundedSize) {
    const fixture::TempFolder folder;
    const std::filesystem::path large = folder.path() / "large.scn";
    std::ofstream(large) << std::string((1u << 20) - 5, '#') << "\nframe\n";
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder.path(), ": is a folder, not a scenario file"},
        {"/dev/zero", ": the scenario file is larger than 1 MiB"},
        {large, ": the scenario file is larger than 1 MiB"},
        {folder.path() / "missing.scn", ": cannot read the scenario file"},
    };
    for (const auto& [file, what] : cases) {
        SCOPED_TRACE(file.string());
        try {
            parse_scenario(file);
            ADD_FAILURE() << "no parse error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), file.string() + what);
        }
    }
}

TEST(ScenarioParse, AcceptsAByteOrderMarkAndCrlfLineEnds) {
    Script script("\xEF\xBB\xBF" "frame 2\r\nexpect error Unexisting room\r\n\r\nexpect global title \"A\"\r\n");
    const auto commands = parse_scenario(script.path());
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].words, (std::vector<std::string>{"frame", "2"}));
    EXPECT_EQ(commands[1].words, (std::vector<std::string>{"expect", "error", "Unexisting room"}));
    EXPECT_EQ(commands[2].line, 4);
    EXPECT_EQ(commands[2].words, (std::vector<std::string>{"expect", "global", "title", "\"A\""}));
}

TEST(ScenarioParse, ReadsCommandsWithTheirLines) {
    Script script(
        "# start\n"
        "click o_button   # the start button\n"
        "\n"
        "expect global title \"A title\"\n"
        "expect error Unexisting room number: -1\n"
        "expect console layer_set_visible()  - could not\n"
        "expect o_button#2 x @r_first\n");
    const auto commands = parse_scenario(script.path());
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[0].words, (std::vector<std::string>{"click", "o_button"}));
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[1].words, (std::vector<std::string>{"expect", "global", "title", "\"A title\""}));
    EXPECT_EQ(commands[2].words, (std::vector<std::string>{"expect", "error", "Unexisting room number: -1"}));
    EXPECT_EQ(commands[3].words, (std::vector<std::string>{"expect", "console", "layer_set_visible() - could not"}));
    EXPECT_EQ(commands[4].words, (std::vector<std::string>{"expect", "o_button#2", "x", "@r_first"}));
}

TEST(ScenarioParse, ReadsTheLanguagesOfAFile) {
    Script script("languages 0 1\nin 1 expect console a   b\nexpect page o_pages#2 3\nin 0 click 5 5\n");
    const auto commands = parse_scenario(script.path());
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].words, (std::vector<std::string>{"languages", "0", "1"}));
    EXPECT_EQ(commands[1].language, 1);
    EXPECT_EQ(commands[1].words, (std::vector<std::string>{"expect", "console", "a b"}));
    EXPECT_EQ(commands[2].language, std::nullopt);
    EXPECT_EQ(commands[2].words, (std::vector<std::string>{"expect", "page", "o_pages#2", "3"}));
    EXPECT_EQ(commands[3].language, 0);
    EXPECT_EQ(commands[3].words, (std::vector<std::string>{"click", "5", "5"}));
}

// The standard rooms: a release on o_button (100002) counts the click, keeps its id and goes to r_second,
// one on o_base (100001, at 200,0) goes to a room that does not exist; after a release on o_other (100010 in
// r_second) its Game End stops the run. o_plain keeps the room index at its creation and, in r_first and
// r_second, goes to r_third on space, opens a document on add and asks for a missing layer on subtract.
// r_third places three o_button, not in id order. A sprite is named like the object o_plain.
class ScenarioRun : public ::testing::Test {
protected:
    ScenarioRun() {
        fixture::add_standard_assets(game_);
        fixture::add_standard_rooms(game_);
        game_.sprite({"o_plain"});
        game_.room({"r_third",
                    {{"Instances", 0}},
                    {{100022, "o_button", 0, 0}, {100021, "o_button", 300, 0}, {100023, "o_button", 600, 0}}});
        registry_.on("o_button", Event::LeftReleased, [](Self& self) {
            global_set("clicks", 1);
            global_set("clicked", self.id());
            room_goto(asset_get_index("r_second"));
        });
        registry_.on("o_plain", Event::Create, [](Self&) { global_set("room_at_start", room()); });
        registry_.on_key("o_plain", vk_space, [](Self&) { room_goto(asset_get_index("r_third")); });
        registry_.on_key("o_plain", vk_add, [](Self&) { url_open("https://docs.example.org/uploads/a.pdf"); });
        registry_.on_key("o_plain", vk_subtract, [](Self&) { layer_set_visible("Nowhere", true); });
        registry_.on("o_base", Event::LeftReleased, [](Self&) { room_goto(asset_get_index("nope")); });
        registry_.on("o_other", Event::Create, [](Self& self) { self.set("greeting", "hello"); });
        registry_.on("o_other", Event::LeftReleased, [](Self& self) { self.set("broken", 1); });
        registry_.on("o_other", Event::GameEnd, [](Self& self) {
            if (self.has("broken")) global_get("nothing");
        });
    }

    Outcome run(const Script& script) { return run_on(game_, registry_, script); }

private:
    fixture::Game game_;
    Registry registry_;
};

TEST_F(ScenarioRun, StatusAndReportOfEachOutcome) {
    const RunCase cases[] = {
        {"every expectation holds",
         "expect room r_first\n"
         "expect 100001 image_index 2\n"
         "click 100002\n"
         "expect room r_second\n"
         "expect global clicks 1\n"
         "expect o_other greeting \"hello\"\n"
         "expect global missing undefined\n",
         scenario_passed, 0, ""},
        {"room differs", "frame\nexpect room r_second\n", scenario_failed, 2, "room: expected r_second, found r_first"},
        {"variable differs", "frame\nexpect 100001 image_index 1\n", scenario_failed, 2,
         "100001 image_index: expected 1, found 2"},
        {"string differs", "click o_button\nexpect o_other greeting \"bye\"\n", scenario_failed, 2,
         "o_other greeting: expected \"bye\", found \"hello\""},
        {"global missing", "expect global clicks 1\n", scenario_failed, 1, "global clicks: expected 1, found undefined"},
        {"target not in the room", "expect o_other x 0\n", scenario_failed, 1, "o_other is not in room r_first"},
        {"expected runner error", "click 100001\nexpect error Unexisting room number: -1\n", scenario_passed, 0, ""},
        {"command after the runner error", "click 100001\nframe\n", scenario_runner_error, 2,
         "Unexisting room number: -1"},
        {"command after the expected error", "click o_base\nexpect error Unexisting\nmouse 1 1\n",
         scenario_runner_error, 3, "Unexisting room number: -1"},
        {"runner error not expected", "click 100001\n", scenario_runner_error, 0, "Unexisting room number: -1"},
        {"another runner error expected", "click 100001\nexpect error Unable to find\n", scenario_failed, 2,
         "error: expected Unable to find, found Unexisting room number: -1"},
        {"error expected while running", "frame\nexpect error Unexisting\n", scenario_failed, 2,
         "has not stopped"},
        {"runner error at game end", "click o_button\nclick o_other\n", scenario_runner_error, 0,
         "global variable nothing"},
        {"bad script", "frame\nwait 3\n", scenario_bad_input, 2, "unknown command"},
        // OBJECT#K: the K-th instance in ascending instance id
        {"K-th instances by id",
         "key space\nframe\nexpect room r_third\n"
         "expect o_button x 0\nexpect o_button#1 x 300\nexpect o_button#2 x 0\nexpect o_button#3 id 100023\n",
         scenario_passed, 0, ""},
        {"click the second", "key space\nframe\nclick o_button#2\nexpect global clicked 100022\n", scenario_passed,
         0, ""},
        {"point at the third",
         "key space\nframe\npoint o_button#3\ndown\nframe\nup\nframe\nexpect global clicked 100023\n",
         scenario_passed, 0, ""},
        {"video of the first", "key space\nframe\nexpect video o_button#1 playing\n", scenario_failed, 3,
         "video o_button#1: it has no video variable v"},
        {"K past the count", "key space\nframe\nexpect o_button#4 x 0\n", scenario_failed, 3,
         "o_button#4 is not in room r_third, which has 3 instances of o_button"},
        {"K past a single instance", "expect o_button#2 x 0\n", scenario_failed, 1,
         "o_button#2 is not in room r_first, which has 1 instance of o_button"},
        {"K of an absent object", "click o_other#1\n", scenario_failed, 1,
         "o_other#1 is not in room r_first, which has no instance of o_other"},
        {"K of an unknown object", "expect o_none#1 x 0\n", scenario_failed, 1, "no object named o_none"},
        {"K of 0", "frame\nclick o_button#0\n", scenario_bad_input, 2, "o_button#0 needs a whole K of at least 1"},
        // @NAME: objects before sprites, then rooms, as asset_get_index looks them up
        {"room index", "expect global room_at_start @r_first\nclick o_button\nexpect global room_at_start @r_second\n",
         scenario_passed, 0, ""},
        {"object index", "expect 100001 image_index @o_other\n", scenario_passed, 0, ""},
        {"other room index", "expect global room_at_start @r_third\n", scenario_failed, 1,
         "global room_at_start: expected 2, found 0"},
        {"sprite index", "expect 100001 image_index @s_back\n", scenario_failed, 1,
         "100001 image_index: expected 1, found 2"},
        {"object before sprite", "expect background Back @o_plain\n", scenario_failed, 1,
         "background Back: expected 3, found 0"},
        {"unknown asset", "frame\nexpect global room_at_start @r_nowhere\n", scenario_bad_input, 2,
         "unknown asset r_nowhere"},
        // expect urls N: since the previous expect url or expect urls
        {"url counts",
         "expect urls 0\nkey add\nframe\nexpect urls 1\nexpect urls 0\nkey add\nkey add\nframe\nexpect urls 2\n"
         "key add\nframe\nexpect url a.pdf\nexpect urls 0\nkey add\nframe\nexpect urls 1\nexpect url none\n",
         scenario_passed, 0, ""},
        {"fewer urls", "key add\nframe\nexpect urls 2\n", scenario_failed, 3,
         "urls: expected 2, found 1: https://docs.example.org/uploads/a.pdf"},
        {"more urls", "key add\nkey add\nframe\nexpect urls 0\n", scenario_failed, 4, "urls: expected 0, found 2: "},
        // expect console TEXT: a line since the previous expect console
        {"console line", "key subtract\nframe\nexpect console layer_set_visible() - could not find specified layer\n",
         scenario_passed, 0, ""},
        {"no console line", "frame\nexpect console layer_set_visible()\n", scenario_failed, 2,
         "console: expected a line beginning with layer_set_visible(), no console line was printed"},
        {"another console line", "key subtract\nframe\nexpect console layer_get_visible()\n", scenario_failed, 3,
         "console: expected a line beginning with layer_get_visible(), found layer_set_visible() - could not find "
         "specified layer \"Nowhere\" in room r_first"},
        {"console line consumed",
         "key subtract\nframe\nexpect console layer_set_visible()\nframe\nexpect console layer_set_visible()\n",
         scenario_failed, 5, "no console line was printed"},
    };
    check_cases(cases, [&](const Script& script) { return run(script); });
}

TEST_F(ScenarioRun, ConsoleLinesAndUrlsStillReachTheOutput) {
    Script script("key subtract\nkey add\nframe\nexpect console layer_set_visible()\n");
    const Outcome outcome = run(script);
    EXPECT_EQ(outcome.status, scenario_passed) << outcome.err;
    EXPECT_EQ(outcome.out,
              "layer_set_visible() - could not find specified layer \"Nowhere\" in room r_first\n"
              "url_open: https://docs.example.org/uploads/a.pdf\n");
}

// A game in two languages: o_pages shows page 1 of its three a language; o_flag (two frames a language)
// shows its frame at rest and switches the language when clicked, as a title's language button does;
// o_odd's sprite has frames that two languages cannot share and o_none no sprite. Layer Back shows frame
// 4 of s_pages, Odd a frame of s_odd, Bare no background. o_none starts the game in language 0; space
// sets the language to a string.
class ScenarioLanguages : public ::testing::Test {
protected:
    ScenarioLanguages() {
        game_.sprite({"s_pages", 200, 100, 6});
        game_.sprite({"s_flag", 100, 50, 4});
        game_.sprite({"s_odd", 100, 50, 5});
        game_.object({"o_pages", "s_pages"});
        game_.object({"o_flag", "s_flag"});
        game_.object({"o_odd", "s_odd"});
        game_.object({"o_none"});
        game_.room({"r_only",
                    {{"Instances", 0}, {"Back", 100, true, "s_pages", 4}, {"Odd", 110, true, "s_odd"}, {"Bare", 120}},
                    {{100004, "o_none"}, {100001, "o_pages"}, {100002, "o_flag", 300, 0}, {100003, "o_odd", 600, 0}}});
        registry_.on("o_none", Event::Create, [](Self&) { global_set("current_language", 0); });
        registry_.on_key("o_none", vk_space, [](Self&) { global_set("current_language", "fr"); });
        registry_.on("o_flag", Event::LeftReleased,
                     [](Self&) { global_set("current_language", 1 - global_get("current_language").number()); });
        registry_.on("o_pages", Event::Step, [](Self& self) {
            if (Value language = global_get("current_language"); language.is_number())
                self.set("image_index", 3 * language.number() + 1);
        });
        registry_.on("o_flag", Event::Step, [](Self& self) {
            if (Value language = global_get("current_language"); language.is_number())
                self.set("image_index", 2 * language.number());
        });
    }

    Outcome run(const Script& script, const std::optional<std::filesystem::path>& screenshots = std::nullopt) {
        return run_on(game_, registry_, script, screenshots);
    }

private:
    fixture::Game game_;
    Registry registry_;
};

TEST_F(ScenarioLanguages, PagesCountedWithinTheLanguageOfEachRun) {
    const RunCase cases[] = {
        {"a case said once for both languages",
         "languages 0 1\nframe\nin 1 click o_flag\nin 1 expect global current_language 1\nframe\n"
         "expect page o_pages 1\nexpect page 100001 1\nexpect page o_flag 0\nin 0 expect background_page Back 4\n"
         "in 1 expect background_page Back 1\n",
         scenario_passed, 0, ""},
        {"a background page that differs", "expect background_page Back 0\n", scenario_failed, 1,
         "background_page Back: expected 0, found 4 (frame 4, 3 frames a language, language 0)"},
        {"a background page in the run's language only", "languages 1\nexpect background_page Back 1\n",
         scenario_failed, 2, "in language 1: background_page Back: the game's current_language is 0"},
        {"a layer without a background", "expect background_page Bare 0\n", scenario_failed, 1,
         "background_page Bare: no such layer background"},
        {"background frames the languages cannot share", "expect background_page Odd 0\n", scenario_failed, 1,
         "background_page Odd: its sprite s_odd has 5 frames, not the same number in each of the game's 2 languages"},
        {"a page that differs in the second run",
         "languages 0 1\nin 1 click o_flag\nframe\nin 0 expect page o_pages 1\nin 1 expect page o_pages 2\n",
         scenario_failed, 5,
         "in language 1: page o_pages: expected 2, found 1 (image_index 4, 3 frames a language, language 1)"},
        {"a page that differs in the first run", "languages 0 1\nframe\nexpect page o_pages 0\n", scenario_failed, 3,
         "in language 0: page o_pages: expected 0, found 1 (image_index 1, 3 frames a language, language 0)"},
        {"the run's language not chosen", "languages 0 1\nframe\nexpect page o_pages 1\n", scenario_failed, 3,
         "in language 1: page o_pages: the game's current_language is 0, this run is in language 1"},
        {"only the runs in one language", "languages 1\nclick o_flag\nframe\nexpect page o_pages 1\n",
         scenario_passed, 0, ""},
        {"a file in no language counts in the game's",
         "frame\nexpect page o_pages 1\nclick o_flag\nframe\nexpect page o_pages 1\nexpect o_pages image_index 4\n",
         scenario_passed, 0, ""},
        {"the game's language not a number", "key space\nframe\nexpect page o_flag 0\n", scenario_failed, 3,
         "page o_flag: the game's global current_language is \"fr\""},
        {"no sprite", "expect page o_none 0\n", scenario_failed, 1, "page o_none: its object has no sprite and so no pages"},
        {"frames the languages cannot share", "expect page o_odd 0\n", scenario_failed, 1,
         "page o_odd: its sprite s_odd has 5 frames, not the same number in each of the game's 2 languages"},
        {"not in the room", "expect page o_pages#2 0\n", scenario_failed, 1,
         "o_pages#2 is not in room r_only, which has 1 instance of o_pages"},
        {"a language the game has not", "languages 0 2\nframe\n", scenario_bad_input, 1,
         "language 2 is not one of the game's 2 languages, 0 to 1"},
        {"an error at game end in one run", "languages 0 1\nin 1 expect error Unexisting\n", scenario_failed, 2,
         "in language 1: the run has not stopped with an error"},
    };
    check_cases(cases, [&](const Script& script) { return run(script); });
}

TEST_F(ScenarioLanguages, EachRunNamesItsPicturesByItsLanguage) {
    const fixture::TempFolder shots;
    Script script("languages 0 1\nframe\nscreenshot page.png\n");
    const Outcome outcome = run(script, shots.path());
    ASSERT_EQ(outcome.status, scenario_passed) << outcome.err;
    EXPECT_TRUE(std::filesystem::exists(shots.path() / "page_0.png"));
    EXPECT_TRUE(std::filesystem::exists(shots.path() / "page_1.png"));
    EXPECT_FALSE(std::filesystem::exists(shots.path() / "page.png"));
}

}  // namespace
}  // namespace pm
