/*
 * Picks the page to ask and answers whether it could be loaded. The cheap check of the network
 * status comes first, then the load; all answers are delivered through the main queue.
 */
#include "sync/cloudkit/InternetProbe.h"

#include "platform/backend/BackendAddress.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/NSURLSession.h"
#include "platform/net/Reachability.h"

namespace kestrin {

// An empty string counts as not set at the first two steps, so the search goes on to the next
// source. A backend base address B gives B followed by "/connectivity".
std::optional<std::string> InternetProbe::addressFromSettings(const platform::NSUserDefaults& defaults) {
    const platform::Value setting = defaults.objectForKey(kAddressKey);
    if (const std::string* chosen = setting.string(); chosen && !chosen->empty()) return *chosen;
    const std::string* bundled = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(kAddressKey).string();
    if (bundled && !bundled->empty()) return *bundled;
    if (auto backend = platform::BackendAddress::configuredBaseURL()) return *backend + kBackendPagePath;
    return std::nullopt;
}

// The completion must not be empty, as it is called unchecked on each path.
void InternetProbe::isInternetAvailable(std::function<void(bool)> completion) const {
    if (platform::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() ==
        platform::NetworkStatus::NotReachable) {
        // Queued even though the answer is already known, so that callers never see the completion
        // run inside their own call.
        platform::DispatchQueue::main()->async([completion = std::move(completion)] { completion(false); });
        return;
    }
    if (!address_) {
        platform::DispatchQueue::main()->async([completion = std::move(completion)] { completion(true); });
        return;
    }
    // The local cache is bypassed because a stored copy of the page would answer YES without a
    // network.
    platform::NSURLRequest request(*address_, platform::NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                                   kTimeoutSeconds);
    auto task = platform::NSURLSession::sharedSession()->dataTaskWithRequest(
        std::move(request), platform::DispatchQueue::main(),
        [completion = std::move(completion)](const platform::Bytes& data, const platform::NSHTTPURLResponse&,
                                             const std::optional<platform::Error>& error) {
            // The response itself is not read: a load without an error that brought at least one
            // byte is a YES, an empty body a NO.
            completion(!error && !data.empty());
        });
    task->resume();
}

}  // namespace kestrin
