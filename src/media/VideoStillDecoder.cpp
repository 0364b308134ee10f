/*
 * Takes a still picture, a rotation code or a length out of a local video file through FFmpeg.
 * Each of the three public calls sets its own time limit, opens the file with openVideo and reads
 * the video track found there. For a still, a decoder is started, the file is positioned before
 * the wanted time, FrameSearch decodes forward to the right frame, and that frame is converted to
 * RGBA. Failures go through refuse, which logs the reason and reports it in the caller's Error.
 * The handles free themselves, so early returns need no cleanup.
 */
#include "media/VideoStillDecoder.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "media/FFmpegLibrary.h"
#include "platform/graphics/CGImage.h"
#include "platform/log/DDLog.h"

using platform::Error;

namespace {

using Clock = std::chrono::steady_clock;

// The video libraries; called only once openVideo found them loaded.
const FFmpegLibrary& lib() { return *FFmpegLibrary::shared(); }

// Measured on the steady clock, so a change of the system time neither shortens nor extends the
// limit.
struct Deadline {
    Clock::time_point end;
    bool passed() const { return Clock::now() > end; }
};

// Stops any blocking read of the library once the still's time is up.
int interruptWhenLate(void* opaque) { return static_cast<const Deadline*>(opaque)->passed() ? 1 : 0; }

// The library wants the address of the pointer and nulls it; the parameter is a local copy, so
// that does not touch the unique_ptr. These deleters go through lib(), so such handles may exist
// only once the libraries are loaded.
struct FormatCloser {
    void operator()(AVFormatContext* format) const { lib().avformat_close_input(&format); }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { lib().avcodec_free_context(&codec); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { lib().av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { lib().av_packet_free(&packet); }
};
// Unlike the other release calls this one takes the pointer itself.
struct ScalerFreer {
    void operator()(SwsContext* scaler) const { lib().sws_freeContext(scaler); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;

// The buffer starts zeroed, so the text is terminated whatever the call writes.
std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    lib().av_strerror(code, text, sizeof text);
    return text;
}

// Logs first, so the reason is recorded even when the caller passes no Error. The result of
// platform::fail is handed back so that openVideo can report and return in one statement.
bool refuse(Error* error, VideoStillDecoderError code, const std::string& reason) {
    DDLogError("error=={}, Refimage=={}", reason, "(null)");
    return platform::fail(error, Error::withDescription(VideoStillDecoderErrorDomain, static_cast<long>(code), reason));
}

// Hostile files make the library chatter on the console; our own log keeps
// the reason of every refusal.
void quietLibrary() {
    // The log level belongs to the whole process, so setting it once is enough, and call_once
    // keeps concurrent first calls apart.
    static std::once_flag once;
    std::call_once(once, [] { lib().av_log_set_level(AV_LOG_FATAL); });
}

// The signs and sides are tested before the product, so a negative value never reaches the cast to
// size_t.
bool frameSizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= VideoStillDecoder::kMaxFrameSide &&
           height <= VideoStillDecoder::kMaxFrameSide &&
           size_t(width) * size_t(height) <= VideoStillDecoder::kMaxFramePixelCount &&
           platform::CGImageSizeIsAllowed(size_t(width), size_t(height));
}

// streamIndex is usable only after openVideo returned true. On a later failure the format may
// already be held here and is closed with this object.
struct OpenedVideo {
    FormatPtr format;
    int streamIndex = -1;
};

// Opens a local file through the allowed demuxers and finds its first video
// track; the deadline must outlive the opened video.
bool openVideo(const std::filesystem::path& path, Deadline& deadline, OpenedVideo& opened, Error* error) {
    // Must come first: every lib() call below relies on the libraries being loaded.
    if (std::string reason; !FFmpegLibrary::shared(&reason))
        return refuse(error, VideoStillDecoderError::Unreadable, "the video libraries cannot be loaded: " + reason);
    quietLibrary();
    // Allocated by hand rather than by avformat_open_input, so that the interrupt callback and the
    // probing limits are already in force while the file is being opened.
    AVFormatContext* raw = lib().avformat_alloc_context();
    if (!raw) return refuse(error, VideoStillDecoderError::Unreadable, "out of memory");
    raw->interrupt_callback.callback = interruptWhenLate;
    raw->interrupt_callback.opaque = &deadline;
    raw->probesize = VideoStillDecoder::kMaxProbeBytes;
    // Counted in units of AV_TIME_BASE, so this is five seconds of media.
    raw->max_analyze_duration = 5 * AV_TIME_BASE;
    AVDictionary* options = nullptr;
    // Only the file itself: no network, no other protocol a crafted file could name.
    lib().av_dict_set(&options, "protocol_whitelist", "file", 0);
    lib().av_dict_set(&options, "format_whitelist", VideoStillDecoder::kAllowedFormats, 0);
    std::error_code ec;
    // The explicit prefix keeps a file name with a colon in it from being read as a protocol name.
    const std::string url = "file:" + std::filesystem::absolute(path, ec).string();
    const int opened_rc = lib().avformat_open_input(&raw, url.c_str(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, so it is freed on success
    // and on failure alike.
    lib().av_dict_free(&options);
    if (opened_rc < 0) {
        // The library frees the context when opening fails.
        return refuse(error, deadline.passed() ? VideoStillDecoderError::TimedOut : VideoStillDecoderError::Unreadable,
                      "cannot open " + path.filename().string() + ": " + avErrorText(opened_rc));
    }
    // Ownership is taken only now, because after a failed open there would be nothing left to
    // close. From here on each return leaves the closing to opened.
    opened.format.reset(raw);
    if (const int rc = lib().avformat_find_stream_info(raw, nullptr); rc < 0)
        return refuse(error, VideoStillDecoderError::Corrupt, "unreadable streams: " + avErrorText(rc));
    // The two -1 values name no wished and no related stream, which leaves the choice of video
    // track to the library.
    const int index = lib().av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return refuse(error, VideoStillDecoderError::NoVideo, "no video track");
    opened.streamIndex = index;
    return true;
}

// The length of the track in seconds, else of the file; NAN when neither says.
double durationOfStream(const AVFormatContext& format, const AVStream& stream) {
    // A track counts in its own time base: 90000 units of 1/30000 s are 3 seconds. The file's
    // length counts in AV_TIME_BASE, so 3500000 is 3.5 seconds.
    const double timeBase = av_q2d(stream.time_base);
    if (timeBase > 0 && stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return double(stream.duration) * timeBase;
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) return double(format.duration) / AV_TIME_BASE;
    return NAN;
}

// Turns the track's display matrix into a code from 0 to 3 for the quarter turns. 99 means that no
// such turn could be read from the matrix.
int orientationOfStream(const AVStream& stream) {
    size_t size = 0;
    const uint8_t* data = lib().av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // No display matrix is the identity transform: angle 0.
    if (!data || size < 9 * sizeof(int32_t)) return 3;
    int32_t matrix[9];
    // Copied out because a byte buffer need not be aligned for int32_t.
    std::memcpy(matrix, data, sizeof matrix);
    // 16.16 fixed point, laid out as the platform's transform (a b u, c d v, tx ty w).
    const double a = matrix[0] / 65536.0;
    const double b = matrix[1] / 65536.0;
    // Such a matrix has no direction, yet atan2(0, 0) is 0 and would pass for an upright picture.
    if (a == 0 && b == 0) return 99;
    // The nearest whole degree: the fixed-point matrix would otherwise turn
    // 90 into 89.999... and lose the rotation.
    switch (std::lround(std::atan2(b, a) * 180 / std::numbers::pi)) {
    case 90: return 0;
    case -90: return 1;
    // Both signs occur for a half turn: with a = -1 a tiny negative b gives about -179.999, which
    // rounds to -180.
    case 180:
    case -180: return 2;
    case 0: return 3;
    default: return 99;
    }
}

std::shared_ptr<platform::CGImage> rgbaImageOfFrame(const AVFrame& frame, Error* error) {
    const int width = frame.width;
    const int height = frame.height;
    // Checked again although the track's parameters were, since a decoded frame carries its own
    // size.
    if (!frameSizeAllowed(width, height)) {
        refuse(error, VideoStillDecoderError::TooLarge,
               "frame of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
        return nullptr;
    }
    if (frame.format < 0) {
        refuse(error, VideoStillDecoderError::Corrupt, "frame without pixel format");
        return nullptr;
    }
    // Input and output sizes are equal, so only the pixel format changes.
    ScalerPtr scaler(lib().sws_getContext(width, height, static_cast<AVPixelFormat>(frame.format), width, height,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) {
        refuse(error, VideoStillDecoderError::Corrupt, "unsupported pixel format");
        return nullptr;
    }
    // Four bytes a pixel without row padding: 1920 x 1080 takes 8294400 bytes.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // RGBA is a packed format, so the first plane holds everything and the others stay empty.
    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    // The return value is the number of rows written; any other count than the full height means
    // an incomplete picture.
    if (lib().sws_scale(scaler.get(), frame.data, frame.linesize, 0, height, planes, strides) != height) {
        refuse(error, VideoStillDecoderError::Corrupt, "frame conversion failed");
        return nullptr;
    }
    return platform::CGImage::createWithRGBA(size_t(width), size_t(height), rgba.data(), false);
}

// Decodes from the current read position up to the frame on screen at the
// target: the last one starting at or before it, or the first one when the
// video starts later. The packet and frame budgets hold across runs.
struct FrameSearch {
    // Both pointers are borrowed: copyFrameAtTime owns the format and the codec and must keep them
    // alive as long as the search.
    AVFormatContext* format;
    AVCodecContext* codec;
    int streamIndex;
    int64_t targetTs;
    const Deadline& deadline;
    PacketPtr packet{lib().av_packet_alloc()};
    FramePtr frame{lib().av_frame_alloc()};
    // Holds the best candidate so far while `frame` receives the next one, so that the search can
    // step one frame too far and still have the earlier one.
    FramePtr kept{lib().av_frame_alloc()};
    bool haveKept = false;
    bool timedOut = false;
    int64_t keptTs = AV_NOPTS_VALUE;
    size_t packetsRead = 0;
    size_t framesDecoded = 0;

    FrameSearch(AVFormatContext* format, AVCodecContext* codec, int streamIndex, int64_t targetTs,
                const Deadline& deadline)
        : format(format), codec(codec), streamIndex(streamIndex), targetTs(targetTs), deadline(deadline) {}

    // Must be checked before run, which uses all three without testing them.
    bool allocated() const { return packet && frame && kept; }

    // True once the search is over: the frame is found or a budget is spent.
    bool consider() {
        ++framesDecoded;
        const int64_t ts = frame->best_effort_timestamp;
        // With a target of 100 and frames at 0, 40, 80 and 120, the frame at 120 ends the search
        // and 80 stays kept. A first frame beyond the target is not stopped here, since nothing is
        // kept yet.
        if (haveKept && ts != AV_NOPTS_VALUE && ts > targetTs) return true;
        // The move overwrites its destination without releasing it, so the old frame's buffers
        // would leak without this.
        lib().av_frame_unref(kept.get());
        lib().av_frame_move_ref(kept.get(), frame.get());
        haveKept = true;
        keptTs = ts;
        // A frame exactly at the target, or a first one after it, settles the search at once. One
        // without a timestamp is kept, but the search goes on.
        return (ts != AV_NOPTS_VALUE && ts >= targetTs) || framesDecoded >= VideoStillDecoder::kMaxFramesDecoded;
    }

    // One packet can yield no frame or several, so the decoder is emptied after each. Any nonzero
    // code, be it need of input, end or error, just ends the loop.
    bool drain() {
        while (lib().avcodec_receive_frame(codec, frame.get()) == 0)
            if (consider()) return true;
        return false;
    }

    void run() {
        while (packetsRead < VideoStillDecoder::kMaxPacketsRead &&
               framesDecoded < VideoStillDecoder::kMaxFramesDecoded) {
            if (deadline.passed()) {
                timedOut = true;
                return;
            }
            if (lib().av_read_frame(format, packet.get()) < 0) {
                // The end (or an unreadable rest): the decoder gives what it holds.
                lib().avcodec_send_packet(codec, nullptr);
                drain();
                return;
            }
            ++packetsRead;
            // Noted before av_packet_unref, which resets the packet's fields.
            const bool ours = packet->stream_index == streamIndex;
            // A damaged packet is skipped; the decoder resumes at the next good one.
            if (ours) lib().avcodec_send_packet(codec, packet.get());
            lib().av_packet_unref(packet.get());
            if (ours && drain()) return;
        }
    }
};

}  // namespace

// The image tells whether the call succeeded: the orientation is filled in early and can be set in
// a still that has no image.
VideoStill VideoStillDecoder::copyFrameAtTime(const std::filesystem::path& path, double seconds, Error* error) {
    VideoStill still;
    // Declared before `opened` so that it is destroyed after it; the format context holds a
    // pointer to this deadline and may still ask it while closing.
    Deadline deadline{Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kMaxSeconds))};
    OpenedVideo opened;
    if (!openVideo(path, deadline, opened, error)) return still;
    AVFormatContext* format = opened.format.get();
    AVStream* stream = format->streams[opened.streamIndex];
    still.orientation = orientationOfStream(*stream);

    const AVCodecParameters* parameters = stream->codecpar;
    // Tested before a decoder is set up, so an oversized video is turned away on its declared size
    // alone.
    if (!frameSizeAllowed(parameters->width, parameters->height)) {
        refuse(error, VideoStillDecoderError::TooLarge,
               "video of " + std::to_string(parameters->width) + " x " + std::to_string(parameters->height) + " pixels");
        return still;
    }
    const AVCodec* decoder = lib().avcodec_find_decoder(parameters->codec_id);
    if (!decoder) {
        refuse(error, VideoStillDecoderError::NoVideo, "no decoder for the video track");
        return still;
    }
    CodecPtr codec(lib().avcodec_alloc_context3(decoder));
    if (!codec || lib().avcodec_parameters_to_context(codec.get(), parameters) < 0) {
        refuse(error, VideoStillDecoderError::Corrupt, "bad video parameters");
        return still;
    }
    codec->thread_count = 1;
    // Frames that grow past the limit mid-stream are refused by the decoder.
    codec->max_pixels = static_cast<int64_t>(kMaxFramePixelCount);
    if (const int rc = lib().avcodec_open2(codec.get(), decoder, nullptr); rc < 0) {
        refuse(error, VideoStillDecoderError::Corrupt, "cannot start the decoder: " + avErrorText(rc));
        return still;
    }

    const double timeBase = av_q2d(stream->time_base);
    // Written as a negation to refuse NaN as well; the time base is a divisor below.
    if (!(timeBase > 0)) {
        refuse(error, VideoStillDecoderError::Corrupt, "bad time base");
        return still;
    }
    const double duration = durationOfStream(*format, *stream);
    // NaN and negative times mean the beginning, and times past the end mean the end. Infinity
    // becomes the length when that is known, otherwise 0.
    double target = std::isnan(seconds) || seconds < 0 ? 0 : seconds;
    if (std::isfinite(duration) && target > duration) target = duration;
    if (!std::isfinite(target)) target = 0;
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // A track need not begin at timestamp 0. With a time base of 1/600 and a start of 1200, second
    // 2 is 1200 + 1200 = 2400.
    const int64_t targetTs = start + std::llround(target / timeBase);
    if (target > 0) {
        // Decoding can only begin at a key frame, so the seek goes back to one at or before the
        // target and the search decodes forward from there. When that fails, the track's start is
        // tried.
        if (lib().av_seek_frame(format, opened.streamIndex, targetTs, AVSEEK_FLAG_BACKWARD) < 0)
            lib().av_seek_frame(format, opened.streamIndex, start, AVSEEK_FLAG_BACKWARD);
        // Drops what the decoder holds from the old position.
        lib().avcodec_flush_buffers(codec.get());
    }

    FrameSearch search(format, codec.get(), opened.streamIndex, targetTs, deadline);
    if (!search.allocated()) {
        refuse(error, VideoStillDecoderError::Unreadable, "out of memory");
        return still;
    }
    search.run();
    // With target 0 there was no seek and the first run already began at the front, so a second
    // one would bring nothing new.
    if (!search.haveKept && !search.timedOut && target > 0) {
        // Nothing after the seek point (an index that points past the frames
        // kept by the edit list, a damaged index): read again from the start.
        lib().av_seek_frame(format, opened.streamIndex, start, AVSEEK_FLAG_BACKWARD);
        // Also takes the decoder out of the end-of-input state the first run may have left it in;
        // it would accept no packets otherwise.
        lib().avcodec_flush_buffers(codec.get());
        search.run();
    }
    // Asked before haveKept, because a frame kept when time ran out may lie well before the
    // target.
    if (search.timedOut) {
        refuse(error, VideoStillDecoderError::TimedOut, "decoding took too long");
        return still;
    }
    if (!search.haveKept) {
        refuse(error, VideoStillDecoderError::Corrupt, "no frame decoded from " + path.filename().string());
        return still;
    }
    still.image = rgbaImageOfFrame(*search.kept, error);
    // Given relative to the track's start, as the request was: (2400 - 1200) / 600 = 2 seconds. It
    // can be earlier than asked, since the kept frame is the one on screen at that time.
    if (still.image && search.keptTs != AV_NOPTS_VALUE) still.time = double(search.keptTs - start) * timeBase;
    return still;
}

int VideoStillDecoder::videoOrientation(const std::filesystem::path& path) {
    Deadline deadline{Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kMaxSeconds))};
    OpenedVideo opened;
    // No Error is passed, so a failure shows only in the log and as 99, the same answer as for an
    // unusual matrix.
    if (!openVideo(path, deadline, opened, nullptr)) return 99;
    return orientationOfStream(*opened.format->streams[opened.streamIndex]);
}

std::optional<double> VideoStillDecoder::durationOfVideo(const std::filesystem::path& path, Error* error) {
    Deadline deadline{Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kMaxSeconds))};
    OpenedVideo opened;
    if (!openVideo(path, deadline, opened, error)) return std::nullopt;
    const double duration = durationOfStream(*opened.format, *opened.format->streams[opened.streamIndex]);
    // durationOfStream answers NAN when neither the track nor the file states a length, and that
    // becomes an error here.
    if (!std::isfinite(duration) || duration < 0) {
        refuse(error, VideoStillDecoderError::Corrupt, "no length");
        return std::nullopt;
    }
    return duration;
}
