// The city: its caption, two buttons that open the overlay with the policy brief or the information
// sheet, the overlay's close button, the download control that opens the document shown, and the
// further-information button.
#include <array>

#include "Game/common/documents.hpp"
#include "Game/common/language.hpp"
#include "Game/common/shared_screen.hpp"
#include "Game/town_city/town_city.hpp"

namespace game {

using namespace pm;

namespace {

constexpr int download_control_id = 100261;
constexpr LinkArea document_area{66, 102, 953, 724};

struct Content {
    const char* button;
    const char* layer;
    Document document;
};

// In the order the download control tries them: the information sheet first, the layer drawn on top.
constexpr std::array<Content, 2> contents = {{
    {"o5_button_information_sheet", "Information_sheet", Document::information_sheet},
    {"o5_button_policy_brief", "Policy_brief", Document::policy_brief},
}};

constexpr std::array<const char*, 5> overlay_layers = {
    "Overlay", "Overlay_close_button", "Information_sheet", "Further_information", "Policy_brief",
};

// `layer_opened`: the left-button releases counted since an overlay button last opened the overlay.
// The release that opens it counts as the first, so a document opens from the second on.
void poll_documents(Self& self) {
    if (!mouse_check_button_released(mb_left)) return;
    self.set("layer_opened", self.get("layer_opened").number() + 1);
    for (const Content& c : contents) {
        if (!less_than(self.get("layer_opened").number(), 2) && layer_get_visible(c.layer) && document_area.holds_pointer()) {
            open_document(c.document);
            return;
        }
    }
}

}  // namespace

void register_city(Registry& r) {
    r.require_frames("o5_bottom_text", 4);
    r.on("o5_bottom_text", Event::Create, button_at_rest);
    for (const Content& c : contents) {
        language_button(r, c.button, Event::Create, [layer = c.layer](Self&) {
            layer_set_visible("Overlay", true);
            layer_set_visible("Overlay_close_button", true);
            layer_set_visible(layer, true);
            instance(download_control_id).set("layer_opened", 0);
        });
    }
    shared_screen_button_here(r, "o5_button_further_information", "r_further_information");
    two_frame_button(r, "o5_button_close", [](Self&) {
        for (const char* layer : overlay_layers) layer_set_visible(layer, false);
    });
    r.on("o5_download_control", Event::Step, poll_documents);
    r.room_creation("r5_city", [] { show_language_backgrounds({"Policy_brief", "Information_sheet"}); });
}

}  // namespace game
