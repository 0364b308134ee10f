#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"

namespace platform {
class CGImage;
}

inline constexpr const char* VideoStillDecoderErrorDomain = "VideoStillDecoderErrorDomain";
enum class VideoStillDecoderError { Unreadable = 1, NoVideo = 2, TooLarge = 3, Corrupt = 4, TimedOut = 5 };

// One decoded frame of a video and what the file says about showing it.
struct VideoStill {
    // The frame's pixels as stored (the rotation below not applied).
    std::shared_ptr<platform::CGImage> image;
    // The time of the frame in seconds from the start of the video.
    double time = 0;
    // The rotation code of the video track (see videoOrientation).
    int orientation = 99;
};

// Decodes single frames of video files, which come from outside (the user's
// videos, files handed to the app): the container formats, the frame size,
// the bytes probed, the packets read and frames decoded per still and the
// time spent are bounded by the limits below, only local files are read, and
// a file that breaks them or does not decode gives no frame and a logged
// reason. Stateless; safe on any thread.
class VideoStillDecoder {
public:
    // The largest side and pixel count of a frame.
    static constexpr int kMaxFrameSide = 8192;
    static constexpr std::size_t kMaxFramePixelCount = std::size_t(36) * 1024 * 1024;
    // Bytes read to recognise the streams.
    static constexpr long kMaxProbeBytes = 5'000'000;
    // Packets read and frames decoded from the seek point to the wanted frame.
    static constexpr std::size_t kMaxPacketsRead = 20'000;
    static constexpr std::size_t kMaxFramesDecoded = 2'000;
    // Wall-clock time for one still, opening included.
    static constexpr double kMaxSeconds = 10;
    // The container formats read (the demuxers' names).
    static constexpr const char* kAllowedFormats =
        "mov,mp4,m4a,3gp,3g2,mj2,avi,matroska,webm,mpeg,mpegts,mpegvideo,m4v,flv,asf,ogg,mjpeg,h264,hevc";

    // The frame shown at `seconds` of the first video track: the time is
    // clamped to the video's length, so a time past the end gives the last
    // frame and a negative one the first. A still without image, with the
    // reason logged and in `error`, for an unreadable, hostile or frameless file.
    static VideoStill copyFrameAtTime(const std::filesystem::path& path, double seconds,
                                      platform::Error* error = nullptr);
    // The rotation code of the first video track's display matrix: its angle
    // atan2(b, a) in whole degrees gives 90 -> 0, -90 -> 1, 180 -> 2, 0 -> 3,
    // any other angle 99; 99 as well for a file without a readable video track.
    static int videoOrientation(const std::filesystem::path& path);
    // The length in seconds of the first video track (else of the file), under
    // the same bounds; nothing, with the reason, for a file that gives none.
    static std::optional<double> durationOfVideo(const std::filesystem::path& path,
                                                 platform::Error* error = nullptr);
};
