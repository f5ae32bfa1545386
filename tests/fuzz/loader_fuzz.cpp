// Fuzzes the game data loader: the input stands in for one YAML file of a copy of the real game data
// (the first byte picks which), whose pictures are replaced by tiny valid SVG files so that each run is
// quick. Every input must load or be refused with a LoadError; nothing else may escape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/data/loader.hpp"
#include "tests/fuzz/fuzz_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct GameCopy {
    pellomar_fuzz::ScratchFolder folder{"pellomar-loader-fuzz"};
    std::vector<fs::path> yaml_files;  // relative to the folder
    std::vector<std::string> originals;

    // The YAML files in the order of their paths, as the seeds number them.
    GameCopy() {
        const fs::path source = fs::path(PELLOMAR_SOURCE_DIR) / "data";
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            if (!entry.is_regular_file()) continue;
            const fs::path relative = fs::relative(entry.path(), source);
            if (entry.path().extension() == ".svg") {
                folder.write(relative, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
            } else if (entry.path().extension() == ".yaml") {
                yaml_files.push_back(relative);
            }
        }
        std::ranges::sort(yaml_files, {}, [](const fs::path& p) { return p.string(); });
        for (const fs::path& file : yaml_files) {
            originals.push_back(read(source / file));
            folder.write(file, originals.back());
        }
    }

    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static GameCopy game;
    if (size == 0) return 0;
    const std::size_t which = data[0] % game.yaml_files.size();
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    game.folder.write(game.yaml_files[which], text);
    try {
        pm::data::load_game(game.folder.path());
    } catch (const pm::data::LoadError&) {
    }
    game.folder.write(game.yaml_files[which], game.originals[which]);
    return 0;
}
