#include "platform/video/video.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/video/video_stream.hpp"

namespace pm {

VideoExtension::VideoExtension(bool deterministic, std::ostream& console)
    : deterministic_(deterministic), console_(console) {}

VideoExtension::~VideoExtension() = default;

int VideoExtension::add(const std::string& path) {
    const int handle = next_++;
    try {
        streams_[handle] = std::make_unique<VideoStream>(path, deterministic_);
        paths_[handle] = path;
    } catch (const std::exception& failure) {
        streams_[handle] = nullptr;
        console_ << "video_add: cannot play " << path << ": " << failure.what() << '\n';
    }
    return handle;
}

VideoStream* VideoExtension::find(int handle) const {
    const auto found = streams_.find(handle);
    return found == streams_.end() ? nullptr : found->second.get();
}

bool VideoExtension::exists(int handle) const { return find(handle) != nullptr; }

bool VideoExtension::released(int handle) const { return released_.contains(handle); }

int VideoExtension::width(int handle) const {
    const VideoStream* stream = find(handle);
    return stream ? stream->width() : 0;
}

int VideoExtension::height(int handle) const {
    const VideoStream* stream = find(handle);
    return stream ? stream->height() : 0;
}

bool VideoExtension::is_playing(int handle) const {
    const VideoStream* stream = find(handle);
    return stream && stream->is_playing();
}

bool VideoExtension::is_paused(int handle) const {
    const VideoStream* stream = find(handle);
    return stream && stream->is_paused();
}

// The decoder starts at the first play: a file whose header read well but whose decoder cannot start
// becomes unplayable then.
void VideoExtension::play(int handle) {
    VideoStream* stream = find(handle);
    if (!stream) return;
    try {
        stream->play();
    } catch (const std::exception& failure) {
        make_unplayable(handle, failure.what());
    }
}

void VideoExtension::pause(int handle) {
    if (VideoStream* stream = find(handle)) stream->pause();
}

void VideoExtension::stop(int handle) {
    if (VideoStream* stream = find(handle)) stream->stop();
}

void VideoExtension::remove(int handle) {
    if (exists(handle)) released_.insert(handle);
    streams_.erase(handle);  // joins the decoder thread and frees the decoder
    paths_.erase(handle);
}

// A frame that does not fit the buffer makes the video unplayable, as a file that cannot be played is:
// it no longer exists for the game, and one console line names the file.
void VideoExtension::grab_frame(int handle, std::span<std::uint8_t> dest) {
    VideoStream* stream = find(handle);
    if (!stream) return;
    const auto frame_bytes = std::size_t(stream->width()) * std::size_t(stream->height()) * 4;
    if (dest.size() < frame_bytes) {
        make_unplayable(handle, "its frames of " + std::to_string(frame_bytes) +
                                    " bytes do not fit the frame buffer of " + std::to_string(dest.size()) + " bytes");
        return;
    }
    stream->grab_frame(dest);
}

void VideoExtension::make_unplayable(int handle, const std::string& reason) {
    console_ << "video: cannot play " << paths_[handle] << ": " << reason << '\n';
    streams_[handle] = nullptr;
    paths_.erase(handle);
}

void VideoExtension::advance(double seconds) {
    for (auto& [handle, stream] : streams_) {
        if (stream) stream->advance(seconds);
    }
}

std::size_t VideoExtension::open_count() const {
    const auto is_open = [](const auto& entry) { return entry.second != nullptr; };
    return static_cast<std::size_t>(std::count_if(streams_.begin(), streams_.end(), is_open));
}

}  // namespace pm
