#include "platform/render/letterbox.hpp"

#include <algorithm>

namespace pm {

Letterbox fit_letterbox(int window_width, int window_height, int design_width, int design_height) {
    // A minimised window may report 0 x 0; a one-pixel box keeps the mapping finite.
    const double width = std::max(window_width, 1);
    const double height = std::max(window_height, 1);
    const double scale = std::min(width / design_width, height / design_height);
    const double fitted_width = design_width * scale;
    const double fitted_height = design_height * scale;
    return {(width - fitted_width) / 2, (height - fitted_height) / 2, fitted_width, fitted_height};
}

Point window_to_port(const Letterbox& box, Point window, int design_width, int design_height) {
    return {(window.x - box.x) * design_width / box.width, (window.y - box.y) * design_height / box.height};
}

}  // namespace pm
