#include "platform/net/CurlLibrary.h"

#include "platform/foundation/DynamicLibrary.h"

namespace platform {

namespace {

// The library's major interface version; the headers the app is built with
// describe this one.
constexpr const char* kSoname = "libcurl.so.4";

}  // namespace

std::optional<CurlLibrary> CurlLibrary::load(const std::string& soname, std::string* reasonOut) {
    std::string reason;
    // The library stays loaded for the life of the process: its handle is not closed.
    void* handle = openDynamicLibrary(soname, reasonOut);
    if (!handle) return std::nullopt;
    CurlLibrary c;
    resolveDynamicFunction(handle, "curl_easy_cleanup", c.curl_easy_cleanup, reason);
    resolveDynamicFunction(handle, "curl_easy_getinfo", c.curl_easy_getinfo, reason);
    resolveDynamicFunction(handle, "curl_easy_init", c.curl_easy_init, reason);
    resolveDynamicFunction(handle, "curl_easy_perform", c.curl_easy_perform, reason);
    resolveDynamicFunction(handle, "curl_easy_setopt", c.curl_easy_setopt, reason);
    resolveDynamicFunction(handle, "curl_easy_strerror", c.curl_easy_strerror, reason);
    resolveDynamicFunction(handle, "curl_free", c.curl_free, reason);
    resolveDynamicFunction(handle, "curl_getdate", c.curl_getdate, reason);
    resolveDynamicFunction(handle, "curl_global_init", c.curl_global_init, reason);
    resolveDynamicFunction(handle, "curl_share_cleanup", c.curl_share_cleanup, reason);
    resolveDynamicFunction(handle, "curl_share_init", c.curl_share_init, reason);
    resolveDynamicFunction(handle, "curl_share_setopt", c.curl_share_setopt, reason);
    resolveDynamicFunction(handle, "curl_slist_append", c.curl_slist_append, reason);
    resolveDynamicFunction(handle, "curl_slist_free_all", c.curl_slist_free_all, reason);
    resolveDynamicFunction(handle, "curl_url", c.curl_url, reason);
    resolveDynamicFunction(handle, "curl_url_cleanup", c.curl_url_cleanup, reason);
    resolveDynamicFunction(handle, "curl_url_get", c.curl_url_get, reason);
    resolveDynamicFunction(handle, "curl_url_set", c.curl_url_set, reason);
    // Once, before any transfer and on the loading thread alone: the global
    // set-up is not safe beside other threads using the library.
    if (reason.empty() && c.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) reason = "the network library did not start";
    if (!dynamicLibraryResolved(reason, soname, reasonOut)) return std::nullopt;
    return c;
}

const CurlLibrary* CurlLibrary::shared(std::string* reason) {
    return sharedDynamicLibrary<CurlLibrary>(kSoname, reason);
}

std::string CurlLibrary::unavailableMessage(const std::string& reason) {
    return "The network library could not be loaded (" + reason + ").";
}

}  // namespace platform
