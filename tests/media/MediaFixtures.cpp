/*
 * Makes the PDF, video, image and script files that media tests feed to the code under test, and
 * inspects the process for descriptors and children left behind. The PDF and video writers return
 * false on failure, while the byte and script writers report nothing. The fixture resets state
 * shared by the whole process (device profile, bundle path, named image cache) around each test.
 * The cache is cleared after each change of the bundle path, because images are looked up by name.
 */
#include "MediaFixtures.h"

#include <cairo-pdf.h>
#include <cairo.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIImage.h"

namespace media::test {

bool writePdf(const std::filesystem::path& path, const std::vector<PdfPage>& pages) {
    // The surface is created with the first page's size, so an empty list has nothing to start
    // from.
    if (pages.empty()) return false;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), pages[0].width, pages[0].height);
    cairo_t* cr = cairo_create(surface);
    for (const auto& page : pages) {
        // Cairo takes a new page size only before anything is drawn on that page.
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        cairo_set_source_rgb(cr, page.left.red / 255.0, page.left.green / 255.0, page.left.blue / 255.0);
        cairo_rectangle(cr, 0, 0, page.width / 2, page.height);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, page.right.red / 255.0, page.right.green / 255.0, page.right.blue / 255.0);
        cairo_rectangle(cr, page.width / 2, 0, page.width / 2, page.height);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    // Finishing writes out the rest of the PDF, so the status is read after it to include write
    // errors, and before the surface is released.
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

namespace {

// Freeing the context does not close its file, so that comes first; pb is still null when
// writeVideo gives up before opening it.
struct OutputCloser {
    void operator()(AVFormatContext* format) const {
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Writes out the packets the encoder has ready. EAGAIN (it wants another frame) and EOF (it is
// flushed) are the normal ends; other codes are failures.
bool drainPackets(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet, bool timed) {
    int rc;
    while ((rc = avcodec_receive_packet(codec, packet)) == 0) {
        // One frame long, so that the container's length covers the last frame.
        if (timed && packet->duration == 0) packet->duration = 1;
        // Writing the header may change the stream's time base. From 1/10 to 1/10240, for example,
        // timestamp 3 becomes 3072; the duration is scaled too, so it must be set before this.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
}

// Clamping comes before the cast, so 300 gives 255 instead of wrapping.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

}  // namespace

bool writeVideo(const std::filesystem::path& path, int width, int height, int fps,
                const std::vector<platform::CGPixel>& frames, int gop, std::optional<double> rotation,
                bool timedPackets, bool motionJpeg) {
    AVFormatContext* rawFormat = nullptr;
    if (avformat_alloc_output_context2(&rawFormat, nullptr, "mp4", path.c_str()) < 0 || !rawFormat) return false;
    std::unique_ptr<AVFormatContext, OutputCloser> format(rawFormat);
    const AVCodec* encoder = avcodec_find_encoder(motionJpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!encoder) return false;
    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(encoder));
    if (!stream || !codec) return false;
    codec->width = width;
    codec->height = height;
    codec->time_base = {1, fps};
    codec->framerate = {fps, 1};
    codec->pix_fmt = motionJpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    codec->gop_size = gop;
    codec->max_b_frames = 0;
    codec->bit_rate = 400000;
    codec->thread_count = 1;
    // MP4 keeps the codec's headers once for the whole track, and the encoder must know this
    // before it is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0) return false;
    stream->time_base = codec->time_base;
    // The matrix belongs to the track's header, so it has to be attached before
    // avformat_write_header.
    if (rotation) {
        uint8_t* matrix = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
        if (!matrix) return false;
        av_display_rotation_set(reinterpret_cast<int32_t*>(matrix), *rotation);
    }
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(format.get(), nullptr) < 0) return false;

    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    frame->format = codec->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        // The encoder may still hold the previous frame's buffer; this gives the frame a fresh one
        // in that case.
        if (av_frame_make_writable(frame.get()) < 0) return false;
        // Studio-range BT.601, the decoder's default for this stream.
        const double r = frames[i].red / 255.0, g = frames[i].green / 255.0, b = frames[i].blue / 255.0;
        // Pure red (255, 0, 0) gives y = 81, u = 90 and v = 240.
        const uint8_t y = clampByte(16 + 65.481 * r + 128.553 * g + 24.966 * b);
        const uint8_t u = clampByte(128 - 37.797 * r - 74.203 * g + 112.0 * b);
        const uint8_t v = clampByte(128 + 112.0 * r - 93.786 * g - 18.214 * b);
        // Rows are filled one by one because linesize may exceed the width. The colour planes have
        // half the size, rounded up: a width of 5 needs 3 bytes.
        for (int row = 0; row < height; ++row) std::memset(frame->data[0] + row * frame->linesize[0], y, width);
        for (int row = 0; row < (height + 1) / 2; ++row) {
            std::memset(frame->data[1] + row * frame->linesize[1], u, (width + 1) / 2);
            std::memset(frame->data[2] + row * frame->linesize[2], v, (width + 1) / 2);
        }
        frame->pts = static_cast<int64_t>(i);
        if (avcodec_send_frame(codec.get(), frame.get()) < 0) return false;
        if (!drainPackets(codec.get(), format.get(), stream, packet.get(), timedPackets)) return false;
    }
    // A null frame makes the encoder give up the packets it still holds; they must be written
    // before the trailer.
    if (avcodec_send_frame(codec.get(), nullptr) < 0) return false;
    if (!drainPackets(codec.get(), format.get(), stream, packet.get(), timedPackets)) return false;
    return av_write_trailer(format.get()) == 0;
}

// Alpha counts as well: opaque black and clear differ in nothing else, and are not near at the
// default tolerance.
bool near(const platform::CGPixel& pixel, const platform::CGPixel& colour, int tolerance) {
    return std::abs(pixel.red - colour.red) <= tolerance && std::abs(pixel.green - colour.green) <= tolerance &&
           std::abs(pixel.blue - colour.blue) <= tolerance && std::abs(pixel.alpha - colour.alpha) <= tolerance;
}

::testing::AssertionResult pixelNear(const platform::CGPixel& pixel, const platform::CGPixel& colour, int tolerance) {
    if (near(pixel, colour, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(pixel.red) << ", " << int(pixel.green) << ", "
                                         << int(pixel.blue) << ", " << int(pixel.alpha) << ") is not near ("
                                         << int(colour.red) << ", " << int(colour.green) << ", " << int(colour.blue)
                                         << ", " << int(colour.alpha) << ")";
}

void writeBytes(const std::filesystem::path& path, const platform::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

platform::Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return platform::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeScript(const std::filesystem::path& path, const std::string& body) {
    // The temporary stream closes the file at the end of the statement; Linux refuses to run a
    // file still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The listing's own descriptor is counted too, so compare two results of this function instead of
// expecting an exact number.
size_t openDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// A running child makes waitpid return 0, an ended one its pid; both give false. The ended one is
// reaped by the call, so asking again may give true.
bool noChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

void MediaTestCase::SetUp() {
    TestDevice::SetUp();
    platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
    platform::UIImage::clearNamedImageCache();
}

void MediaTestCase::TearDown() {
    platform::NSBundle::setResourcePath({});
    platform::UIImage::clearNamedImageCache();
    TestDevice::TearDown();
}

void MediaTestCase::useTestMasks(const std::vector<std::string>& names, size_t width, size_t height, size_t border) {
    const auto resources = root() / "resources";
    std::filesystem::create_directories(resources / "images");
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            // Adding the border to x avoids the unsigned wrap of width - border when the border is
            // wider than the image. With width 10 and border 2, columns 2 to 7 are inside.
            const bool inside = x >= border && y >= border && x + border < width && y + border < height;
            uint8_t* p = &rgba[(y * width + x) * 4];
            p[0] = p[1] = p[2] = inside ? 0 : 255;
            p[3] = 255;
        }
    }
    auto mask = platform::CGImage::createWithRGBA(width, height, rgba.data(), false);
    const auto png = platform::ImageEncoder::png(*mask);
    // A failed ASSERT leaves only this function: the caller goes on, with the bundle path
    // unchanged.
    ASSERT_TRUE(png);
    for (const auto& name : names) writeBytes(resources / "images" / (name + ".png"), *png);
    platform::NSBundle::setResourcePath(resources);
    platform::UIImage::clearNamedImageCache();
}

}  // namespace media::test
