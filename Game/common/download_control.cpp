#include "Game/common/download_control.hpp"

namespace game {

using namespace pm;

void open_first_link(std::span<const DocumentLink> links) {
    for (const DocumentLink& link : links) {
        if (link.area.holds_pointer()) {
            open_document(link.document);
            return;
        }
    }
}

void download_control(Registry& r, std::string_view object, Handler every_step, LiveLinks live_links) {
    r.on(object, Event::Step, [every_step = std::move(every_step), live_links = std::move(live_links)](Self& self) {
        if (every_step) every_step(self);
        if (!mouse_check_button_released(mb_left)) return;
        open_first_link(live_links(self));
    });
}

}  // namespace game
