#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pm {

// Hands http and https URLs to the desktop's opener (xdg-open) without a shell in between. Other
// schemes are refused, so no file or program is ever started from a URL. A URL that could not be
// opened is reported: a refused scheme, an opener that cannot be started, or one that ends in failure.
// The openers are watched from a thread of their own, since one may stay until the browser closes.
class UrlOpener {
public:
    // Receives each report line; called from the watching thread too, one call at a time.
    using Report = std::function<void(const std::string& line)>;
    explicit UrlOpener(Report report);

    // Whether the opener was started.
    bool open(const std::string& url);

private:
    struct Started {
        int pid;
        std::string url;
    };
    Report report_;
    std::mutex mutex_;  // guards started_ and the calls of report_
    std::condition_variable_any opened_;
    std::vector<Started> started_;
    std::jthread watcher_;  // last: it stops and joins before the members it uses go

    void report(const std::string& line);
    void watch(std::stop_token stop);
    void reap_finished();
};

}  // namespace pm
