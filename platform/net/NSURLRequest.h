#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <string>

namespace platform {

// How a request treats copies kept by caches on the way.
enum class NSURLRequestCachePolicy {
    // Whatever the protocol's caching rules allow.
    UseProtocolCachePolicy,
    // A fresh answer from the origin: the request asks every cache on the way
    // not to answer from a stored copy ("Cache-Control: no-cache").
    ReloadIgnoringLocalCacheData,
};

// One request (a GET unless a method is named): its address, cache policy,
// time-out, extra headers, the body it sends and the largest body it accepts.
// A plain value, copied into the task that runs it.
struct NSURLRequest {
    static constexpr double kDefaultTimeoutSeconds = 60.0;
    static constexpr std::size_t kDefaultMaxBodyBytes = 8 * 1024 * 1024;

    std::string url;
    NSURLRequestCachePolicy cachePolicy = NSURLRequestCachePolicy::UseProtocolCachePolicy;
    // The whole transfer (connection, redirects and body) must end within this
    // many seconds; values at or below zero mean the default.
    double timeoutInterval = kDefaultTimeoutSeconds;
    // Extra request headers, by name.
    std::map<std::string, std::string> headers;
    // A body larger than this fails the task instead of growing in memory.
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
    // "GET" or "POST"; a POST sends `httpBody` (with the headers given, such
    // as its "Content-Type") and is never repeated on a redirect.
    std::string httpMethod = "GET";
    std::string httpBody;
    // Bytes sent in place of `httpBody` when set, shared rather than copied
    // (large uploads).
    std::shared_ptr<const std::vector<std::uint8_t>> httpBodyBytes;
    // Called on the transfer's thread as bytes move: the bytes sent so far and
    // the body's size for a POST, the bytes received and the announced length
    // (0 when unknown) otherwise.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;

    NSURLRequest() = default;
    explicit NSURLRequest(std::string url, NSURLRequestCachePolicy cachePolicy =
                                               NSURLRequestCachePolicy::UseProtocolCachePolicy,
                          double timeoutInterval = kDefaultTimeoutSeconds)
        : url(std::move(url)), cachePolicy(cachePolicy), timeoutInterval(timeoutInterval) {}
};

}  // namespace platform
