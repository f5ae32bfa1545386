#include "platform/video/video_stream.hpp"

#include <algorithm>
#include <array>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace pm {

namespace ffmpeg {
void FormatCloser::operator()(AVFormatContext* context) const { avformat_close_input(&context); }
void CodecFreer::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void PacketFreer::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void FrameFreer::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void ScalerFreer::operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
}  // namespace ffmpeg

namespace {

// A file that cannot be played gets one console line from the extension; FFmpeg's own messages about
// it would only repeat that on stderr.
void quiet_ffmpeg_log() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::string error_text(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return text.data();
}

void check(int result, const std::string& doing) {
    if (result < 0) throw VideoOpenError(doing + ": " + error_text(result));
}

std::string stream_search_failure(int error) {
    if (error == AVERROR_STREAM_NOT_FOUND) return "no video stream";
    if (error == AVERROR_DECODER_NOT_FOUND) return "no decoder for its video stream";
    return "no usable video stream: " + error_text(error);
}

}  // namespace

// ---- FrameDecoder: the decoder thread's side ----

FrameDecoder::FrameDecoder(const std::string& path) {
    open_decoder(path);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

void FrameDecoder::refuse_too_large(const AVCodecParameters* parameters) {
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO) return;
    if (parameters->width > max_frame_side || parameters->height > max_frame_side) {
        throw VideoOpenError("its frames of " + std::to_string(parameters->width) + " x " +
                             std::to_string(parameters->height) + " pixels are larger than " +
                             std::to_string(max_frame_side) + " x " + std::to_string(max_frame_side));
    }
}

void FrameDecoder::open_decoder(const std::string& path) {
    quiet_ffmpeg_log();
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "cannot open");
    format_.reset(opened);
    // The container's header gives the frame size: a video too large is refused before any frame of it
    // is decoded, and again once the stream information is complete.
    for (unsigned i = 0; i < format_->nb_streams; ++i) refuse_too_large(format_->streams[i]->codecpar);
    check(avformat_find_stream_info(format_.get(), nullptr), "cannot read stream information");

    const AVCodec* codec = nullptr;
    stream_index_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_index_ < 0) throw VideoOpenError(stream_search_failure(stream_index_));
    AVStream* stream = format_->streams[stream_index_];

    codec_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!codec_ || !packet_ || !frame_) throw VideoOpenError("out of memory");
    check(avcodec_parameters_to_context(codec_.get(), stream->codecpar), "bad codec parameters");
    check(avcodec_open2(codec_.get(), codec, nullptr), std::string("cannot open decoder ") + codec->name);

    refuse_too_large(stream->codecpar);
    width_ = stream->codecpar->width;
    height_ = stream->codecpar->height;
    if (width_ <= 0 || height_ <= 0) throw VideoOpenError("the video stream has no frame size");
    start_pts_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    time_base_ = av_q2d(stream->time_base);
    const AVRational rate = av_guess_frame_rate(format_.get(), stream, nullptr);
    frame_interval_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0;
}

void FrameDecoder::run(std::stop_token stop) {
    for (;;) {
        switch (next_command(stop)) {
        case Command::quit: return;
        case Command::rewind: seek_to_start(); break;
        case Command::decode: decode_next_packet(stop); break;
        }
    }
}

FrameDecoder::Command FrameDecoder::next_command(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    decoder_wakeup_.wait(lock, stop, [this] { return rewind_requested_ || !at_end_; });
    if (stop.stop_requested()) return Command::quit;
    if (!rewind_requested_) return Command::decode;
    rewind_requested_ = false;
    return Command::rewind;
}

void FrameDecoder::decode_next_packet(std::stop_token stop) {
    if (av_read_frame(format_.get(), packet_.get()) < 0) {
        // End of file (or an unreadable rest): flush out the frames the decoder still holds.
        avcodec_send_packet(codec_.get(), nullptr);
        receive_frames(stop);
        mark_end();
        return;
    }
    const bool ours = packet_->stream_index == stream_index_;
    const bool sent = ours && avcodec_send_packet(codec_.get(), packet_.get()) >= 0;
    av_packet_unref(packet_.get());
    if (sent) receive_frames(stop);  // a damaged packet is skipped
}

void FrameDecoder::receive_frames(std::stop_token stop) {
    while (avcodec_receive_frame(codec_.get(), frame_.get()) >= 0) {
        RgbaFrame picture{seconds_of(*frame_), spare_pixels()};
        last_time_ = picture.time;
        if (convert(*frame_, picture.pixels)) push(std::move(picture), stop);
        av_frame_unref(frame_.get());
    }
}

void FrameDecoder::seek_to_start() {
    last_time_ = -1;
    const bool sought = av_seek_frame(format_.get(), stream_index_, start_pts_, AVSEEK_FLAG_BACKWARD) >= 0;
    avcodec_flush_buffers(codec_.get());
    if (!sought) mark_end();
}

double FrameDecoder::seconds_of(const AVFrame& frame) const {
    const std::int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return std::max(0.0, last_time_ + frame_interval_);
    return static_cast<double>(pts - start_pts_) * time_base_;
}

bool FrameDecoder::convert(const AVFrame& frame, std::vector<std::uint8_t>& pixels) {
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, frame.height,
                                       static_cast<AVPixelFormat>(frame.format), width_, height_,
                                       AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) return false;
    pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    std::uint8_t* const planes[] = {pixels.data()};
    const int strides[] = {width_ * 4};
    sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return true;
}

void FrameDecoder::push(RgbaFrame frame, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    decoder_wakeup_.wait(lock, stop, [this] { return queue_.size() < queue_capacity || rewind_requested_; });
    if (stop.stop_requested() || rewind_requested_) {
        recycle(std::move(frame.pixels));  // decoded before the rewind: stale
        return;
    }
    queue_.push_back(std::move(frame));
    frames_changed_.notify_all();
}

void FrameDecoder::mark_end() {
    std::lock_guard lock(mutex_);
    if (rewind_requested_) return;  // the end of a pass that the rewind has already abandoned
    at_end_ = true;
    end_time_ = last_time_ < 0 ? 0 : last_time_ + frame_interval_;
    frames_changed_.notify_all();
}

std::vector<std::uint8_t> FrameDecoder::spare_pixels() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::vector<std::uint8_t> pixels = std::move(spares_.back());
    spares_.pop_back();
    return pixels;
}

void FrameDecoder::recycle(std::vector<std::uint8_t> pixels) {
    if (!pixels.empty() && spares_.size() < queue_capacity) spares_.push_back(std::move(pixels));
}

// ---- FrameDecoder: the caller's side ----

void FrameDecoder::rewind() {
    std::lock_guard lock(mutex_);
    rewind_requested_ = true;
    at_end_ = false;
    for (RgbaFrame& frame : queue_) recycle(std::move(frame.pixels));
    queue_.clear();
    decoder_wakeup_.notify_all();
}

bool FrameDecoder::take_until(double clock, bool wait, RgbaFrame& shown) {
    std::unique_lock lock(mutex_);
    for (;;) {
        bool taken = false;
        while (!queue_.empty() && queue_.front().time <= clock) {
            recycle(std::move(shown.pixels));
            shown = std::move(queue_.front());
            queue_.pop_front();
            taken = true;
        }
        if (taken) decoder_wakeup_.notify_all();
        if (!wait || !queue_.empty() || at_end_) break;
        frames_changed_.wait(lock);
    }
    return at_end_ && queue_.empty() && clock >= end_time_;
}

// ---- VideoStream ----

VideoStream::VideoStream(const std::string& path, bool deterministic)
    : decoder_(path), deterministic_(deterministic) {}

void VideoStream::play() {
    if (state_ == State::ended) rewind();  // a stopped video is already back at the beginning
    state_ = State::playing;
}

void VideoStream::pause() {
    if (state_ == State::playing) state_ = State::paused;
}

void VideoStream::stop() {
    if (state_ != State::stopped) rewind();
    state_ = State::stopped;
}

void VideoStream::rewind() {
    decoder_.rewind();
    clock_ = 0;
}

void VideoStream::advance(double seconds) {
    if (state_ != State::playing) return;
    clock_ += seconds;
    catch_up();
}

void VideoStream::grab_frame(std::span<std::uint8_t> dest) {
    if (state_ == State::playing) catch_up();
    const std::size_t count = std::min(dest.size(), shown_.pixels.size());
    std::copy_n(shown_.pixels.begin(), count, dest.begin());
}

void VideoStream::catch_up() {
    if (decoder_.take_until(clock_, deterministic_, shown_)) state_ = State::ended;
}

}  // namespace pm
