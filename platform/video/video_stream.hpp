#pragma once
// One open video file. FrameDecoder runs the FFmpeg demuxer and decoder on a thread of its own and
// keeps a small queue of RGBA frames; VideoStream adds the playback state and the clock that decides
// which of those frames is shown.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVCodecParameters;
struct AVPacket;
struct AVFrame;
struct SwsContext;

namespace pm {

// Why a file cannot be played; what() is the reason, worded for the console.
class VideoOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RgbaFrame {
    double time = 0;                   // presentation time in seconds from the start of the video
    std::vector<std::uint8_t> pixels;  // width*height*4 bytes, rows packed, top row first
};

namespace ffmpeg {
struct FormatCloser { void operator()(AVFormatContext* context) const; };
struct CodecFreer { void operator()(AVCodecContext* context) const; };
struct PacketFreer { void operator()(AVPacket* packet) const; };
struct FrameFreer { void operator()(AVFrame* frame) const; };
struct ScalerFreer { void operator()(SwsContext* scaler) const; };
}  // namespace ffmpeg

class FrameDecoder {
public:
    explicit FrameDecoder(const std::string& path);  // throws VideoOpenError
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Drops the queued frames and makes the decoder start again from the first frame.
    void rewind();
    // Moves the newest queued frame whose time is not after `clock` into `shown`, dropping older ones.
    // With `wait`, first waits until the decoder has a frame after `clock` or has decoded the whole file.
    // Answers whether the whole file is decoded and `clock` has passed its last frame.
    bool take_until(double clock, bool wait, RgbaFrame& shown);

private:
    static constexpr std::size_t queue_capacity = 6;
    enum class Command { decode, rewind, quit };

    static constexpr int max_frame_side = 4096;
    static void refuse_too_large(const AVCodecParameters* parameters);
    void open_decoder(const std::string& path);
    void run(std::stop_token stop);
    Command next_command(std::stop_token stop);
    void decode_next_packet(std::stop_token stop);
    void receive_frames(std::stop_token stop);
    void seek_to_start();
    bool convert(const AVFrame& frame, std::vector<std::uint8_t>& pixels);
    double seconds_of(const AVFrame& frame) const;
    void push(RgbaFrame frame, std::stop_token stop);
    void mark_end();
    std::vector<std::uint8_t> spare_pixels();
    void recycle(std::vector<std::uint8_t> pixels);  // callers hold mutex_

    // FFmpeg state: set up by the constructor, then touched only by the decoder thread.
    std::unique_ptr<AVFormatContext, ffmpeg::FormatCloser> format_;
    std::unique_ptr<AVCodecContext, ffmpeg::CodecFreer> codec_;
    std::unique_ptr<AVPacket, ffmpeg::PacketFreer> packet_;
    std::unique_ptr<AVFrame, ffmpeg::FrameFreer> frame_;
    std::unique_ptr<SwsContext, ffmpeg::ScalerFreer> scaler_;
    int stream_index_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::int64_t start_pts_ = 0;
    double time_base_ = 0;       // seconds per pts unit
    double frame_interval_ = 0;  // seconds per frame, 0 when the file does not tell
    double last_time_ = -1;      // time of the newest decoded frame since the last rewind

    // Shared between the decoder thread and the caller, under mutex_.
    std::mutex mutex_;
    std::condition_variable_any decoder_wakeup_;  // room in the queue, a rewind, or the end of the thread
    std::condition_variable frames_changed_;      // a frame queued or the whole file decoded
    std::deque<RgbaFrame> queue_;
    std::vector<std::vector<std::uint8_t>> spares_;  // pixel buffers for reuse
    bool rewind_requested_ = false;
    bool at_end_ = false;   // every frame up to the end of the file is decoded
    double end_time_ = 0;   // when at_end_: the time at which the last frame stops showing

    std::jthread thread_;  // last: destroyed first, it stops the thread and joins it before the rest goes
};

class VideoStream {
public:
    VideoStream(const std::string& path, bool deterministic);  // throws VideoOpenError

    int width() const { return decoder_.width(); }
    int height() const { return decoder_.height(); }
    bool is_playing() const { return state_ == State::playing; }
    bool is_paused() const { return state_ == State::paused; }
    void play();
    void pause();
    void stop();
    void advance(double seconds);
    void grab_frame(std::span<std::uint8_t> dest);

private:
    enum class State { opened, playing, paused, stopped, ended };
    void rewind();
    void catch_up();

    FrameDecoder decoder_;
    bool deterministic_;
    State state_ = State::opened;
    double clock_ = 0;
    RgbaFrame shown_;  // the frame picked last; stays shown while paused, stopped or ended
};

}  // namespace pm
