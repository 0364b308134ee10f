#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/webkit/WebRequest.h"

namespace platform {
class NSHTTPCookieStorage;
class NSURLCredentialStorage;
class WebTrustOverrides;
}  // namespace platform

namespace kestrin {

// The browser's second try at a page that failed to load: one connection to
// the page's address that accepts the server of the page's own host even when
// its certificate is not trusted (the certificate of any other host is
// refused), and stops at the first answer. A host accepted so goes to the
// app's trust overrides, so that the page can then load. Started on the main
// thread; the completion runs on the main queue unless cancelled first.
class PassThroughConnection : public std::enable_shared_from_this<PassThroughConnection> {
public:
    // ok: the server answered; overridden: its certificate was accepted by override.
    using Completion = std::function<void(bool ok, bool overridden, const platform::Error& error)>;

    PassThroughConnection(platform::NSHTTPCookieStorage& cookies, platform::NSURLCredentialStorage& credentials,
                          platform::WebTrustOverrides& overrides);

    void start(const platform::WebRequest& request, Completion completion);
    void cancel();

private:
    platform::NSHTTPCookieStorage& cookies_;
    platform::NSURLCredentialStorage& credentials_;
    platform::WebTrustOverrides& overrides_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace kestrin
