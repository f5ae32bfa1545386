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

TEST(ScenarioParse, ReadsCommandsWithTheirLines) {
    Script script(
        "# start\n"
        "click o_button   # the start button\n"
        "\n"
        "expect global title \"A title\"\n"
        "expect error Unexisting room number: -1\n");
    const auto commands = parse_scenario(script.path());
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[0].words, (std::vector<std::string>{"click", "o_button"}));
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[1].words, (std::vector<std::string>{"expect", "global", "title", "\"A title\""}));
    EXPECT_EQ(commands[2].words, (std::vector<std::string>{"expect", "error", "Unexisting room number: -1"}));
}

// The standard rooms: a release on o_button (100002) counts the click and goes to r_second, one on o_base
// (100001, at 200,0) goes to a room that does not exist; after a release on o_other (100010 in r_second) its
// Game End stops the run.
class ScenarioRun : public ::testing::Test {
protected:
    ScenarioRun() {
        fixture::add_standard_assets(game_);
        fixture::add_standard_rooms(game_);
        registry_.on("o_button", Event::LeftReleased, [](Self&) {
            global_set("clicks", 1);
            room_goto(asset_get_index("r_second"));
        });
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
    };

    Outcome run(const Script& script) {
        std::ostringstream out, err;
        ScenarioStatus status = run_scenario(game_.data(), registry_, {script.path(), std::nullopt}, out, err);
        return {status, err.str()};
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

}  // namespace
}  // namespace pm
