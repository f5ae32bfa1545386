// The download controls of three topic rooms: a release inside a link rectangle, while the linked section
// layer is shown at the linked page, opens the link's document. The controls of 412 and 434 work out
// their page every step; the one of 424 only when the button is released, one page per linked section in
// the order of its links, before it tests them in that order.
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "Game/common/download_control.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

struct SectionLink {
    const char* page_name;  // the control's variable that holds the linked section's page
    int section;
    double page;
    DocumentLink link;
};

constexpr auto links_412 = std::to_array<SectionLink>({
    {"current_frame", 4, 6, {{716, 338, 850, 568}, Document::meat_inspection_manual}},
});
constexpr auto links_424 = std::to_array<SectionLink>({
    {"current_frame_menu_1", 1, 1, {{743, 382, 917, 623}, Document::surveillance_guidelines}},
    {"current_frame_menu_3", 3, 9, {{525, 336, 735, 615}, Document::farmers_handbook}},
    {"current_frame_menu_4", 4, 8, {{525, 336, 735, 615}, Document::farmers_handbook}},
});
constexpr auto links_434 = std::to_array<SectionLink>({
    {"current_frame", 2, 2, {{752, 390, 892, 622}, Document::surveillance_guidelines}},
});

struct TopicDownloadControl {
    std::string_view code;  // of the topic room; the control is its object "download_control"
    bool pages_every_step;  // else only in a step with a release
    std::span<const SectionLink> links;
};

constexpr auto controls = std::to_array<TopicDownloadControl>({
    {"412", true, links_412},
    {"424", false, links_424},
    {"434", true, links_434},
});

void note_pages(const TopicDownloadControl& control, Self& self) {
    const TopicRoom& room = topic_room(control.code);
    for (const SectionLink& s : control.links) self.set(s.page_name, page_in_language(room, s.section));
}

bool live(const SectionLink& s, Self& self) {
    return layer_get_visible(section_layer(s.section)) && nearly_equal(self.get(s.page_name).number(), s.page);
}

}  // namespace

void register_topic_document_links(Registry& r) {
    for (const TopicDownloadControl& control : controls) {
        Handler every_step;
        if (control.pages_every_step) every_step = [&control](Self& self) { note_pages(control, self); };
        auto shown = std::make_shared<std::vector<DocumentLink>>();
        download_control(r, topic_room(control.code).object("download_control"), every_step, [&control, shown](Self& self) {
            if (!control.pages_every_step) note_pages(control, self);
            shown->clear();
            for (const SectionLink& s : control.links)
                if (live(s, self)) shown->push_back(s.link);
            return std::span<const DocumentLink>(*shown);
        });
    }
}

}  // namespace game
