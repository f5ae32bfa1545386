#include "platform/services/url_opener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Runs open_in_browser with the recording opener of tests/bin first on PATH; returns what it recorded.
struct OpenerFixture : ::testing::Test {
    std::filesystem::path log = std::filesystem::temp_directory_path() / ("pellomar-url-" + std::to_string(::getpid()));
    std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";

    void SetUp() override {
        std::filesystem::remove(log);
        ::setenv("PATH", (std::string(PELLOMAR_TEST_DIR) + "/bin:" + saved_path).c_str(), 1);
        ::setenv("PELLOMAR_URL_LOG", log.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path.c_str(), 1);
        std::filesystem::remove(log);
    }
    // The opener runs in a process of its own; wait a little for its line.
    std::string recorded() {
        for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log);
        std::string line;
        std::getline(in, line);
        return line;
    }
};

TEST_F(OpenerFixture, HandsAnHttpsUrlToTheOpenerAsOneArgument) {
    const std::string url = "https://documents.pellomar.org/wp-content/uploads/2021/05/a b;echo x.pdf";
    EXPECT_TRUE(pm::open_in_browser(url));
    EXPECT_EQ(recorded(), url);
}

TEST_F(OpenerFixture, RefusesOtherSchemes) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", ""}) {
        EXPECT_FALSE(pm::open_in_browser(url)) << url;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
