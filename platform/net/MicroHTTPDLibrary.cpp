#include "platform/net/MicroHTTPDLibrary.h"

#include "platform/foundation/DynamicLibrary.h"

namespace platform {

namespace {

// The library's major interface version, read from the installed library
// at configuration: the headers the app is built with describe this one.
constexpr const char* kServerSoname = KESTRIN_MICROHTTPD_SONAME;

}  // namespace

std::optional<MicroHTTPDLibrary> MicroHTTPDLibrary::load(const std::string& soname, std::string* reasonOut) {
    std::string reason;
    // The library stays loaded for the life of the process: its handle is not closed.
    void* handle = openDynamicLibrary(soname, reasonOut);
    if (!handle) return std::nullopt;
    MicroHTTPDLibrary m;
    resolveDynamicFunction(handle, "MHD_add_response_header", m.MHD_add_response_header, reason);
    resolveDynamicFunction(handle, "MHD_create_response_from_buffer", m.MHD_create_response_from_buffer, reason);
    resolveDynamicFunction(handle, "MHD_create_response_from_fd64", m.MHD_create_response_from_fd64, reason);
    resolveDynamicFunction(handle, "MHD_destroy_response", m.MHD_destroy_response, reason);
    resolveDynamicFunction(handle, "MHD_get_connection_info", m.MHD_get_connection_info, reason);
    resolveDynamicFunction(handle, "MHD_get_connection_values", m.MHD_get_connection_values, reason);
    resolveDynamicFunction(handle, "MHD_get_daemon_info", m.MHD_get_daemon_info, reason);
    resolveDynamicFunction(handle, "MHD_queue_response", m.MHD_queue_response, reason);
    resolveDynamicFunction(handle, "MHD_set_response_options", m.MHD_set_response_options, reason);
    resolveDynamicFunction(handle, "MHD_start_daemon", m.MHD_start_daemon, reason);
    resolveDynamicFunction(handle, "MHD_stop_daemon", m.MHD_stop_daemon, reason);
    if (!dynamicLibraryResolved(reason, soname, reasonOut)) return std::nullopt;
    return m;
}

const MicroHTTPDLibrary* MicroHTTPDLibrary::shared(std::string* reason) {
    return sharedDynamicLibrary<MicroHTTPDLibrary>(kServerSoname, reason);
}

std::string MicroHTTPDLibrary::unavailableMessage(const std::string& reason) {
    return "The HTTP server library could not be loaded (" + reason + ").";
}

}  // namespace platform
