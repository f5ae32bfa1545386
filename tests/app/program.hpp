#pragma once
// Runs the built pellomar program as a user would, with a chosen command line and environment, and
// keeps what it printed. A run that does not end within its time limit is killed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_folder.hpp"

extern char** environ;

namespace pellomar_test {

// The environment of this process with some variables changed; a variable mapped to nothing is removed.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

class Program {
public:
    Program(const std::vector<std::string>& args, const EnvironmentChanges& changes,
            const std::string& program = PELLOMAR_PROGRAM) {
        std::vector<std::string> argv_text{program};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<std::string> env_text = environment(changes);
        std::vector<char*> argv = pointers(argv_text), envp = pointers(env_text);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    int pid() const { return pid_; }

    // The exit status; -1 when the program did not exit by itself within the limit (it is then killed).
    int wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && !status_) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            else if (std::chrono::steady_clock::now() > end) ::kill(pid_, SIGKILL);
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_.value_or(-1);
    }
    bool running() {
        if (pid_ <= 0 || status_) return false;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) != pid_) return true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return false;
    }

    std::string out() const { return read(out_path()); }
    std::string err() const { return read(err_path()); }

private:
    TempFolder folder_{"pellomar-run"};
    pid_t pid_ = -1;
    std::optional<int> status_;

    std::string out_path() const { return (folder_.path() / "stdout").string(); }
    std::string err_path() const { return (folder_.path() / "stderr").string(); }

    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::string> environment(const EnvironmentChanges& changes) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!changes.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
        }
        for (const auto& [name, value] : changes)
            if (value) env.push_back(name + "=" + *value);
        return env;
    }
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> out;
        for (auto& t : texts) out.push_back(t.data());
        out.push_back(nullptr);
        return out;
    }
};

}  // namespace pellomar_test
