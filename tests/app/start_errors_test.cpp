// What a user meets when the program cannot start: the option or folder at fault is named, and in
// window mode the error also shows in a message box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program.hpp"

namespace pellomar_test {
namespace {

// A run of the program with the recording message box of tests/bin first on PATH, and without the
// displays of the desktop the tests may run on, where a real message box would wait for a click.
struct StartRun {
    TempFolder folder{"pellomar-start"};
    std::filesystem::path boxes = folder.path() / "boxes";

    EnvironmentChanges environment(EnvironmentChanges changes = {}) const {
        const char* path = std::getenv("PATH");
        changes.try_emplace("PATH", std::string(PELLOMAR_TEST_DIR) + "/bin:" + (path ? path : ""));
        changes.try_emplace("PELLOMAR_MESSAGE_LOG", boxes.string());
        changes.try_emplace("SDL_VIDEODRIVER", "dummy");
        changes.try_emplace("DISPLAY", std::nullopt);
        changes.try_emplace("WAYLAND_DISPLAY", std::nullopt);
        return changes;
    }
    std::string shown() const {
        std::ifstream in(boxes);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The first line of a text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(StartErrors, ABadCommandLineNamesTheOptionThenShowsTheUsage) {
    const struct {
        std::vector<std::string> args;
        std::string first;
    } cases[] = {
        {{"--frobnicate"}, "pellomar: unknown option --frobnicate"},
        {{"village"}, "pellomar: unknown option village"},
        {{"--data"}, "pellomar: option --data needs a value"},
        {{"--headless", "--script"}, "pellomar: option --script needs a value"},
        {{"--headless"}, "pellomar: option --headless needs --script FILE"},
        {{"--script", "a.scn"}, "pellomar: option --script needs --headless"},
        {{"--screenshot-dir", "shots"}, "pellomar: option --screenshot-dir needs --headless"},
    };
    for (const auto& c : cases) {
        StartRun run;
        Program program(c.args, run.environment());
        EXPECT_EQ(program.wait(), 2) << c.first;
        EXPECT_EQ(first_line(program.err()), c.first);
        EXPECT_NE(program.err().find("usage: pellomar"), std::string::npos) << c.first;
    }
}

TEST(StartErrors, AFolderThatIsNoGameDataFolderIsNamedWithTheDataOption) {
    StartRun run;
    const auto missing = run.folder.path() / "missing";
    const auto empty = run.folder.path() / "empty";
    const auto broken = run.folder.path() / "broken";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(broken);
    std::ofstream(broken / "game.yaml") << "rooms: [\n";  // and nothing else of a game
    const std::string hint = "; --data DIR names the folder that holds game.yaml";
    const struct {
        const char* name;
        std::filesystem::path folder;
        std::string message;  // empty: whatever the loader says
    } cases[] = {
        {"missing", missing, "the game data folder " + missing.string() + " named by --data does not exist" + hint},
        {"empty", empty, empty.string() + " is no game data folder: it holds no game.yaml" + hint},
        {"broken", broken, ""},
    };
    for (const auto& c : cases) {
        for (bool headless : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (headless ? ", headless" : ", window"));
            StartRun each;
            std::vector<std::string> args{"--data", c.folder.string()};
            if (headless) args.insert(args.end(), {"--headless", "--script", "none.scn"});
            Program program(args, each.environment());
            EXPECT_EQ(program.wait(), 2);
            const std::string said = first_line(program.err());
            if (!c.message.empty()) {
                EXPECT_EQ(said, c.message);
            }
            // Only the window shows a message box, with the same text.
            EXPECT_FALSE(said.empty());
            EXPECT_EQ(each.shown().find(said) != std::string::npos, !headless) << each.shown();
        }
    }
}

TEST(StartErrors, WithoutADataFolderBesideTheProgramItNamesTheFoldersSearched) {
    StartRun run;
    const auto lone = run.folder.path() / "bin" / "pellomar";
    std::filesystem::create_directories(lone.parent_path());
    std::filesystem::copy_file(PELLOMAR_PROGRAM, lone);
    std::filesystem::permissions(lone, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    Program program({}, run.environment(), lone.string());
    EXPECT_EQ(program.wait(), 2);
    const std::string expected = "no game data folder was found beside the program: searched " +
                                 (lone.parent_path() / "data").string() + " and " +
                                 (run.folder.path() / "share" / "pellomar" / "data").string() +
                                 "; --data DIR names the folder that holds game.yaml";
    EXPECT_EQ(first_line(program.err()), expected);
    EXPECT_NE(run.shown().find(expected), std::string::npos) << run.shown();
}

TEST(StartErrors, WithoutADisplayTheWindowIsRefusedAndHeadlessModeNamed) {
    StartRun run;
    Program program({}, run.environment({{"SDL_VIDEODRIVER", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}}));
    EXPECT_EQ(program.wait(), 2);
    const std::string expected = "no display was found: the window needs an X11 or Wayland display (DISPLAY or "
                                 "WAYLAND_DISPLAY); pellomar --headless --script FILE runs without one";
    EXPECT_NE(program.err().find(expected), std::string::npos) << program.err();
    EXPECT_NE(run.shown().find(expected), std::string::npos) << run.shown();
}

// Whether the process has a handler of its own for SIGTERM (SDL sets one once it has started).
bool catches_term(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

TEST(StartErrors, AVideoDriverNamedInTheEnvironmentIsUsedEvenIfItShowsNothing) {
    StartRun run;
    Program program({}, run.environment());
    while (program.running() && !catches_term(program.pid())) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(program.running()) << program.err();
    // SDL turns the signal into a quit, as closing the window does.
    ::kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.wait(), 0) << program.err();
    EXPECT_EQ(run.shown(), "");
}

}  // namespace
}  // namespace pellomar_test
