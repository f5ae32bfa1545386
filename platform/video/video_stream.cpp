#include "platform/video/video_stream.hpp"

#include <algorithm>
#include <array>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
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

constexpr int max_frame_side = 4096;

// A video too large is refused before any frame of it is decoded.
void refuse_too_large(const AVFormatContext& format) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters* parameters = format.streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        if (parameters->width > max_frame_side || parameters->height > max_frame_side) {
            throw VideoOpenError("its frames of " + std::to_string(parameters->width) + " x " +
                                 std::to_string(parameters->height) + " pixels are larger than " +
                                 std::to_string(max_frame_side) + " x " + std::to_string(max_frame_side));
        }
    }
}

// The best video stream with a decoder and a frame size, or the error that says why there is none.
int find_sized_video_stream(AVFormatContext& format) {
    const AVCodec* decoder = nullptr;  // asking for it passes over streams that no decoder can decode
    const int index = av_find_best_stream(&format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0) return index;
    const AVCodecParameters* parameters = format.streams[index]->codecpar;
    return parameters->width > 0 && parameters->height > 0 ? index : AVERROR_INVALIDDATA;
}

}  // namespace

void copy_packed(const RgbaFrame& frame, std::span<std::uint8_t> dest) {
    const AVFrame* picture = frame.picture.get();
    if (!picture || !picture->data[0]) return;
    const auto row_bytes = static_cast<std::size_t>(picture->width) * 4;
    const auto rows = std::min(static_cast<std::size_t>(picture->height), dest.size() / std::max<std::size_t>(row_bytes, 1));
    av_image_copy_plane(dest.data(), static_cast<int>(row_bytes), picture->data[0], picture->linesize[0],
                        static_cast<int>(row_bytes), static_cast<int>(rows));
}

// ---- VideoFile ----

VideoFile::VideoFile(const std::string& path) {
    quiet_ffmpeg_log();
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "cannot open");
    format.reset(opened);
    refuse_too_large(*format);
    stream_index = find_sized_video_stream(*format);
    if (stream_index < 0) {
        // A webm header names its streams and their frame size; other containers may tell them only
        // once the start of the file is read.
        check(avformat_find_stream_info(format.get(), nullptr), "cannot read stream information");
        stream_info_read = true;
        refuse_too_large(*format);
        stream_index = find_sized_video_stream(*format);
    }
    if (stream_index == AVERROR_INVALIDDATA) throw VideoOpenError("the video stream has no frame size");
    if (stream_index < 0) throw VideoOpenError(stream_search_failure(stream_index));
    width = format->streams[stream_index]->codecpar->width;
    height = format->streams[stream_index]->codecpar->height;
}

// ---- FrameDecoder: the decoder thread's side ----

FrameDecoder::FrameDecoder(VideoFile file) : file_(std::move(file)) {
    open_decoder();
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

// Frames are converted to the size the header gave, which the game has sized its buffers for.
void FrameDecoder::open_decoder() {
    AVFormatContext* format = file_.format.get();
    if (!file_.stream_info_read) {
        check(avformat_find_stream_info(format, nullptr), "cannot read stream information");
        refuse_too_large(*format);
    }
    AVStream* stream = format->streams[file_.stream_index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) throw VideoOpenError(stream_search_failure(AVERROR_DECODER_NOT_FOUND));

    codec_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!codec_ || !packet_ || !frame_) throw VideoOpenError("out of memory");
    check(avcodec_parameters_to_context(codec_.get(), stream->codecpar), "bad codec parameters");
    check(avcodec_open2(codec_.get(), codec, nullptr), std::string("cannot open decoder ") + codec->name);

    start_pts_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    time_base_ = av_q2d(stream->time_base);
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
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
    if (av_read_frame(file_.format.get(), packet_.get()) < 0) {
        // End of file (or an unreadable rest): flush out the frames the decoder still holds.
        avcodec_send_packet(codec_.get(), nullptr);
        receive_frames(stop);
        mark_end();
        return;
    }
    const bool ours = packet_->stream_index == file_.stream_index;
    const bool sent = ours && avcodec_send_packet(codec_.get(), packet_.get()) >= 0;
    av_packet_unref(packet_.get());
    if (sent) receive_frames(stop);  // a damaged packet is skipped
}

void FrameDecoder::receive_frames(std::stop_token stop) {
    while (avcodec_receive_frame(codec_.get(), frame_.get()) >= 0) {
        RgbaFrame picture{seconds_of(*frame_), spare_picture()};
        last_time_ = picture.time;
        if (convert(*frame_, picture.picture)) push(std::move(picture), stop);
        av_frame_unref(frame_.get());
    }
}

void FrameDecoder::seek_to_start() {
    last_time_ = -1;
    const bool sought = av_seek_frame(file_.format.get(), file_.stream_index, start_pts_, AVSEEK_FLAG_BACKWARD) >= 0;
    avcodec_flush_buffers(codec_.get());
    if (!sought) mark_end();
}

double FrameDecoder::seconds_of(const AVFrame& frame) const {
    const std::int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return std::max(0.0, last_time_ + frame_interval_);
    return static_cast<double>(pts - start_pts_) * time_base_;
}

// The scaler writes whole vector blocks, past the end of a row of most widths: it converts straight into
// a picture that FFmpeg allocated with the alignment and padding that needs.
bool FrameDecoder::convert(const AVFrame& frame, ffmpeg::Frame& picture) {
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, frame.height,
                                       static_cast<AVPixelFormat>(frame.format), width(), height(),
                                       AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_ || !picture) return false;
    if (!picture->data[0]) {
        picture->format = AV_PIX_FMT_RGBA;
        picture->width = width();
        picture->height = height();
        if (av_frame_get_buffer(picture.get(), 0) < 0) return false;
    }
    sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, picture->data, picture->linesize);
    return true;
}

void FrameDecoder::push(RgbaFrame frame, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    decoder_wakeup_.wait(lock, stop, [this] { return queue_.size() < queue_capacity || rewind_requested_; });
    if (stop.stop_requested() || rewind_requested_) {
        recycle(std::move(frame.picture));  // decoded before the rewind: stale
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

// A picture with its pixels already allocated when one is spare, else a new one without pixels yet
// (null when out of memory).
ffmpeg::Frame FrameDecoder::spare_picture() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return ffmpeg::Frame(av_frame_alloc());
    ffmpeg::Frame picture = std::move(spares_.back());
    spares_.pop_back();
    return picture;
}

void FrameDecoder::recycle(ffmpeg::Frame picture) {
    if (picture && spares_.size() < queue_capacity) spares_.push_back(std::move(picture));
}

// ---- FrameDecoder: the caller's side ----

void FrameDecoder::rewind() {
    std::lock_guard lock(mutex_);
    rewind_requested_ = true;
    at_end_ = false;
    for (RgbaFrame& frame : queue_) recycle(std::move(frame.picture));
    queue_.clear();
    decoder_wakeup_.notify_all();
}

bool FrameDecoder::take_until(double clock, bool wait, RgbaFrame& shown) {
    std::unique_lock lock(mutex_);
    for (;;) {
        bool taken = false;
        while (!queue_.empty() && queue_.front().time <= clock) {
            recycle(std::move(shown.picture));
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
    : VideoStream(VideoFile(path), deterministic) {}

VideoStream::VideoStream(VideoFile file, bool deterministic)
    : width_(file.width), height_(file.height), file_(std::move(file)), deterministic_(deterministic) {}

void VideoStream::play() {
    if (!decoder_) {
        decoder_ = std::make_unique<FrameDecoder>(std::move(*file_));
        file_.reset();
    }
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
    if (decoder_) decoder_->rewind();  // one never played is at its beginning
    clock_ = 0;
}

void VideoStream::advance(double seconds) {
    if (state_ != State::playing) return;
    clock_ += seconds;
    catch_up();
}

void VideoStream::grab_frame(std::span<std::uint8_t> dest) {
    if (state_ == State::playing) catch_up();
    copy_packed(shown_, dest);
}

void VideoStream::catch_up() {
    if (decoder_->take_until(clock_, deterministic_, shown_)) state_ = State::ended;
}

}  // namespace pm
