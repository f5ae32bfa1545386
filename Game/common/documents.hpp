#pragma once
// The sixteen outside documents, opened in the web browser by their URL on the documents host, and the
// rectangles of the screens that link them.
#include <string>
#include <string_view>

#include "platform/api.hpp"

namespace game {

// The documents by their number, 1 to 16.
enum class Document {
    surveillance_guidelines = 1,
    meat_inspection_manual,
    meat_industry_practices,
    hygienic_pork_manual,
    farmers_handbook,
    small_scale_pig_handbook,
    smallholder_pig_manual,
    pigs_for_prosperity,
    first_zoonoses_report,
    second_zoonoses_report,
    third_zoonoses_report,
    roadmap,
    first_ntd_report,
    efsa_report,
    information_sheet,
    policy_brief,
};

std::string_view document_file(Document document);
// "https://" + host + "/wp-content/uploads/2021/05/" + file name.
std::string document_url(Document document);
void open_document(Document document);

// A document link area in room coordinates, every edge inside.
struct LinkArea {
    double x1, y1, x2, y2;
    bool holds_pointer() const;
};

}  // namespace game
