#include "platform/webkit/WebPageEngine.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/net/CurlTransfer.h"
#include "platform/webkit/NSHTTPCookieStorage.h"
#include "platform/webkit/NSURLCredentialStorage.h"
#include "platform/webkit/NSURLProtocol.h"
#include "platform/webkit/WebResourceLoader.h"
#include "platform/webkit/WebTrustOverrides.h"

namespace platform {

namespace {

// Accepts the certificates of the hosts the app accepted.
class OverrideDelegate : public WebResourceLoaderDelegate {
public:
    bool shouldTrustServer(const std::string& host) override { return WebTrustOverrides::shared().isAccepted(host); }
};

}  // namespace

bool WebPageEngine::loadNow(const WebRequest& request, const std::atomic<bool>& cancelled, WebResponse* response,
                            Error* error, const WebPageLimits& limits) {
    if (auto hook = NSURLProtocol::hookForRequest(request)) return hook->loadRequest(request, cancelled, response, error);
    WebResourceLoader loader(NSHTTPCookieStorage::sharedHTTPCookieStorage(),
                             NSURLCredentialStorage::sharedCredentialStorage(), limits);
    OverrideDelegate delegate;
    return loader.load(request, &delegate, cancelled, response, error);
}

std::shared_ptr<std::atomic<bool>> WebPageEngine::load(const WebRequest& request, Completion completion,
                                                       const WebPageLimits& limits) {
    // The network library and the cookie store are set up on the calling (main)
    // thread: the TLS library keeps per-thread state of the thread that sets
    // it up, which a worker would leave behind at its end.
    CurlTransfer::globalInit();
    (void)NSHTTPCookieStorage::sharedHTTPCookieStorage();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // A scripted run waits for the page until its completion has run.
    PendingWork::begin();
    DispatchQueue::global(DispatchPriority::Default)->async([request, completion, limits, cancelled] {
        const PendingWork::Carrier carrier;
        auto response = std::make_shared<WebResponse>();
        auto error = std::make_shared<Error>();
        const bool ok = loadNow(request, *cancelled, response.get(), error.get(), limits);
        DispatchQueue::main()->async([ok, response, error, completion, cancelled] {
            if (!cancelled->load()) completion(ok, *response, *error);
            PendingWork::end();
        });
    });
    return cancelled;
}

}  // namespace platform
