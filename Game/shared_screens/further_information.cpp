// The further-information shelf: three pages of documents per language, the frames of the "Slides"
// layer's background, paged by the next and previous buttons; a release on a document's picture opens it.
#include <array>
#include <span>

#include "Game/common/background_slide_show.hpp"
#include "Game/common/download_control.hpp"
#include "Game/shared_screens/shared_screens.hpp"

namespace game {

using namespace pm;

namespace {

constexpr const char* slides_layer = "Slides";
constexpr int next_button = 100362;
constexpr int previous_button = 100363;

constexpr std::array<DocumentLink, 4> page_0 = {{
    {{298, 158, 483, 408}, Document::surveillance_guidelines},
    {{540, 158, 715, 408}, Document::meat_inspection_manual},
    {{294, 436, 488, 679}, Document::meat_industry_practices},
    {{546, 436, 724, 679}, Document::hygienic_pork_manual},
}};
constexpr std::array<DocumentLink, 4> page_1 = {{
    {{291, 156, 482, 404}, Document::farmers_handbook},
    {{540, 158, 720, 403}, Document::small_scale_pig_handbook},
    {{297, 424, 484, 679}, Document::smallholder_pig_manual},
    {{541, 446, 720, 679}, Document::pigs_for_prosperity},
}};
// The space below the third report (639..816 x 438..682) holds no document and opens nothing.
constexpr std::array<DocumentLink, 5> page_2 = {{
    {{207, 179, 381, 415}, Document::first_zoonoses_report},
    {{423, 162, 602, 412}, Document::second_zoonoses_report},
    {{638, 160, 817, 415}, Document::third_zoonoses_report},
    {{202, 434, 386, 680}, Document::roadmap},
    {{426, 437, 603, 680}, Document::first_ntd_report},
}};
constexpr std::array<std::span<const DocumentLink>, 3> pages = {page_0, page_1, page_2};

std::span<const DocumentLink> links_of_page(Self& self) {
    double page = self.get("current_frame").number();
    for (std::size_t p = 0; p < pages.size(); ++p)
        if (nearly_equal(page, double(p))) return pages[p];
    return {};
}

}  // namespace

void register_further_information(Registry& r) {
    r.room_creation("r_further_information", [] {
        show_city_or_book_store_backdrop();
        show_first_background_page(slides_layer);
    });
    background_paging_buttons(r, "ox_further_information_button_next", "ox_further_information_button_previous",
                              {slides_layer, next_button, previous_button});
    download_control(
        r, "ox_further_information_download_control", [](Self& self) { read_background_page(self, slides_layer); },
        links_of_page);
}

}  // namespace game
