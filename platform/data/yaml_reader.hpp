#pragma once
// The typed reading of the game data's YAML files: a document that names its file in every fault, the
// bounded count of a text's items before it is parsed, and maps read field by field with the expected
// type named in messages ("sprite 's1': 'size' must be a list of 2 whole numbers" at the key's line).
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/game_data.hpp"
#include "platform/data/loader.hpp"

namespace pm::data::detail {

// A value quoted for a message, so that the message stays one short, readable line.
// Takes a string_view, so that a std::string argument cannot pick std::quoted by argument-dependent lookup.
inline std::string in_quotes(std::string_view text) { return quoted(text); }

// The 1-based line of a node; nodes without a position (an empty document) give 0.
inline int line_of(const YAML::Node& node) { return node.Mark().line + 1; }

// The message with its context in front ("sprite 's1': ..."), or alone when there is none.
std::string with_context(std::string_view context, const std::string& message);

// One YAML file of the data folder; its faults carry its name and a line.
class Document {
public:
    Document(std::string file, YAML::Node root) : file_(std::move(file)), root_(std::move(root)) {}

    const std::string& file() const { return file_; }
    const YAML::Node& root() const { return root_; }
    SourcePos pos(const YAML::Node& at) const { return {file_, line_of(at)}; }
    [[noreturn]] void fail(const YAML::Node& at, const std::string& message) const {
        throw LoadError(file_, line_of(at), message);
    }

private:
    std::string file_;
    YAML::Node root_;
};

// Turns what yaml-cpp throws while a document is read into a fault of that document.
template <class Action>
void guarded(const Document& doc, Action&& action) {
    try {
        action();
    } catch (const YAML::Exception& error) {
        throw LoadError(doc.file(), error.mark.line + 1, error.msg);
    }
}

// The items of a text's first document, refused past `limit` with `too_many` at the item's line. yaml-cpp
// stops silently at text it cannot place after a document (and YAML::LoadAll loops forever on a stray
// ','), so the text is asked for a second document, never a third, to find such leftovers.
std::size_t count_items(const std::string& file, const std::string& text, std::size_t limit,
                        const std::string& too_many);

// Turns what yaml-cpp throws while a text is read into a fault of that file.
template <class Action>
auto yaml_guarded(const std::string& file, Action&& action) {
    try {
        return action();
    } catch (const YAML::DeepRecursion& error) {
        throw LoadError(file, error.mark.line + 1, "lists or maps are nested too deeply (" +
                                                       std::to_string(error.depth()) + " levels)");
    } catch (const YAML::Exception& error) {
        throw LoadError(file, error.mark.line + 1, error.msg);
    }
}

// How a field of type T is decoded, and how the expected type is named in messages.
template <class T>
struct Read;

template <>
struct Read<std::string> {
    static std::string describe() { return "a non-empty text"; }
    static std::string plural() { return "non-empty texts"; }
    static std::optional<std::string> decode(const YAML::Node& node) {
        if (!node.IsScalar() || node.Scalar().empty()) return std::nullopt;
        return node.Scalar();
    }
};

template <>
struct Read<double> {
    static std::string describe() { return "a number"; }
    static std::string plural() { return "numbers"; }
    static std::optional<double> decode(const YAML::Node& node) {
        double value = 0;
        if (!YAML::convert<double>::decode(node, value) || !std::isfinite(value)) return std::nullopt;
        return value;
    }
};

// Whole numbers are read as numbers, so that "010" is ten and not yaml-cpp's octal eight.
template <>
struct Read<int> {
    static std::string describe() { return "a whole number"; }
    static std::string plural() { return "whole numbers"; }
    static std::optional<int> decode(const YAML::Node& node) {
        const auto value = Read<double>::decode(node);
        if (!value || std::floor(*value) != *value || *value < std::numeric_limits<int>::min() ||
            *value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(*value);
    }
};

template <>
struct Read<bool> {
    static std::string describe() { return "true or false"; }
    static std::optional<bool> decode(const YAML::Node& node) {
        bool value = false;
        if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value)) return std::nullopt;
        return value;
    }
};

template <class Item, std::size_t count>
struct Read<std::array<Item, count>> {
    static std::string describe() { return "a list of " + std::to_string(count) + " " + Read<Item>::plural(); }
    static std::optional<std::array<Item, count>> decode(const YAML::Node& node) {
        if (!node.IsSequence() || node.size() != count) return std::nullopt;
        std::array<Item, count> items;
        for (std::size_t i = 0; i < count; ++i) {
            const auto item = Read<Item>::decode(node[i]);
            if (!item) return std::nullopt;
            items[i] = *item;
        }
        return items;
    }
};

// One key and value of a map whose keys are names.
struct Entry {
    std::string name;
    YAML::Node key;
    YAML::Node value;
};

// The entries of a map in file order; every key a non-empty text, none twice.
std::vector<Entry> named_entries(const Document& doc, const YAML::Node& map, std::string_view context,
                                 std::string_view noun);

using Keys = std::initializer_list<std::string_view>;

// A map with a fixed set of keys, read field by field. Messages start with the map's context
// ("sprite 's1'") and point at the line of the key concerned; a missing key points at the map.
class Fields {
public:
    Fields(const Document& doc, const YAML::Node& map, std::string context, Keys allowed)
        : doc_(&doc), map_(map), context_(std::move(context)) {
        if (!map.IsMap()) doc.fail(map, (context_.empty() ? "the file" : context_) + " must be a map");
        for (Entry& entry : named_entries(doc, map, context_, "key")) {
            if (std::ranges::find(allowed, entry.name) == allowed.end()) {
                fail_at(entry.key, "unknown key " + in_quotes(entry.name));
            }
            std::string name = entry.name;
            entries_.emplace(std::move(name), std::move(entry));
        }
    }

    const Document& doc() const { return *doc_; }
    const std::string& context() const { return context_; }
    SourcePos pos() const { return doc_->pos(map_); }
    SourcePos pos(std::string_view key) const { return doc_->pos(entry(key).key); }
    bool has(std::string_view key) const { return entries_.contains(key); }
    const YAML::Node& value(std::string_view key) const { return entry(key).value; }

    template <class T>
    T get(std::string_view key) const {
        if (auto decoded = Read<T>::decode(value(key))) return *decoded;
        fail(key, in_quotes(key) + " must be " + Read<T>::describe());
    }

    template <class T>
    T get(std::string_view key, T fallback) const {
        return has(key) ? get<T>(key) : fallback;
    }

    const YAML::Node& list(std::string_view key) const {
        require(value(key).IsSequence(), key, "must be a list");
        return value(key);
    }

    const YAML::Node& map_node(std::string_view key) const {
        require(value(key).IsMap(), key, "must be a map");
        return value(key);
    }

    Fields map(std::string_view key, Keys allowed) const {
        return Fields(*doc_, map_node(key), context_prefix() + std::string(key), allowed);
    }

    // The context for a nested item, e.g. "sprite 's1' frame 0".
    std::string context_prefix() const { return context_.empty() ? "" : context_ + " "; }

    void require(bool ok, std::string_view key, const std::string& problem) const {
        if (!ok) fail(key, in_quotes(key) + " " + problem);
    }

    [[noreturn]] void fail(std::string_view key, const std::string& message) const { fail_at(entry(key).key, message); }
    [[noreturn]] void fail_here(const std::string& message) const { fail_at(map_, message); }

private:
    const Entry& entry(std::string_view key) const {
        const auto found = entries_.find(key);
        if (found == entries_.end()) fail_here("missing " + in_quotes(key));
        return found->second;
    }

    [[noreturn]] void fail_at(const YAML::Node& at, const std::string& message) const {
        doc_->fail(at, with_context(context_, message));
    }

    const Document* doc_;
    YAML::Node map_;
    std::string context_;
    std::map<std::string, Entry, std::less<>> entries_;
};

// How a list item is named in messages: "object 'o1'" by its name key, or "object 3" by its position
// while the name cannot be read.
std::string item_context(std::string_view noun, const YAML::Node& item, const std::string& name_key,
                         std::size_t position);

// A variable definition: a number, or a text when quoted or not a number. Unquoted yes/no/true/false
// are refused, as they read like truth values but the runner has no such type.
Value variable_value(const Document& doc, const Entry& entry, std::string_view context);

// The text of an optional key that must be one of `options`, or `fallback` when the key is absent.
std::string choice(const Fields& fields, std::string_view key, Keys options, std::string fallback);

}  // namespace pm::data::detail
