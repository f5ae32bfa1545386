#pragma once
// The video extension: webm (VP8/VP9) playback with FFmpeg. Each played video decodes on a thread of
// its own into a small queue of RGBA frames; the game thread only takes frames out of it.
//
// Video time advances only through advance(), which the runner calls once per step while a video plays,
// so playback follows the game's steps. In deterministic mode (headless runs) grab_frame waits for the
// decoder to reach the frame for the current time, so runs repeat exactly; otherwise it never waits and
// shows the newest frame decoded so far.
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <span>
#include <string>

namespace pm {

class VideoStream;  // one open file with its decoder thread

class VideoExtension {
public:
    VideoExtension(bool deterministic, std::ostream& console);
    ~VideoExtension();
    VideoExtension(const VideoExtension&) = delete;
    VideoExtension& operator=(const VideoExtension&) = delete;

    // Opens the file as far as its header, without starting it or its decoder. A file that cannot be
    // played still gets a handle, for which exists() is false, and one console line naming the file.
    int add(const std::string& path);
    bool exists(int handle) const;
    bool released(int handle) const;   // the handle was valid and remove() released it
    int width(int handle) const;       // 0 when the handle does not exist
    int height(int handle) const;
    bool is_playing(int handle) const;  // playing and not at its end
    bool is_paused(int handle) const;
    // Starts (the first play starts the decoder; a file it cannot decode becomes unplayable, named on the
    // console), resumes, or starts again from the beginning after stop or end.
    void play(int handle);
    void pause(int handle);   // only a playing video pauses
    void stop(int handle);    // back to the beginning, not playing
    void remove(int handle);  // releases the video
    // Writes the current frame as width*height*4 RGBA bytes. A destination too small for that makes the
    // video unplayable (exists() turns false) instead.
    void grab_frame(int handle, std::span<std::uint8_t> dest);
    void advance(double seconds);  // advances the time of every playing video
    std::size_t open_count() const;

private:
    bool deterministic_;
    std::ostream& console_;
    std::map<int, std::unique_ptr<VideoStream>> streams_;  // null for a handle of an unplayable file
    std::map<int, std::string> paths_;                      // the file of each playable stream
    std::set<int> released_;  // handles of streams that remove() released
    int next_ = 0;

    VideoStream* find(int handle) const;  // null for an unknown, removed or unplayable handle
    // Names the file and the reason on the console; the handle then no longer exists.
    void make_unplayable(int handle, const std::string& reason);
};

}  // namespace pm
