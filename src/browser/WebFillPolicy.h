#pragma once

#include <string>

namespace kestrin {

class URLInteractionController;

// Whether the browser may fill a web login into the page shown: only a page
// of the same site (registrable domain) as the stored page address, or as the
// item's address when none is stored, and never a page loaded after a
// certificate was accepted by override.
class WebFillPolicy {
public:
    static bool mayFill(const std::string& storedOrItemURL, const std::string& pageURL, bool pageUnderTrustOverride);
    static bool mayFill(const URLInteractionController& login, const std::string& pageURL, bool pageUnderTrustOverride);
};

}  // namespace kestrin
