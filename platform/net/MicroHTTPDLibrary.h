#pragma once

#include <optional>
#include <string>

#include <microhttpd.h>

namespace platform {

// The HTTP server library, loaded by the first server start instead of at
// every start of the app (with the secure transport it brings along it is a
// large part of what a start would load). The functions the server calls
// are resolved once and kept for the life of the process. Safe on any thread.
struct MicroHTTPDLibrary {
    // The library with every function below; nullptr, with the loader's words
    // in `reason`, when it is missing (every later call answers the same).
    static const MicroHTTPDLibrary* shared(std::string* reason = nullptr);

    // Loads the library of that name and resolves every function below; none,
    // with the loader's words in `reason`, when it or a function is missing.
    // The library stays loaded for the life of the process.
    static std::optional<MicroHTTPDLibrary> load(const std::string& soname, std::string* reason);

    // The message a server start reports when the library is missing.
    static std::string unavailableMessage(const std::string& reason);

    decltype(&::MHD_add_response_header) MHD_add_response_header = nullptr;
    decltype(&::MHD_create_response_from_buffer) MHD_create_response_from_buffer = nullptr;
    decltype(&::MHD_create_response_from_fd64) MHD_create_response_from_fd64 = nullptr;
    decltype(&::MHD_destroy_response) MHD_destroy_response = nullptr;
    decltype(&::MHD_get_connection_info) MHD_get_connection_info = nullptr;
    decltype(&::MHD_get_connection_values) MHD_get_connection_values = nullptr;
    decltype(&::MHD_get_daemon_info) MHD_get_daemon_info = nullptr;
    decltype(&::MHD_queue_response) MHD_queue_response = nullptr;
    decltype(&::MHD_set_response_options) MHD_set_response_options = nullptr;
    decltype(&::MHD_start_daemon) MHD_start_daemon = nullptr;
    decltype(&::MHD_stop_daemon) MHD_stop_daemon = nullptr;
};

}  // namespace platform
