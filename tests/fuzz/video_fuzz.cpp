// Fuzzes the video extension's open-and-decode path: the input is written as a webm file, opened,
// played for a few steps with a frame grabbed into a buffer of the size the game's players make, and
// released. Unplayable input must give a handle that does not exist, never a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/video/video.hpp"
#include "tests/fuzz/fuzz_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const pellomar_fuzz::ScratchFolder folder{"pellomar-video-fuzz"};
    const auto file = folder.write("input.webm", std::string_view(reinterpret_cast<const char*>(data), size));
    std::ostringstream console;
    pm::VideoExtension videos(true, console);
    const int handle = videos.add(file.string());
    if (videos.exists(handle)) {
        std::vector<std::uint8_t> frame(std::size_t(videos.width(handle)) * std::size_t(videos.height(handle)) * 4);
        videos.play(handle);
        for (int step = 0; step < 12 && videos.is_playing(handle); ++step) {
            videos.grab_frame(handle, frame);
            videos.advance(1.0 / 30);
        }
    }
    videos.remove(handle);
    return 0;
}
