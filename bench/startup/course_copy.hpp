#pragma once
// A larger course made from the real game data for the start-up benchmark: every page of the topic rooms'
// sections is there `times` times, each copy with a picture file and texts of its own, in a temporary
// folder that is removed with the object.
#include <filesystem>

namespace pellomar_bench {

class CourseCopy {
public:
    CourseCopy(const std::filesystem::path& data, int times);
    ~CourseCopy();
    CourseCopy(const CourseCopy&) = delete;
    CourseCopy& operator=(const CourseCopy&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    int topic_pages() const { return topic_pages_; }

private:
    std::filesystem::path folder_;
    int topic_pages_ = 0;
};

}  // namespace pellomar_bench
