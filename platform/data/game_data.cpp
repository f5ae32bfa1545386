#include "platform/data/game_data.hpp"

#include <algorithm>

namespace pm::data {

namespace {

// Position of the item called `name`, which is also its index, or -1.
template <class Named>
int position_of(const std::vector<Named>& items, std::string_view name) {
    const auto found = std::ranges::find(items, name, &Named::name);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

}  // namespace

int GameData::find_sprite(std::string_view name) const { return position_of(sprites, name); }

int GameData::find_object(std::string_view name) const { return position_of(objects, name); }

int GameData::find_room(std::string_view name) const { return position_of(rooms, name); }

}  // namespace pm::data
