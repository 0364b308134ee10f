/*
 * Makes one connection to a page's address away from the main thread, then reports on the main
 * queue. A run starts by cancelling the one before it, loads with a delegate that limits trust to
 * the page's host, and records an overridden host before the completion is queued, so the
 * completion can already rely on it. Each run owns a separate cancel flag, shared between the
 * object and its queued blocks.
 */
#include "browser/PassThroughConnection.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/net/CurlTransfer.h"
#include "platform/webkit/NSHTTPCookieStorage.h"
#include "platform/webkit/WebAddress.h"
#include "platform/webkit/WebResourceLoader.h"
#include "platform/webkit/WebTrustOverrides.h"

namespace kestrin {

namespace {

// Trusts the page's own host only, and follows no redirect: the first
// answer is all the connection waits for.
class PageHostTrust : public platform::WebResourceLoaderDelegate {
public:
    explicit PageHostTrust(std::string host) : host_(std::move(host)) {}
    // An address that does not parse gives an empty host, and the emptiness test keeps that from
    // matching an empty server name.
    bool shouldTrustServer(const std::string& host) override { return !host_.empty() && host == host_; }
    bool willRedirectTo(const std::string&) override { return false; }

private:
    std::string host_;
};

}  // namespace

PassThroughConnection::PassThroughConnection(platform::NSHTTPCookieStorage& cookies,
                                             platform::NSURLCredentialStorage& credentials,
                                             platform::WebTrustOverrides& overrides)
    : cookies_(cookies), credentials_(credentials), overrides_(overrides) {}

void PassThroughConnection::start(const platform::WebRequest& request, Completion completion) {
    cancel();
    platform::CurlTransfer::globalInit();
    // The blocks hold this flag themselves, so they can still read it after cancel() has dropped
    // the member.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    const auto address = platform::WebAddress::parse(request.url);
    const std::string host = address ? address->host : std::string();
    // Keeps the object alive until the load ends; the object must therefore already be owned by a
    // shared_ptr.
    auto self = shared_from_this();
    platform::PendingWork::begin();
    platform::DispatchQueue::global(platform::DispatchPriority::Default)->async([self, request, host, cancelled,
                                                                                 completion] {
        platform::WebResourceLoader loader(self->cookies_, self->credentials_);
        PageHostTrust trust(host);
        platform::WebResponse response;
        platform::Error error;
        const bool ok = loader.load(request, &trust, *cancelled, &response, &error);
        const bool overridden = ok && response.serverTrustOverridden;
        if (overridden) self->overrides_.acceptHost(host);
        platform::DispatchQueue::main()->async([ok, overridden, error, completion, cancelled] {
            // Tested on the main queue, so a cancel() made there before this block runs still
            // suppresses the completion. The end() below runs either way, to balance begin().
            if (!cancelled->load()) completion(ok, overridden, error);
            platform::PendingWork::end();
        });
    });
}

void PassThroughConnection::cancel() {
    if (cancelled_) cancelled_->store(true);
    cancelled_.reset();
}

}  // namespace kestrin
