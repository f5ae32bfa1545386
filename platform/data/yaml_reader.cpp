#include "platform/data/yaml_reader.hpp"

#include <yaml-cpp/eventhandler.h>

#include <sstream>

namespace pm::data {

LoadError::LoadError(std::string file, int line, std::string message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
      file_(std::move(file)),
      line_(line),
      message_(std::move(message)) {}

namespace detail {

std::string with_context(std::string_view context, const std::string& message) {
    return context.empty() ? message : std::string(context) + ": " + message;
}

namespace {

// Counts the items of a YAML text's first document (each map, list and value, and for an alias the
// items it repeats) and notes where each document starts; the item that passes the limit stops it.
class ItemCounter final : public YAML::EventHandler {
public:
    ItemCounter(std::string file, std::size_t limit, std::string too_many)
        : file_(std::move(file)), limit_(limit), too_many_(std::move(too_many)) {}

    std::vector<YAML::Mark> marks;
    std::size_t items = 0;

    void OnDocumentStart(const YAML::Mark& mark) override { marks.push_back(mark); }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override { add(mark, 1, anchor); }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        const auto size = sizes_.find(anchor);
        add(mark, size == sizes_.end() ? 1 : size->second, 0);
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string&) override {
        add(mark, 1, anchor);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(mark, anchor);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(mark, anchor);
    }
    void OnMapEnd() override { close(); }

private:
    void add(const YAML::Mark& mark, std::size_t count, YAML::anchor_t anchor) {
        if (marks.size() > 1) return;  // only the first document is kept
        items += count;
        if (anchor != YAML::NullAnchor) sizes_[anchor] = count;
        if (items > limit_) throw LoadError(file_, mark.line + 1, too_many_);
    }
    void open(const YAML::Mark& mark, YAML::anchor_t anchor) {
        open_.emplace_back(anchor, items);
        add(mark, 1, YAML::NullAnchor);
    }
    void close() {
        const auto [anchor, start] = open_.back();
        open_.pop_back();
        if (anchor != YAML::NullAnchor) sizes_[anchor] = items - start;
    }

    std::string file_;
    std::size_t limit_;
    std::string too_many_;
    std::vector<std::pair<YAML::anchor_t, std::size_t>> open_;  // open maps and lists: anchor, items before
    std::map<YAML::anchor_t, std::size_t> sizes_;
};

}  // namespace

std::size_t count_items(const std::string& file, const std::string& text, std::size_t limit,
                        const std::string& too_many) {
    std::istringstream stream(text);
    YAML::Parser parser(stream);
    ItemCounter counter(file, limit, too_many);
    for (int document = 0; document < 2 && parser.HandleNextDocument(counter); ++document) {
    }
    if (counter.marks.size() > 1) {
        throw LoadError(file, counter.marks[1].line + 1, "unexpected content after the end of the YAML document");
    }
    return counter.items;
}

std::vector<Entry> named_entries(const Document& doc, const YAML::Node& map, std::string_view context,
                                 std::string_view noun) {
    std::vector<Entry> entries;
    std::map<std::string, int, std::less<>> first_lines;
    for (const auto& pair : map) {
        const auto name = Read<std::string>::decode(pair.first);
        if (!name) doc.fail(pair.first, with_context(context, std::string(noun) + " names must be non-empty texts"));
        const auto [first, fresh] = first_lines.try_emplace(*name, line_of(pair.first));
        if (!fresh) {
            doc.fail(pair.first, with_context(context, "duplicate " + std::string(noun) + " " + in_quotes(*name) +
                                                           " (first at line " + std::to_string(first->second) + ")"));
        }
        entries.push_back({*name, pair.first, pair.second});
    }
    return entries;
}

std::string item_context(std::string_view noun, const YAML::Node& item, const std::string& name_key,
                         std::size_t position) {
    if (item.IsMap()) {
        const YAML::Node name = item[name_key];
        if (name.IsDefined() && name.IsScalar() && !name.Scalar().empty()) {
            return std::string(noun) + " " + in_quotes(name.Scalar());
        }
    }
    return std::string(noun) + " " + std::to_string(position);
}

Value variable_value(const Document& doc, const Entry& entry, std::string_view context) {
    const YAML::Node& node = entry.value;
    if (node.IsScalar()) {
        if (node.Tag() == "!" || node.Tag() == "tag:yaml.org,2002:str") return Value(node.Scalar());
        if (const auto number = Read<double>::decode(node)) return Value(*number);
        if (!Read<bool>::decode(node)) return Value(node.Scalar());
    }
    doc.fail(entry.key, with_context(context, "variable " + in_quotes(entry.name) +
                                                  " must be a number or a text (quote words such as yes or true)"));
}

std::string choice(const Fields& fields, std::string_view key, Keys options, std::string fallback) {
    if (!fields.has(key)) return fallback;
    std::string value = fields.get<std::string>(key);
    if (std::ranges::find(options, value) == options.end()) {
        std::string listed;
        for (const std::string_view option : options) listed += (listed.empty() ? "" : ", ") + std::string(option);
        fields.fail(key, in_quotes(key) + " must be one of " + listed);
    }
    return value;
}

}  // namespace detail

}  // namespace pm::data
