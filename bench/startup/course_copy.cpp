#include "bench/startup/course_copy.hpp"

#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace pellomar_bench {
namespace {

namespace fs = std::filesystem;

const std::regex section_sprite{R"(s4\d+_slides_\d+)"};
constexpr const char* topic_objects = "objects/topic_slides.yaml";

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Copy `copy` of a page: its pictures and its message ids get the suffix "_copyN".
class PageCopier {
public:
    PageCopier(const fs::path& folder, std::map<std::string, std::string>& messages)
        : folder_(folder), messages_(messages) {}

    YAML::Node copy(const YAML::Node& page, int copy) {
        YAML::Node result = YAML::Clone(page);
        const std::string suffix = "_copy" + std::to_string(copy);
        if (result["art"]) result["art"] = art(result["art"].as<std::string>(), suffix);
        if (result["arts"])
            for (std::size_t i = 0; i < result["arts"].size(); ++i)
                result["arts"][i] = art(result["arts"][i].as<std::string>(), suffix);
        if (result["text"]) result["text"] = message(result["text"].as<std::string>(), suffix);
        if (result["texts"])
            for (YAML::Node text : result["texts"]) text["text"] = message(text["text"].as<std::string>(), suffix);
        return result;
    }

private:
    const fs::path& folder_;
    std::map<std::string, std::string>& messages_;  // new id -> the id it copies

    std::string art(const std::string& name, const std::string& suffix) {
        const fs::path original(name);
        const std::string copied = (original.parent_path() / (original.stem().string() + suffix + ".svg")).string();
        fs::copy_file(folder_ / "art" / original, folder_ / "art" / copied, fs::copy_options::overwrite_existing);
        return copied;
    }

    std::string message(const std::string& id, const std::string& suffix) {
        messages_.emplace(id + suffix, id);
        return id + suffix;
    }
};

// Adds the copied messages to a catalog, each with the text of the message it copies.
void extend_catalog(const fs::path& file, const std::map<std::string, std::string>& messages) {
    std::string text = read(file);
    const YAML::Node catalog = YAML::Load(text);
    YAML::Emitter added;
    added << YAML::BeginMap;
    for (const auto& [id, original] : messages) added << YAML::Key << id << YAML::Value << catalog[original].as<std::string>();
    added << YAML::EndMap;
    write(file, text + "\n" + added.c_str() + "\n");
}

}  // namespace

CourseCopy::CourseCopy(const fs::path& data, int times)
    : folder_(fs::temp_directory_path() / ("pellomar_course_x" + std::to_string(times) + "_" + std::to_string(getpid()))) {
    fs::remove_all(folder_);
    fs::copy(data, folder_, fs::copy_options::recursive);
    YAML::Node objects = YAML::Load(read(folder_ / topic_objects));
    std::map<std::string, std::string> messages;
    PageCopier copier(folder_, messages);
    for (auto sprite : objects["sprites"]) {
        if (!std::regex_match(sprite.first.as<std::string>(), section_sprite)) continue;
        YAML::Node pages = sprite.second["language_pages"]["pages"];
        YAML::Node more(YAML::NodeType::Sequence);
        for (const YAML::Node& page : pages) {
            ++topic_pages_;
            more.push_back(page);
            for (int copy = 1; copy < times; ++copy) more.push_back(copier.copy(page, copy));
        }
        sprite.second["language_pages"]["pages"] = more;
    }
    topic_pages_ *= times;
    write(folder_ / topic_objects, YAML::Dump(objects) + "\n");
    for (const char* catalog : {"lang/en.yaml", "lang/fr.yaml"}) extend_catalog(folder_ / catalog, messages);
}

CourseCopy::~CourseCopy() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace pellomar_bench
