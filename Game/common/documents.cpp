#include "Game/common/documents.hpp"

#include <array>

namespace game {

using namespace pm;

namespace {

constexpr std::array<std::string_view, 16> files = {
    "WHO-FAO-OIE-Guidelines-for-the-surveillance-prevention-and-control-of-taeniosis-cysticecosis-Tov.pdf",
    "Manual-on-meat-inspection-for-developing-countries-Brastow-2000.pdf",
    "Good-practices-for-the-meat-industry-FAO-2004.pdf",
    "Training-Manual-on-hygienic-pork-production-and-marketing-ILRI-2011.pdf",
    "Farmers-Hand-Book-on-Pig-Production-For-the-small-holders-at-village-level-FAO-Nepal-2009.pdf",
    "Small-scale-pig-production-handbook-for-eastern-and-southern-Africa-SLIPP-2012.pdf",
    "Traning-Manual-on-Small-holders-pig-management-ILRI-2011.pdf",
    "Pigs-for-prosperity-FAO-2011.pdf",
    "First-report-on-Neglected-Zoonotic-Diseases-WHO-2005.pdf",
    "Second-report-on-Neglected-Zoonotic-Diseases-WHO-2007.pdf",
    "Third-report-on-Neglected-Zoonotic-Diseases-WHO-2010.pdf",
    "A-roadmap-for-implementation-WHO-2012.pdf",
    "First-WHO-report-on-Neglected-Tropical-Diseases.pdf",
    "EFSA-2011-Scientific-Report-of-EFSA.pdf",
    "INFORMATION-SHEET-T.-solium-cysticercosis.pdf",
    "POLICY-BRIEF-T.-solium-cysticercosis.pdf",
};

}  // namespace

std::string_view document_file(Document document) { return files.at(static_cast<std::size_t>(document) - 1); }

std::string document_url(Document document) {
    return "https://" + documents_host() + "/wp-content/uploads/2021/05/" + std::string(document_file(document));
}

void open_document(Document document) { url_open(document_url(document)); }

bool LinkArea::holds_pointer() const { return point_in_rectangle(mouse_x(), mouse_y(), x1, y1, x2, y2); }

}  // namespace game
