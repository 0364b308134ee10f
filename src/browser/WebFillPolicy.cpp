#include "browser/WebFillPolicy.h"

#include "browser/URLInteractionController.h"
#include "common/NSString+extensionUtil.h"

namespace kestrin {

bool WebFillPolicy::mayFill(const std::string& storedOrItemURL, const std::string& pageURL,
                            bool pageUnderTrustOverride) {
    if (pageUnderTrustOverride || storedOrItemURL.empty() || pageURL.empty()) return false;
    const auto expected = extensionUtil::getRootDomainFromURLString(storedOrItemURL);
    const auto actual = extensionUtil::getRootDomainFromURLString(pageURL);
    return expected && actual && !expected->empty() && *expected == *actual;
}

bool WebFillPolicy::mayFill(const URLInteractionController& login, const std::string& pageURL,
                            bool pageUnderTrustOverride) {
    return mayFill(login.bestURL(), pageURL, pageUnderTrustOverride);
}

}  // namespace kestrin
