// Fuzzes the game data loader: the input stands in for one YAML file (the first byte picks which) of a
// small game made from the real data: the title and the main menu with the start-up's objects and texts,
// and every picture replaced by a tiny valid SVG file, so that each run is quick. Every input
// must load or be refused with a LoadError; nothing else may escape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/loader.hpp"
#include "tests/fuzz/fuzz_folder.hpp"

namespace {

namespace fs = std::filesystem;

// The files an input may stand in for, numbered as the seeds' first byte numbers them.
constexpr std::array<std::string_view, 6> replaceable = {"game.yaml",          "objects/startup.yaml",
                                                         "rooms/r1_title.yaml", "rooms/r2_main_menu.yaml",
                                                         "lang/en.yaml",        "lang/fr.yaml"};

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SmallGame {
    pellomar_fuzz::ScratchFolder folder{"pellomar-loader-fuzz"};
    std::vector<std::string> originals;

    SmallGame() {
        const fs::path source = fs::path(PELLOMAR_SOURCE_DIR) / "data";
        for (const auto& entry : fs::recursive_directory_iterator(source))
            if (entry.is_regular_file() && entry.path().extension() == ".svg")
                folder.write(fs::relative(entry.path(), source),
                             R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
        std::string game = read(source / "game.yaml");
        game = game.substr(0, game.find("object_files:")) +
               "object_files: [objects/startup.yaml]\nrooms: [r1_title, r2_main_menu]\n";
        for (const std::string_view file : replaceable) {
            std::string text = file == "game.yaml" ? game : read(source / file);
            // The catalogs keep the start-up's texts, which come first, up to the village's.
            if (file.starts_with("lang/")) text = text.substr(0, text.find("\n# ---- Village")) + "\n";
            originals.push_back(text);
            folder.write(file, originals.back());
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SmallGame game;
    if (size == 0) return 0;
    const std::size_t which = data[0] % replaceable.size();
    game.folder.write(replaceable[which], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        pm::data::load_game(game.folder.path());
    } catch (const pm::data::LoadError&) {
    }
    game.folder.write(replaceable[which], game.originals[which]);
    return 0;
}
