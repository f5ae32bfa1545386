// The download controls of three topic rooms: each polls the left-button release in its Step and opens a
// document when the release lies in a link rectangle while the linked section layer is shown at the
// linked page. The controls of 412 and 434 work out their page every step; the one of 424 only when the
// button is released, one page per linked section, before it tests its areas in order.
#include <array>
#include <span>
#include <string>

#include "Game/common/documents.hpp"
#include "Game/topic_slides/topic_slides.hpp"

namespace game {

using namespace pm;

namespace {

struct DocumentLink {
    const char* page_name;  // the control's variable that holds the linked section's page
    int section;
    int deck;
    double page;
    LinkArea area;
    Document document;
};

constexpr std::array<DocumentLink, 1> links_412 = {{
    {"current_frame", 4, 100399, 6, {716, 338, 850, 568}, Document::meat_inspection_manual},
}};
constexpr std::array<DocumentLink, 3> links_424 = {{
    {"current_frame_menu_1", 1, 100060, 1, {743, 382, 917, 623}, Document::surveillance_guidelines},
    {"current_frame_menu_3", 3, 100058, 9, {525, 336, 735, 615}, Document::farmers_handbook},
    {"current_frame_menu_4", 4, 100057, 8, {525, 336, 735, 615}, Document::farmers_handbook},
}};
constexpr std::array<DocumentLink, 1> links_434 = {{
    {"current_frame", 2, 100371, 2, {752, 390, 892, 622}, Document::surveillance_guidelines},
}};

struct DownloadControl {
    const char* object;
    bool pages_every_step;  // else only in a step with a release
    std::span<const DocumentLink> links;
};

constexpr std::array<DownloadControl, 3> controls = {{
    {"o412_download_control", true, links_412},
    {"o424_download_control", false, links_424},
    {"o434_download_control", true, links_434},
}};

void note_pages(const DownloadControl& control, Self& self) {
    for (const DocumentLink& link : control.links) self.set(link.page_name, page_in_language(link.deck));
}

bool shown_and_pointed(const DocumentLink& link, Self& self) {
    return layer_get_visible(section_layer(link.section)) && nearly_equal(self.get(link.page_name).number(), link.page) &&
           link.area.holds_pointer();
}

void poll(const DownloadControl& control, Self& self) {
    if (control.pages_every_step) note_pages(control, self);
    if (!mouse_check_button_released(mb_left)) return;
    if (!control.pages_every_step) note_pages(control, self);
    for (const DocumentLink& link : control.links) {
        if (shown_and_pointed(link, self)) {
            open_document(link.document);
            return;
        }
    }
}

}  // namespace

void register_topic_document_links(Registry& r) {
    for (const DownloadControl& control : controls)
        r.on(control.object, Event::Step, [&control](Self& self) { poll(control, self); });
}

}  // namespace game
