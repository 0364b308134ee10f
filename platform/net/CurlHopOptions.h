#pragma once

#include <string>

#include <curl/curl.h>

namespace platform {

struct CurlLibrary;

// The options every transfer of the app sets on one request hop: http and
// https only; redirects left to the caller, so that each target passes its
// checks before it is asked; no signals; a bound of time and of body size;
// any content encoding; and the body, header and progress callbacks, all
// given the same transfer state.
struct CurlHopOptions {
    const std::string& url;
    long timeoutMs;
    curl_slist* headers;
    curl_off_t maxBodyBytes;
    curl_write_callback onBody;
    curl_write_callback onHeader;
    curl_xferinfo_callback onProgress;
    void* transfer;

    void applyTo(const CurlLibrary& curl, CURL* handle) const;
};

}  // namespace platform
