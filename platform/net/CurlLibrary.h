#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include <curl/curl.h>

namespace platform {

// The network library, loaded by the first request, address parsed or cookie
// store made instead of at every start of the app (with its dependencies it
// is a large part of what a start would load). The functions the network
// layer calls are resolved once and kept for the life of the process; the
// library's global state is set up once, on loading. Safe on any thread.
struct CurlLibrary {
    // The library with every function below; nullptr, with the loader's words
    // in `reason`, when it is missing (every later call answers the same).
    static const CurlLibrary* shared(std::string* reason = nullptr);

    // Loads the library of that name and resolves every function below; none,
    // with the loader's words in `reason`, when it or a function is missing.
    // The library stays loaded for the life of the process.
    static std::optional<CurlLibrary> load(const std::string& soname, std::string* reason);

    // The message every network call reports when the library is missing.
    static std::string unavailableMessage(const std::string& reason);

    // Sets one option of a transfer. The value is passed on as the library
    // reads it: a long, a curl_off_t, or a pointer (text, list, share,
    // callback or callback data); anything else does not compile, since the
    // library would read it with the wrong width.
    template <typename Value>
    CURLcode setopt(CURL* handle, CURLoption option, Value value) const {
        static_assert(std::is_same_v<Value, long> || std::is_same_v<Value, curl_off_t> || std::is_pointer_v<Value>,
                      "an option value is a long, a curl_off_t or a pointer");
        return curl_easy_setopt(handle, option, value);
    }

    decltype(&::curl_easy_cleanup) curl_easy_cleanup = nullptr;
    decltype(&::curl_easy_getinfo) curl_easy_getinfo = nullptr;
    decltype(&::curl_easy_init) curl_easy_init = nullptr;
    decltype(&::curl_easy_perform) curl_easy_perform = nullptr;
    decltype(&::curl_easy_setopt) curl_easy_setopt = nullptr;
    decltype(&::curl_easy_strerror) curl_easy_strerror = nullptr;
    decltype(&::curl_free) curl_free = nullptr;
    decltype(&::curl_getdate) curl_getdate = nullptr;
    decltype(&::curl_global_init) curl_global_init = nullptr;
    decltype(&::curl_share_cleanup) curl_share_cleanup = nullptr;
    decltype(&::curl_share_init) curl_share_init = nullptr;
    decltype(&::curl_share_setopt) curl_share_setopt = nullptr;
    decltype(&::curl_slist_append) curl_slist_append = nullptr;
    decltype(&::curl_slist_free_all) curl_slist_free_all = nullptr;
    decltype(&::curl_url) curl_url = nullptr;
    decltype(&::curl_url_cleanup) curl_url_cleanup = nullptr;
    decltype(&::curl_url_get) curl_url_get = nullptr;
    decltype(&::curl_url_set) curl_url_set = nullptr;
};

}  // namespace platform
