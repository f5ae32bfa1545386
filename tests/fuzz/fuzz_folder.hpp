#pragma once
// A scratch folder for one fuzzing process, removed when it ends, that takes files of bytes.
#include <filesystem>
#include <fstream>
#include <string_view>

#include "tests/temp_folder.hpp"

namespace pellomar_fuzz {

class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name) : folder_(name) {}

    const std::filesystem::path& path() const { return folder_.path(); }

    // Writes the bytes as the file, below the folder.
    std::filesystem::path write(const std::filesystem::path& file, std::string_view bytes) const {
        const auto target = path() / file;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        return target;
    }

private:
    pellomar_test::TempFolder folder_;
};

}  // namespace pellomar_fuzz
