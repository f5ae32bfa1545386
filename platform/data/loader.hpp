#pragma once
// Loads and validates the game data folder (docs/game-data.md). loader.cpp holds the loading sequence;
// yaml_reader reads the YAML files field by field (and defines LoadError), frame_shorthands reads a
// sprite's frames, and value_checks checks single values (and defines quoted and valid_documents_host).
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/data/game_data.hpp"

namespace pm::data {

// A fault in the game data: the file (relative to the data folder), the 1-based line (0 when the fault
// concerns a whole file) and what is wrong. what() reads "FILE:LINE: MESSAGE".
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, int line, std::string message);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    int line_;
    std::string message_;
};

// A value quoted for a message: cut after about 100 bytes ("..."), control characters and bytes that
// are not UTF-8 written as \xNN.
std::string quoted(std::string_view text);

// Reads game.yaml, every room file, both catalogs, and checks that every art file exists.
GameData load_game(const std::filesystem::path& folder);

// Checks a documents host: letters, digits, dots and hyphens, with an optional :port (1..65535).
bool valid_documents_host(const std::string& host);

}  // namespace pm::data
