// The game data of the nine topic rooms, where a scenario cannot look: what stands on each section layer,
// the frames of the section pages, where the menu entries' masks lie, and that no paging button covers a
// document link rectangle on any page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/topic_slides/topic_slides.hpp"
#include "tests/game/real_game.hpp"

namespace {

using pm::data::GameData;
using pm::data::Placed;
using pm::data::Room;
using pm::data::Sprite;

const Room& room_of(const game::TopicRoom& topic) {
    const GameData& data = pellomar_test::real_data();
    std::string prefix = "r" + std::string(topic.code) + "_";
    auto it = std::find_if(data.rooms.begin(), data.rooms.end(), [&](const Room& r) { return r.name.starts_with(prefix); });
    if (it == data.rooms.end()) throw std::runtime_error("no room " + prefix);
    return *it;
}

int layer_index(const Room& room, const std::string& name) {
    for (std::size_t i = 0; i < room.layers.size(); ++i)
        if (room.layers[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& object_name(const Placed& p) { return pellomar_test::real_data().objects[std::size_t(p.object)].name; }

const Sprite& sprite_of(const std::string& object) {
    const GameData& data = pellomar_test::real_data();
    return data.sprites[std::size_t(data.objects[std::size_t(data.find_object(object))].sprite)];
}

std::vector<const Placed*> placed(const Room& room, const std::string& object) {
    std::vector<const Placed*> out;
    for (const Placed& p : room.instances)
        if (object_name(p) == object) out.push_back(&p);
    return out;
}

std::string two_digits(int k) { return (k < 10 ? "0" : "") + std::to_string(k); }

// Whole-number room pixels that an instance's mask holds: [left, right] x [top, bottom].
struct Pixels {
    double left, top, right, bottom;
    bool overlaps(const Pixels& o) const { return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom; }
};

Pixels mask_of(const Sprite& s, const Placed& p) {
    const pm::RoomRect mask = pm::mask_in_room(s, p.x, p.y, p.xscale, p.yscale);
    return {mask.left, mask.top, mask.right - 1, mask.bottom - 1};
}

TEST(TopicRoomData, EachSectionLayerHoldsItsSectionSlidesAlone) {
    for (const game::TopicRoom& topic : game::topic_rooms()) {
        const Room& room = room_of(topic);
        SCOPED_TRACE(room.name);
        for (int k = 1; k <= topic.sections; ++k) {
            int layer = layer_index(room, "Menu_" + std::to_string(k));
            ASSERT_GE(layer, 0) << "Menu_" << k;
            EXPECT_EQ(room.layers[std::size_t(layer)].visible, k == 1) << "Menu_" << k;
            std::vector<const Placed*> on_layer;
            for (const Placed& p : room.instances)
                if (p.layer == layer) on_layer.push_back(&p);
            ASSERT_EQ(on_layer.size(), 1u) << "Menu_" << k;
            EXPECT_EQ(object_name(*on_layer[0]), topic.deck(k)) << "Menu_" << k;
            EXPECT_EQ(object_name(*on_layer[0]), topic.object("slides_" + two_digits(k)));
        }
        EXPECT_EQ(layer_index(room, "Menu_" + std::to_string(topic.sections + 1)), -1);
        for (auto [role, id] : {std::pair{"menu_hover", topic.hover_marker}, std::pair{"menu_selected", topic.selected_marker}}) {
            std::vector<const Placed*> markers = placed(room, topic.object(role));
            ASSERT_EQ(markers.size(), 1u) << role;
            EXPECT_EQ(markers[0]->id, id) << role;
        }
    }
}

TEST(TopicRoomData, OtherInstancesTakeIdsOfTheirOwnRange) {
    const GameData& data = pellomar_test::real_data();
    for (const game::TopicRoom& topic : game::topic_rooms()) {
        const Room& room = room_of(topic);
        for (const Placed& p : room.instances) {
            const std::string& name = object_name(p);
            bool named_elsewhere = name.find("_slides_") != std::string::npos || name.ends_with("_menu_hover") ||
                                   name.ends_with("_menu_selected") || name.ends_with("_title") ||
                                   name.ends_with("_button_close") || data.objects[std::size_t(p.object)].name == "oCameraZoom";
            if (!named_elsewhere) {
                EXPECT_TRUE(p.id >= 208000 && p.id <= 208999) << room.name << " " << name << " " << p.id;
            }
        }
    }
}

TEST(TopicRoomData, SectionPagesComeAsOneBlockPerLanguage) {
    for (const game::TopicRoom& topic : game::topic_rooms()) {
        for (int k = 1; k <= topic.sections; ++k) {
            const Sprite& s = sprite_of(topic.object("slides_" + two_digits(k)));
            SCOPED_TRACE(s.name);
            ASSERT_EQ(s.frames.size() % 2, 0u);
            std::size_t pages = s.frames.size() / 2;
            EXPECT_GE(pages, 1u);
            EXPECT_LE(pages, 40u);
            for (std::size_t f = 0; f < s.frames.size(); ++f) {
                EXPECT_FALSE(s.frames[f].texts.empty()) << "frame " << f;
                for (const auto& text : s.frames[f].texts) EXPECT_EQ(text.language, int(f / pages)) << "frame " << f;
                // Page p of language 1 is page p of language 0 in the other catalog.
                if (f < pages) {
                    const auto& other = s.frames[f + pages];
                    EXPECT_EQ(other.art, s.frames[f].art) << "frame " << f;
                    ASSERT_EQ(other.texts.size(), s.frames[f].texts.size());
                    for (std::size_t t = 0; t < other.texts.size(); ++t)
                        EXPECT_EQ(other.texts[t].message, s.frames[f].texts[t].message);
                }
            }
        }
        const Sprite& menu = sprite_of(topic.object("menu"));
        EXPECT_EQ(menu.frames.size(), std::size_t(2 * topic.sections)) << menu.name;
    }
}

// The pages that the document links open from, so the least number of pages of their sections.
struct LinkedPage {
    const char* code;
    int section;
    int page;
    Pixels area;
};

const LinkedPage linked_pages[] = {
    {"412", 4, 6, {716, 338, 850, 568}},
    {"424", 1, 1, {743, 382, 917, 623}},
    {"424", 3, 9, {525, 336, 735, 615}},
    {"424", 4, 8, {525, 336, 735, 615}},
    {"434", 2, 2, {752, 390, 892, 622}},
};

TEST(TopicRoomData, LinkedSectionsHoldTheLinkedPages) {
    for (const LinkedPage& link : linked_pages) {
        const Sprite& s = sprite_of(game::topic_room(link.code).object("slides_" + two_digits(link.section)));
        EXPECT_GT(s.frames.size() / 2, std::size_t(link.page)) << s.name;
    }
}

TEST(TopicRoomData, MenuEntriesReactOnlyInsideTheirOwnBand) {
    for (const game::TopicRoom& topic : game::topic_rooms()) {
        const Room& room = room_of(topic);
        std::vector<const Placed*> entries = placed(room, topic.object("menu"));
        ASSERT_EQ(entries.size(), std::size_t(topic.sections)) << room.name;
        const Sprite& s = sprite_of(topic.object("menu"));
        std::vector<bool> seen(entries.size(), false);
        for (const Placed* e : entries) {
            int k = static_cast<int>(e->frame) + 1;
            ASSERT_TRUE(k >= 1 && k <= topic.sections) << room.name << " frame " << e->frame;
            EXPECT_FALSE(seen[std::size_t(k - 1)]) << room.name << " two entries of section " << k;
            seen[std::size_t(k - 1)] = true;
            double top = 175 + 51 * (k - 1);
            // Band 1 keeps both x edges outside; the other bands hold them.
            Pixels band = k == 1 ? Pixels{80, top + 1, 198, top + 50} : Pixels{79, top + 1, 199, top + 50};
            Pixels m = mask_of(s, *e);
            EXPECT_TRUE(m.left >= band.left && m.right <= band.right && m.top >= band.top && m.bottom <= band.bottom)
                << room.name << " entry of section " << k;
        }
    }
}

TEST(TopicRoomData, PagingButtonsCoverNoLinkAndNotEachOther) {
    for (const game::TopicRoom& topic : game::topic_rooms()) {
        const Room& room = room_of(topic);
        SCOPED_TRACE(room.name);
        std::vector<const Placed*> next = placed(room, topic.object("button_next"));
        std::vector<const Placed*> previous = placed(room, topic.object("button_previous"));
        ASSERT_EQ(next.size(), 1u);
        ASSERT_EQ(previous.size(), 1u);
        Pixels next_mask = mask_of(sprite_of(topic.object("button_next")), *next[0]);
        // The previous button stands at 764 in English and 664 in French.
        for (double x : {764.0, 664.0}) {
            Placed moved = *previous[0];
            moved.x = x;
            Pixels previous_mask = mask_of(sprite_of(topic.object("button_previous")), moved);
            EXPECT_FALSE(previous_mask.overlaps(next_mask)) << "previous at " << x;
            for (const LinkedPage& link : linked_pages) {
                if (link.code != topic.code) continue;
                EXPECT_FALSE(previous_mask.overlaps(link.area)) << "previous at " << x << ", section " << link.section;
                EXPECT_FALSE(next_mask.overlaps(link.area)) << "next, section " << link.section;
            }
        }
    }
}

}  // namespace
