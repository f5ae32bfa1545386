#pragma once
// One open video file. VideoFile is the file read as far as its header; FrameDecoder runs the FFmpeg
// demuxer and decoder on a thread of its own and keeps a small queue of RGBA frames; VideoStream adds
// the playback state and the clock that decides which of those frames is shown.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;

namespace pm {

// Why a file cannot be played; what() is the reason, worded for the console.
class VideoOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ffmpeg {
struct FormatCloser { void operator()(AVFormatContext* context) const; };
struct CodecFreer { void operator()(AVCodecContext* context) const; };
struct PacketFreer { void operator()(AVPacket* packet) const; };
struct FrameFreer { void operator()(AVFrame* frame) const; };
struct ScalerFreer { void operator()(SwsContext* scaler) const; };
using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
}  // namespace ffmpeg

struct RgbaFrame {
    double time = 0;  // presentation time in seconds from the start of the video
    // RGBA pixels, top row first, rows linesize[0] bytes apart: FFmpeg's own allocation, with the row
    // alignment and the padding after the rows that the scaler's vector code writes into.
    ffmpeg::Frame picture;
};

// Copies the frame's pixels into `dest` with rows packed (width*4 bytes each), as far as `dest` holds.
void copy_packed(const RgbaFrame& frame, std::span<std::uint8_t> dest);

// A video file opened only as far as its header: enough to know its video stream and frame size,
// cheap enough to do for a video that may never play.
struct VideoFile {
    explicit VideoFile(const std::string& path);  // throws VideoOpenError

    ffmpeg::Format format;
    int stream_index = -1;
    int width = 0;
    int height = 0;
    bool stream_info_read = false;  // the header did not tell, so the start of the file was read for it
};

class FrameDecoder {
public:
    explicit FrameDecoder(VideoFile file);  // throws VideoOpenError
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    int width() const { return file_.width; }
    int height() const { return file_.height; }

    // Drops the queued frames and makes the decoder start again from the first frame.
    void rewind();
    // Moves the newest queued frame whose time is not after `clock` into `shown`, dropping older ones.
    // With `wait`, first waits until the decoder has a frame after `clock` or has decoded the whole file.
    // Answers whether the whole file is decoded and `clock` has passed its last frame.
    bool take_until(double clock, bool wait, RgbaFrame& shown);

private:
    static constexpr std::size_t queue_capacity = 6;
    enum class Command { decode, rewind, quit };

    void open_decoder();
    void run(std::stop_token stop);
    Command next_command(std::stop_token stop);
    void decode_next_packet(std::stop_token stop);
    void receive_frames(std::stop_token stop);
    void seek_to_start();
    bool convert(const AVFrame& frame, ffmpeg::Frame& picture);
    double seconds_of(const AVFrame& frame) const;
    void push(RgbaFrame frame, std::stop_token stop);
    void mark_end();
    ffmpeg::Frame spare_picture();
    void recycle(ffmpeg::Frame picture);  // callers hold mutex_

    // FFmpeg state: set up by the constructor, then touched only by the decoder thread.
    VideoFile file_;
    std::unique_ptr<AVCodecContext, ffmpeg::CodecFreer> codec_;
    std::unique_ptr<AVPacket, ffmpeg::PacketFreer> packet_;
    ffmpeg::Frame frame_;
    std::unique_ptr<SwsContext, ffmpeg::ScalerFreer> scaler_;
    std::int64_t start_pts_ = 0;
    double time_base_ = 0;       // seconds per pts unit
    double frame_interval_ = 0;  // seconds per frame, 0 when the file does not tell
    double last_time_ = -1;      // time of the newest decoded frame since the last rewind

    // Shared between the decoder thread and the caller, under mutex_.
    std::mutex mutex_;
    std::condition_variable_any decoder_wakeup_;  // room in the queue, a rewind, or the end of the thread
    std::condition_variable frames_changed_;      // a frame queued or the whole file decoded
    std::deque<RgbaFrame> queue_;
    std::vector<ffmpeg::Frame> spares_;  // pictures for reuse
    bool rewind_requested_ = false;
    bool at_end_ = false;   // every frame up to the end of the file is decoded
    double end_time_ = 0;   // when at_end_: the time at which the last frame stops showing

    std::jthread thread_;  // last: destroyed first, it stops the thread and joins it before the rest goes
};

// The decoder and its thread start at the first play(): a video that is opened but never played costs
// only the reading of its header.
class VideoStream {
public:
    VideoStream(const std::string& path, bool deterministic);  // throws VideoOpenError

    int width() const { return width_; }
    int height() const { return height_; }
    bool is_playing() const { return state_ == State::playing; }
    bool is_paused() const { return state_ == State::paused; }
    void play();  // throws VideoOpenError when the decoder, started now, cannot decode the file
    void pause();
    void stop();
    void advance(double seconds);
    void grab_frame(std::span<std::uint8_t> dest);

private:
    enum class State { opened, playing, paused, stopped, ended };
    VideoStream(VideoFile file, bool deterministic);
    void rewind();
    void catch_up();

    int width_;
    int height_;
    std::optional<VideoFile> file_;          // until the decoder takes it over
    std::unique_ptr<FrameDecoder> decoder_;  // from the first play() on
    bool deterministic_;
    State state_ = State::opened;
    double clock_ = 0;
    RgbaFrame shown_;  // the frame picked last; stays shown while paused, stopped or ended
};

}  // namespace pm
