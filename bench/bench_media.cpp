// Media thumbnails as the item model makes them for document items: PDF
// first pages drawn into 130 x 90 point pictures at scale 2, the open-book
// PDF thumbnail, and video stills of a 640 x 480 MPEG-4 clip (30 frames per
// second, a key frame every second) at its start, between two key frames and
// past its end. Reports thumbnails or stills per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "media/PDFPagePainter.h"
#include "media/PDFPageRenderer.h"
#include "media/VideoStillDecoder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "ui/common/UIImage+Extras.h"

namespace {

constexpr platform::CGSize kThumbnail{130, 90};

// An A4 document of two pages with text and shapes, like a scanned form.
void writeDocument(const std::filesystem::path& path) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    for (int page = 0; page < 2; ++page) {
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
        cairo_rectangle(cr, 40, 40, 515, 80);
        cairo_fill(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int line = 0; line < 50; ++line) {
            cairo_move_to(cr, 40, 150 + line * 13);
            cairo_show_text(cr, "Account 0042 1337 0815, valid through 12/29, issued to the holder named above.");
        }
        cairo_set_line_width(cr, 1);
        for (int row = 0; row < 10; ++row) {
            cairo_rectangle(cr, 40, 820 - row * 6, 515, 4);
            cairo_stroke(cr);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// 3 s of 640 x 480 MPEG-4 at 30 frames per second, a key frame each second.
bool writeClip(const std::filesystem::path& path) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = 640;
    codec->height = 480;
    codec->time_base = {1, 30};
    codec->framerate = {30, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = 30;
    codec->max_b_frames = 0;
    codec->bit_rate = 2'000'000;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
              avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    stream->time_base = codec->time_base;
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->format = codec->pix_fmt;
    frame->width = 640;
    frame->height = 480;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) == 0) {
            packet->duration = 1;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (int i = 0; ok && i < 90; ++i) {
        av_frame_make_writable(frame);
        // A moving gradient, so that frames differ as in a real clip.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) frame->data[0][y * frame->linesize[0] + x] = uint8_t((x + y + i * 4) % 220 + 16);
        for (int y = 0; y < 240; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], 100 + i % 50, 320);
            std::memset(frame->data[2] + y * frame->linesize[2], 150 - i % 50, 320);
        }
        frame->pts = i;
        ok = avcodec_send_frame(codec, frame) >= 0;
        drain();
    }
    avcodec_send_frame(codec, nullptr);
    drain();
    ok = ok && av_write_trailer(format) == 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

// The fixture files, written once into a folder removed at exit.
struct Fixtures {
    std::filesystem::path folder;
    std::filesystem::path document;
    std::filesystem::path clip;

    Fixtures() {
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        folder = std::filesystem::temp_directory_path() / ("kestrin-bench-media-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        document = folder / "document.pdf";
        clip = folder / "clip.mp4";
        writeDocument(document);
        if (!writeClip(clip)) throw std::runtime_error("cannot write the video fixture");
    }
    ~Fixtures() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const Fixtures& fixtures() {
    static Fixtures f;
    return f;
}

// The floor of the page below: the same page drawn by the PDF library in
// this process, unbounded, as pages were drawn before the render helper.
void BM_PDFFirstPageInProcessFloor(benchmark::State& state) {
    const auto file = platform::NSFileManager::contentsAtPath(fixtures().document);
    if (!file) {
        state.SkipWithError("no document");
        return;
    }
    const std::vector<std::uint8_t> bytes(file->begin(), file->end());
    for (auto _ : state) {
        auto painter = PDFPagePainter::open(bytes, nullptr);
        auto context = platform::CGContext::createImageContext(kThumbnail, false, 2);
        bool drawn = painter && context;
        if (drawn) {
            context->paintNative([&](cairo_t* cr) {
                drawn = painter->paint(0, cr, 0, 0, kThumbnail.width, kThumbnail.height) == PDFPagePainter::Status::Drawn;
            });
        }
        if (!drawn) state.SkipWithError("no page drawing");
        auto image = context ? platform::UIImage::imageWithCGImage(context->makeImage(), 2) : nullptr;
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PDFFirstPageInProcessFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page drawn within the bounds: the render helper started, fed the
// document and waited for (wall-clock time, the helper's work included).
void BM_PDFFirstPageThumbnail(benchmark::State& state) {
    const auto& path = fixtures().document;
    for (auto _ : state) {
        auto document = PDFPageRenderer::open(path);
        auto image = document ? document->imageOfPage(0, kThumbnail, 2) : nullptr;
        if (!image) state.SkipWithError("no page image");
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PDFFirstPageThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both pages of the book drawn by one run of the helper.
void BM_PDFBookThumbnail(benchmark::State& state) {
    const auto& path = fixtures().document;
    for (auto _ : state) {
        auto image = Extras::generateThumbnailForPDFFile(path, kThumbnail);
        if (!image) state.SkipWithError("no book thumbnail");
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PDFBookThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// The argument is the time asked, in tenths of a second.
void BM_VideoStill(benchmark::State& state) {
    const auto& path = fixtures().clip;
    const double seconds = double(state.range(0)) / 10;
    for (auto _ : state) {
        auto still = VideoStillDecoder::copyFrameAtTime(path, seconds);
        if (!still.image) state.SkipWithError("no still");
        benchmark::DoNotOptimize(still);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoStill)->Arg(0)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
