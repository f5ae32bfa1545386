// The video extension on small webm files that the suite encodes with the ffmpeg tool.
#include "platform/video/video.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace pm {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr double frame_rate = 10;  // every test video: 10 frames per second, 1 second long
constexpr int frame_count = 10;

struct EncodedVideo {
    const char* name;
    const char* source;  // ffmpeg input options
    const char* codec;
    int width;
    int height;
};

const EncodedVideo encoded_videos[] = {
    {"testsrc_vp9.webm", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1", "libvpx-vp9", 64, 48},
    {"testsrc_vp8.webm", "-f lavfi -i testsrc=size=80x60:rate=10:duration=1", "libvpx", 80, 60},
    {"red_then_blue.webm",
     "-f lavfi -i color=c=red:s=32x16:r=10:d=0.5 -f lavfi -i color=c=blue:s=32x16:r=10:d=0.5 "
     "-filter_complex [0][1]concat=n=2:v=1",
     "libvpx-vp9", 32, 16},
};

// Frame sizes whose rows, packed, end inside a block of the scaler's vector code, or on its edge.
struct FrameSize {
    int width;
    int height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const FrameSize frame_sizes[] = {{2, 8},  {4, 8},   {6, 8},     {7, 5},     {8, 8},      {12, 8},
                                 {8, 480}, {64, 48}, {426, 240}, {650, 480}, {1000, 562}};

class VideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("pellomar_video_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        for (const EncodedVideo& video : encoded_videos) {
            run_ffmpeg(std::string(video.source) + " -c:v " + video.codec + " -pix_fmt yuv420p " +
                       quoted(path(video.name)));
        }
        // The decoded frames of the VP9 video as the ffmpeg tool converts them to RGBA (with the same
        // scaler settings as the extension, so the bytes must match exactly).
        run_ffmpeg("-i " + quoted(path("testsrc_vp9.webm")) + " -f rawvideo -pix_fmt rgba " +
                   quoted(path("testsrc_vp9.rgba")));
        for (const FrameSize& size : frame_sizes) {
            const std::string video = path("size_" + size.name() + ".webm");
            run_ffmpeg("-f lavfi -i testsrc=size=" + size.name() + ":rate=10:duration=0.1 -c:v libvpx-vp9 " +
                       "-pix_fmt yuv420p -deadline realtime -cpu-used 8 " + quoted(video));
            run_ffmpeg("-i " + quoted(video) + " -f rawvideo -pix_fmt rgba " + quoted(video + ".rgba"));
        }
        run_ffmpeg("-f lavfi -i sine=d=0.5 -c:a libopus " + quoted(path("sound_only.webm")));
        // Wider than the extension plays: refused when opened.
        run_ffmpeg("-f lavfi -i color=c=green:s=4104x8:r=10:d=0.2 -c:v libvpx-vp9 -pix_fmt yuv420p " +
                   quoted(path("too_wide_vp9.webm")));
        std::ofstream(path("text.webm")) << "This is a plain text file, not a video.\n";
    }

    static void TearDownTestSuite() { fs::remove_all(folder_); }

    void SetUp() override { ASSERT_TRUE(setup_error_.empty()) << setup_error_; }

    static std::string path(const std::string& name) { return (folder_ / name).string(); }

    static Bytes file_bytes(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static Bytes reference_frame(int index) {
        constexpr std::size_t frame_bytes = 64 * 48 * 4;
        const Bytes all = file_bytes("testsrc_vp9.rgba");
        if (all.size() < (index + 1) * frame_bytes) return {};
        const auto begin = all.begin() + static_cast<std::ptrdiff_t>(index * frame_bytes);
        return Bytes(begin, begin + frame_bytes);
    }

    static Bytes grab(VideoExtension& videos, int handle) {
        Bytes frame(static_cast<std::size_t>(videos.width(handle) * videos.height(handle) * 4));
        videos.grab_frame(handle, frame);
        return frame;
    }

    // Every frame shown while the whole video plays, one grab per step of 1/25 s.
    static std::vector<Bytes> play_through(const std::string& file) {
        VideoExtension videos(true, null_console_);
        const int handle = videos.add(file);
        videos.play(handle);
        std::vector<Bytes> shown;
        while (videos.is_playing(handle)) {
            shown.push_back(grab(videos, handle));
            videos.advance(1.0 / 25);
        }
        return shown;
    }

    std::ostringstream console_;
    VideoExtension videos_{true, console_};

private:
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }

    static void run_ffmpeg(const std::string& arguments) {
        const std::string command = "ffmpeg -nostdin -v error -y " + arguments;
        if (std::system(command.c_str()) != 0) setup_error_ += "failed: " + command + "\n";
    }

    static inline fs::path folder_;
    static inline std::string setup_error_;
    static inline std::ostringstream null_console_;
};

TEST_F(VideoTest, FrameSizeIsKnownAsSoonAsTheFileIsOpened) {
    for (const EncodedVideo& video : encoded_videos) {
        SCOPED_TRACE(video.name);
        const int handle = videos_.add(path(video.name));
        EXPECT_TRUE(videos_.exists(handle));
        EXPECT_EQ(videos_.width(handle), video.width);
        EXPECT_EQ(videos_.height(handle), video.height);
        EXPECT_FALSE(videos_.is_playing(handle));
        EXPECT_FALSE(videos_.is_paused(handle));
    }
    EXPECT_EQ(videos_.open_count(), std::size(encoded_videos));
    EXPECT_EQ(console_.str(), "");
}

std::size_t thread_count() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// A video that is opened and never played (a title's intro film, mostly) reads only its header: no
// decoder thread runs for it, and stopping it starts none.
TEST_F(VideoTest, TheDecoderThreadStartsAtTheFirstPlay) {
    const std::size_t threads = thread_count();
    std::vector<int> handles;
    for (const EncodedVideo& video : encoded_videos) handles.push_back(videos_.add(path(video.name)));
    for (const int handle : handles) videos_.stop(handle);
    EXPECT_EQ(thread_count(), threads);
    EXPECT_EQ(videos_.open_count(), handles.size());

    videos_.play(handles.front());
    EXPECT_GT(thread_count(), threads);
    EXPECT_TRUE(videos_.is_playing(handles.front()));
    EXPECT_EQ(grab(videos_, handles.front()), reference_frame(0));
    EXPECT_EQ(console_.str(), "");
}

TEST_F(VideoTest, StatesFollowPlayPauseStopAndTheEnd) {
    const int handle = videos_.add(path("testsrc_vp9.webm"));
    videos_.pause(handle);  // only a playing video pauses
    EXPECT_FALSE(videos_.is_paused(handle));

    videos_.play(handle);
    EXPECT_TRUE(videos_.is_playing(handle));
    videos_.advance(0.35);
    videos_.pause(handle);
    EXPECT_TRUE(videos_.is_paused(handle));
    EXPECT_FALSE(videos_.is_playing(handle));
    const Bytes at_pause = grab(videos_, handle);
    videos_.advance(0.3);  // time stands still while paused
    EXPECT_EQ(grab(videos_, handle), at_pause);

    videos_.play(handle);  // resumes where it paused
    EXPECT_TRUE(videos_.is_playing(handle));
    EXPECT_FALSE(videos_.is_paused(handle));
    EXPECT_EQ(grab(videos_, handle), at_pause);
    videos_.advance(0.1);
    EXPECT_NE(grab(videos_, handle), at_pause);

    const Bytes at_stop = grab(videos_, handle);
    videos_.stop(handle);
    EXPECT_TRUE(videos_.exists(handle));
    EXPECT_FALSE(videos_.is_playing(handle));
    EXPECT_FALSE(videos_.is_paused(handle));
    EXPECT_EQ(grab(videos_, handle), at_stop);  // a stopped video keeps its last frame

    videos_.play(handle);  // after stop: from the beginning
    EXPECT_TRUE(videos_.is_playing(handle));
    const Bytes first = grab(videos_, handle);
    EXPECT_EQ(first, reference_frame(0));

    videos_.advance(0.95);  // the last frame, still playing
    EXPECT_TRUE(videos_.is_playing(handle));
    const Bytes last = grab(videos_, handle);
    EXPECT_EQ(last, reference_frame(frame_count - 1));
    videos_.advance(0.1);  // past the end
    EXPECT_FALSE(videos_.is_playing(handle));
    EXPECT_FALSE(videos_.is_paused(handle));
    EXPECT_TRUE(videos_.exists(handle));
    EXPECT_EQ(grab(videos_, handle), last);  // an ended video keeps its last frame
    videos_.pause(handle);
    EXPECT_FALSE(videos_.is_paused(handle));

    videos_.play(handle);  // after the end: from the beginning
    EXPECT_TRUE(videos_.is_playing(handle));
    EXPECT_EQ(grab(videos_, handle), first);
}

TEST_F(VideoTest, FrameAtEachClockIsTheFrameDecodedForThatTime) {
    const int handle = videos_.add(path("testsrc_vp9.webm"));
    videos_.play(handle);
    videos_.advance(0.5 / frame_rate);  // halfway through each frame from here on
    for (int index = 0; index < frame_count; ++index) {
        SCOPED_TRACE(index);
        const Bytes frame = grab(videos_, handle);
        EXPECT_EQ(frame, reference_frame(index));
        if (index + 1 < frame_count) {
            EXPECT_NE(frame, reference_frame(index + 1));
        }
        videos_.advance(1 / frame_rate);
    }
    EXPECT_FALSE(videos_.is_playing(handle));
}

TEST_F(VideoTest, ColourFollowsTheClock) {
    struct Case {
        double clock;
        std::uint8_t red, blue;
    };
    const Case cases[] = {{0.0, 255, 0}, {0.45, 255, 0}, {0.55, 0, 255}, {0.95, 0, 255}};
    const int handle = videos_.add(path("red_then_blue.webm"));
    videos_.play(handle);
    double clock = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        videos_.advance(c.clock - clock);
        clock = c.clock;
        const Bytes frame = grab(videos_, handle);
        ASSERT_EQ(frame.size(), 32u * 16 * 4);
        EXPECT_NEAR(frame[0], c.red, 8);
        EXPECT_NEAR(frame[2], c.blue, 8);
        EXPECT_EQ(frame[3], 255);  // opaque
    }
}

TEST_F(VideoTest, RunsRepeatExactly) {
    for (const char* name : {"testsrc_vp9.webm", "testsrc_vp8.webm"}) {
        SCOPED_TRACE(name);
        const std::vector<Bytes> first = play_through(path(name));
        EXPECT_NEAR(static_cast<double>(first.size()), 25, 1);  // one second in steps of 1/25 s
        EXPECT_EQ(play_through(path(name)), first);
    }
}

TEST_F(VideoTest, GrabFillsAFrameBufferAndRefusesOneTooSmall) {
    constexpr std::uint8_t guard = 0xA5;
    constexpr std::size_t frame_bytes = 64 * 48 * 4;
    const std::size_t sizes[] = {0, 7, frame_bytes - 1, frame_bytes, frame_bytes + 64};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::ostringstream console;
        VideoExtension videos(true, console);
        const int handle = videos.add(path("testsrc_vp9.webm"));
        videos.play(handle);
        Bytes memory(frame_bytes + 256, guard);
        videos.grab_frame(handle, std::span(memory).first(size));
        const bool fits = size >= frame_bytes;
        const auto written_end = memory.begin() + static_cast<std::ptrdiff_t>(fits ? frame_bytes : 0);
        EXPECT_TRUE(std::equal(memory.begin(), written_end, reference_frame(0).begin()));
        EXPECT_TRUE(std::all_of(written_end, memory.end(), [](std::uint8_t byte) { return byte == guard; }));
        // A buffer too small for the frame makes the video unplayable, named once on the console.
        EXPECT_EQ(videos.exists(handle), fits);
        EXPECT_EQ(videos.open_count(), fits ? 1u : 0u);
        const std::string text = console.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), fits ? 0 : 1) << text;
        if (!fits) {
            EXPECT_NE(text.find(path("testsrc_vp9.webm")), std::string::npos) << text;
        }
    }
}

// The scaler writes past the end of a packed row for most widths; the frame buffer the game gives
// gets exactly the ffmpeg tool's own conversion, and no byte after it changes.
TEST_F(VideoTest, FramesOfEveryWidthFillTheBufferExactlyAndNothingAfterIt) {
    constexpr std::uint8_t guard = 0x5A;
    constexpr std::size_t guard_bytes = 256;
    for (const FrameSize& size : frame_sizes) {
        SCOPED_TRACE(size.name());
        const std::string name = "size_" + size.name() + ".webm";
        const int handle = videos_.add(path(name));
        ASSERT_TRUE(videos_.exists(handle));
        ASSERT_EQ(videos_.width(handle), size.width);
        ASSERT_EQ(videos_.height(handle), size.height);
        const auto frame_bytes = std::size_t(size.width) * std::size_t(size.height) * 4;
        Bytes memory(frame_bytes + guard_bytes, guard);
        videos_.play(handle);
        videos_.grab_frame(handle, std::span(memory).first(frame_bytes));
        EXPECT_TRUE(videos_.exists(handle));
        const Bytes reference = file_bytes(name + ".rgba");
        ASSERT_GE(reference.size(), frame_bytes);
        EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + std::ptrdiff_t(frame_bytes), reference.begin()));
        EXPECT_TRUE(std::all_of(memory.end() - guard_bytes, memory.end(), [](std::uint8_t byte) { return byte == guard; }));
        videos_.remove(handle);
    }
    EXPECT_EQ(console_.str(), "");
}

TEST_F(VideoTest, UnplayableFileGetsAHandleThatDoesNotExist) {
    for (const char* name : {"missing.webm", "text.webm", "sound_only.webm", "too_wide_vp9.webm"}) {
        SCOPED_TRACE(name);
        std::ostringstream console;
        VideoExtension videos(true, console);
        const int handle = videos.add(path(name));
        EXPECT_GE(handle, 0);
        EXPECT_FALSE(videos.exists(handle));
        EXPECT_EQ(videos.width(handle), 0);
        EXPECT_EQ(videos.height(handle), 0);
        videos.play(handle);
        videos.advance(0.5);
        EXPECT_FALSE(videos.is_playing(handle));
        Bytes memory(16, 7);
        videos.grab_frame(handle, memory);
        EXPECT_EQ(memory, Bytes(16, 7));
        EXPECT_EQ(videos.open_count(), 0u);

        const std::string text = console.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find(path(name)), std::string::npos) << text;
        EXPECT_NE(videos.add(path("testsrc_vp8.webm")), handle);
    }
}

TEST_F(VideoTest, RemoveReleasesTheVideo) {
    const int kept = videos_.add(path("testsrc_vp8.webm"));
    const int removed = videos_.add(path("testsrc_vp9.webm"));
    const int broken = videos_.add(path("missing.webm"));
    videos_.play(kept);
    videos_.play(removed);
    videos_.advance(0.2);
    EXPECT_EQ(videos_.open_count(), 2u);
    EXPECT_FALSE(videos_.released(removed));

    videos_.remove(removed);
    videos_.remove(broken);
    EXPECT_EQ(videos_.open_count(), 1u);
    EXPECT_FALSE(videos_.exists(removed));
    EXPECT_TRUE(videos_.released(removed));
    EXPECT_FALSE(videos_.released(broken));  // it was never valid
    EXPECT_FALSE(videos_.released(kept));
    EXPECT_FALSE(videos_.released(-1));

    // Calls on the removed handle do nothing.
    videos_.play(removed);
    videos_.stop(removed);
    videos_.remove(removed);
    EXPECT_FALSE(videos_.is_playing(removed));
    EXPECT_EQ(videos_.width(removed), 0);
    EXPECT_TRUE(videos_.is_playing(kept));
    EXPECT_EQ(videos_.width(kept), 80);
}

TEST_F(VideoTest, ManyOpenAndRemoveCyclesLeaveNothingOpen) {
    for (int cycle = 0; cycle < 40; ++cycle) {
        const int handle = videos_.add(path(cycle % 2 ? "testsrc_vp8.webm" : "testsrc_vp9.webm"));
        videos_.play(handle);
        videos_.advance(0.04 * (cycle % 30));  // removed at every stage, the end included
        grab(videos_, handle);
        if (cycle % 3 == 0) videos_.stop(handle);
        videos_.remove(handle);
    }
    EXPECT_EQ(videos_.open_count(), 0u);
    // Videos still open when the extension goes, their decoders waiting on a full queue.
    for (int open = 0; open < 4; ++open) videos_.add(path("testsrc_vp9.webm"));
    EXPECT_EQ(videos_.open_count(), 4u);
}

TEST_F(VideoTest, FreeRunningModeReachesTheEndWithoutWaiting) {
    VideoExtension videos(false, console_);
    const int handle = videos.add(path("testsrc_vp9.webm"));
    videos.play(handle);
    Bytes frame(64 * 48 * 4);
    // The clock runs ahead of the decoder; the video ends once the decoder has caught up.
    while (videos.is_playing(handle)) {
        videos.advance(0.04);
        videos.grab_frame(handle, frame);
    }
    EXPECT_FALSE(videos.is_paused(handle));
    EXPECT_EQ(frame, reference_frame(frame_count - 1));
}

}  // namespace
}  // namespace pm
