/*
 * Copies the fields of one request hop onto a curl handle, to be called before the transfer is
 * performed. The header list and the transfer state are handed over as pointers and must stay
 * alive until the transfer ends.
 */
#include "platform/net/CurlHopOptions.h"

#include "platform/net/CurlLibrary.h"

namespace platform {

void CurlHopOptions::applyTo(const CurlLibrary& curl, CURL* handle) const {
    curl.setopt(handle, CURLOPT_URL, url.c_str());
    curl.setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // The L suffix matters: setopt accepts a long but refuses a plain int at compile time.
    curl.setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl.setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl.setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl.setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl.setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl.setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl.setopt(handle, CURLOPT_WRITEDATA, transfer);
    curl.setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl.setopt(handle, CURLOPT_HEADERDATA, transfer);
    // Progress is off by default in libcurl; without this 0 the onProgress callback would not be
    // called.
    curl.setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl.setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl.setopt(handle, CURLOPT_XFERINFODATA, transfer);
    curl.setopt(handle, CURLOPT_MAXFILESIZE_LARGE, maxBodyBytes);
}

}  // namespace platform
