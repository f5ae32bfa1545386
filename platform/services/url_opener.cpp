#include "platform/services/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>

extern char** environ;

namespace pm {

namespace {

constexpr const char* opener = "xdg-open";

std::string failure(int status) {
    if (WIFEXITED(status)) return std::string(opener) + " failed with status " + std::to_string(WEXITSTATUS(status));
    return std::string(opener) + " was ended by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace

UrlOpener::UrlOpener(Report report)
    : report_(std::move(report)), watcher_([this](std::stop_token stop) { watch(stop); }) {}

bool UrlOpener::open(const std::string& url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) {
        report("cannot open " + url + ": only http and https URLs are opened");
        return false;
    }
    std::string program = opener;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (int error = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ); error != 0) {
        report("cannot open " + url + ": " + opener + " could not be started: " + std::strerror(error));
        return false;
    }
    std::lock_guard lock(mutex_);
    started_.push_back({pid, url});
    opened_.notify_one();
    return true;
}

void UrlOpener::report(const std::string& line) {
    std::lock_guard lock(mutex_);
    report_(line);
}

// Sleeps while no opener runs; else looks every 50 ms for those that ended. Openers still running when
// this stops are left to run on.
void UrlOpener::watch(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested() && opened_.wait(lock, stop, [this] { return !started_.empty(); })) {
        reap_finished();
        opened_.wait_for(lock, stop, std::chrono::milliseconds(50), [] { return false; });
    }
}

void UrlOpener::reap_finished() {
    std::erase_if(started_, [this](const Started& s) {
        int status = 0;
        pid_t done = waitpid(s.pid, &status, WNOHANG);
        if (done == 0) return false;
        if (done == s.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            report_("cannot open " + s.url + ": " + failure(status));
        return true;
    });
}

}  // namespace pm
