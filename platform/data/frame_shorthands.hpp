#pragma once
// The frames of a sprite, read from the one frame description it holds: 'frames', which lists them,
// or one of the shorthands that lay them out per language (language_image, language_button,
// language_pages) or give a button its two pictures (two_frame). docs/game-data.md describes each.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/game_data.hpp"
#include "platform/data/value_checks.hpp"
#include "platform/data/yaml_reader.hpp"

namespace pm::data::detail {

// The languages (0 English, 1 French) and the catalog file of each.
constexpr int language_count = 2;
constexpr std::array<std::string_view, language_count> catalog_files{"lang/en.yaml", "lang/fr.yaml"};

// An art file as a frame first names it.
struct NamedPicture {
    std::string art;
    SourcePos where;  // where it is first named
    std::string context;
};

// The art files that frames name, each once: in the order they are first named, with what is wrong
// with each once it has been looked at, and what they hold together.
struct ArtFiles {
    std::map<std::string, std::optional<std::string>> faults;  // art -> what is wrong with it
    std::vector<NamedPicture> in_order;
    ArtTotals totals;
};

// Checks that `art`, the value of `key`, names a relative path inside art/ of a file within the bounds,
// and notes it in `files` for the look-over at the end of the load.
void check_art(const Fields& fields, std::string_view key, const std::string& art, const GameData& data,
               ArtFiles& files);

// The frames of `sprite`, whose pictures fill `whole`: messages and styles must be known to `data`,
// and every art file named is checked and noted in `art`.
std::vector<Frame> read_frames(const Fields& sprite, const Box& whole, const GameData& data, ArtFiles& art);

}  // namespace pm::data::detail
