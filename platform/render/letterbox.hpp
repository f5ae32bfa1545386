#pragma once
// Fitting the design size into a window of any size, with bars, and mapping pointer positions back.
namespace pm {

struct Letterbox {
    double x = 0, y = 0, width = 1024, height = 768;  // the picture's rectangle in window pixels
};

Letterbox fit_letterbox(int window_width, int window_height, int design_width, int design_height);

struct Point {
    double x = 0, y = 0;
};

// Window pixels to design (port) pixels; points on the bars map outside 0..design size.
Point window_to_port(const Letterbox& box, Point window, int design_width, int design_height);

}  // namespace pm
