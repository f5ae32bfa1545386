#include "platform/services/url_opener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_folder.hpp"

namespace {

const std::string document = "https://documents.pellomar.org/wp-content/uploads/2021/05/a b;echo x.pdf";

// Runs a UrlOpener with the recording opener of tests/bin first on PATH; keeps what the opener recorded
// and what the UrlOpener reported.
struct OpenerFixture : ::testing::Test {
    pellomar_test::TempFolder folder;
    std::filesystem::path log = folder.path() / "urls";
    std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::mutex mutex;
    std::vector<std::string> reports;
    pm::UrlOpener opener{[this](const std::string& line) {
        std::lock_guard lock(mutex);
        reports.push_back(line);
    }};

    void SetUp() override {
        ::setenv("PATH", (std::string(PELLOMAR_TEST_DIR) + "/bin:" + saved_path).c_str(), 1);
        ::setenv("PELLOMAR_URL_LOG", log.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path.c_str(), 1);
        ::unsetenv("PELLOMAR_URL_STATUS");
    }
    // The opener runs in a process of its own, which creates the log before it writes its line: wait a
    // little for a whole line.
    std::string recorded() {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(log);
            std::string line;
            if (std::getline(in, line) && !in.eof()) return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
    // Waits a little for the first report; empty when there is none.
    std::string first_report(int tries = 200) {
        for (int i = 0; i < tries; ++i) {
            {
                std::lock_guard lock(mutex);
                if (!reports.empty()) return reports.front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
};

TEST_F(OpenerFixture, HandsAnHttpsUrlToTheOpenerAsOneArgument) {
    EXPECT_TRUE(opener.open(document));
    EXPECT_EQ(recorded(), document);
    EXPECT_EQ(first_report(30), "");
}

TEST_F(OpenerFixture, RefusesOtherSchemesAndSaysSo) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", ""}) {
        EXPECT_FALSE(opener.open(url)) << url;
        std::lock_guard lock(mutex);
        ASSERT_FALSE(reports.empty()) << url;
        EXPECT_EQ(reports.back(), "cannot open " + std::string(url) + ": only http and https URLs are opened");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(OpenerFixture, AMissingOpenerIsReportedWithTheUrl) {
    ::setenv("PATH", folder.path().c_str(), 1);  // a folder without xdg-open
    EXPECT_FALSE(opener.open(document));
    EXPECT_EQ(first_report(), "cannot open " + document + ": xdg-open could not be started: No such file or directory");
}

TEST_F(OpenerFixture, AFailingOpenerIsReportedWithTheUrl) {
    ::setenv("PELLOMAR_URL_STATUS", "3", 1);
    EXPECT_TRUE(opener.open(document));
    EXPECT_EQ(first_report(), "cannot open " + document + ": xdg-open failed with status 3");
    EXPECT_EQ(recorded(), document);
}

}  // namespace
