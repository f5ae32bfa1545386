#include "Game/common/numbered_layers.hpp"

#include <algorithm>
#include <string>

namespace game {

namespace {

// The number of a layer named `stem` and digits, or -1.
int layer_number(std::string_view layer, std::string_view stem) {
    constexpr std::size_t most_digits = 6;
    if (!layer.starts_with(stem) || layer.size() == stem.size() || layer.size() > stem.size() + most_digits) return -1;
    const std::string_view digits = layer.substr(stem.size());
    if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(std::string(digits));
}

}  // namespace

void check_numbered_layers(const pm::DataView& data, std::string_view object, std::string_view stem, int count) {
    for (const std::string& room : data.rooms_placing(object)) {
        for (const std::string& layer : data.layers(room)) {
            const int number = layer_number(layer, stem);
            if (number == 0 || number > count) {
                data.refuse_layer(room, layer,
                                  "the slide show of " + std::string(object) + " has slides 1 to " +
                                      std::to_string(count) + ", so this layer would never be hidden");
            }
        }
    }
}

}  // namespace game
