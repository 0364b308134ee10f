#include "media/FFmpegLibrary.h"

#include <dlfcn.h>


namespace {

#define KESTRIN_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)

// Keeps the reason of the first failure.
class Loader {
public:
    void* open(const char* soname) {
        if (!reason.empty()) return nullptr;
        void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) fail(soname);
        return handle;
    }
    template <typename Function>
    void resolve(void* handle, const char* name, Function& out) {
        if (!handle || !reason.empty()) return;
        out = reinterpret_cast<Function>(::dlsym(handle, name));
        if (!out) fail(name);
    }

    std::string reason;

private:
    void fail(const char* what) {
        const char* text = ::dlerror();
        reason = text ? text : std::string(what) + " not found";
    }
};

struct Loaded {
    FFmpegLibrary library;
    std::string reason;
};

Loaded load() {
    Loaded loaded;
    Loader loader;
    FFmpegLibrary& f = loaded.library;
    // The libraries stay loaded for the life of the process: their handles are not closed.
    void* util = loader.open(KESTRIN_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR));
    void* scale = loader.open(KESTRIN_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR));
    void* codec = loader.open(KESTRIN_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR));
    void* format = loader.open(KESTRIN_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR));
    loader.resolve(util, "av_dict_free", f.av_dict_free);
    loader.resolve(util, "av_dict_set", f.av_dict_set);
    loader.resolve(util, "av_frame_alloc", f.av_frame_alloc);
    loader.resolve(util, "av_frame_free", f.av_frame_free);
    loader.resolve(util, "av_frame_move_ref", f.av_frame_move_ref);
    loader.resolve(util, "av_frame_unref", f.av_frame_unref);
    loader.resolve(util, "av_log_set_level", f.av_log_set_level);
    loader.resolve(util, "av_strerror", f.av_strerror);
    loader.resolve(codec, "av_packet_alloc", f.av_packet_alloc);
    loader.resolve(codec, "av_packet_free", f.av_packet_free);
    loader.resolve(codec, "av_packet_unref", f.av_packet_unref);
    loader.resolve(codec, "avcodec_alloc_context3", f.avcodec_alloc_context3);
    loader.resolve(codec, "avcodec_find_decoder", f.avcodec_find_decoder);
    loader.resolve(codec, "avcodec_flush_buffers", f.avcodec_flush_buffers);
    loader.resolve(codec, "avcodec_free_context", f.avcodec_free_context);
    loader.resolve(codec, "avcodec_open2", f.avcodec_open2);
    loader.resolve(codec, "avcodec_parameters_to_context", f.avcodec_parameters_to_context);
    loader.resolve(codec, "avcodec_receive_frame", f.avcodec_receive_frame);
    loader.resolve(codec, "avcodec_send_packet", f.avcodec_send_packet);
    loader.resolve(format, "av_find_best_stream", f.av_find_best_stream);
    loader.resolve(format, "av_read_frame", f.av_read_frame);
    loader.resolve(format, "av_seek_frame", f.av_seek_frame);
    loader.resolve(format, "av_stream_get_side_data", f.av_stream_get_side_data);
    loader.resolve(format, "avformat_alloc_context", f.avformat_alloc_context);
    loader.resolve(format, "avformat_close_input", f.avformat_close_input);
    loader.resolve(format, "avformat_find_stream_info", f.avformat_find_stream_info);
    loader.resolve(format, "avformat_open_input", f.avformat_open_input);
    loader.resolve(scale, "sws_freeContext", f.sws_freeContext);
    loader.resolve(scale, "sws_getContext", f.sws_getContext);
    loader.resolve(scale, "sws_scale", f.sws_scale);
    loaded.reason = loader.reason;
    return loaded;
}

}  // namespace

const FFmpegLibrary* FFmpegLibrary::shared(std::string* reason) {
    static const Loaded loaded = load();
    if (!loaded.reason.empty()) {
        if (reason) *reason = loaded.reason;
        return nullptr;
    }
    return &loaded.library;
}
