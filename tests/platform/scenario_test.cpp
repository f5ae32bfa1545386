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

    struct Outcome {
        ScenarioStatus status;
        std::string err;
        std::string out;
    };

    Outcome run(const Script& script) {
        std::ostringstream out, err;
        ScenarioStatus status = run_scenario(game_.data(), registry_, {script.path(), std::nullopt}, out, err);
        return {status, err.str(), out.str()};
    }

private:
    fixture::Game game_;
    Registry registry_;
};

TEST_F(ScenarioRun, StatusAndReportOfEachOutcome) {
    struct Case {
        const char* name;
        const char* script;
        ScenarioStatus status;
        int line;           // of the report; 0: no report
        const char* what;   // in the report
    };
    const Case cases[] = {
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
    for (const auto& c : cases) {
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

TEST_F(ScenarioRun, ConsoleLinesAndUrlsStillReachTheOutput) {
    Script script("key subtract\nkey add\nframe\nexpect console layer_set_visible()\n");
    const Outcome outcome = run(script);
    EXPECT_EQ(outcome.status, scenario_passed) << outcome.err;
    EXPECT_EQ(outcome.out,
              "layer_set_visible() - could not find specified layer \"Nowhere\" in room r_first\n"
              "url_open: https://docs.example.org/uploads/a.pdf\n");
}

}  // namespace
}  // namespace pm
