#pragma once

#include <optional>
#include <string>

namespace kestrin {

class URLInteractionController;

// Whether the browser may fill a web login into the page shown: only a page
// of the same site (registrable domain) as the stored page address, or as the
// item's address when none is stored, and never a page loaded after a
// certificate was accepted by override. Within such a page, only a field
// whose form sends to that same site, and over https when the site or the
// page is https.
class WebFillPolicy {
public:
    static bool mayFill(const std::string& storedOrItemURL, const std::string& pageURL, bool pageUnderTrustOverride);
    static bool mayFill(const URLInteractionController& login, const std::string& pageURL, bool pageUnderTrustOverride);

    // Whether a form sending its fields to `destination` (an absolute address)
    // may take a login of `siteURL`, from the page at `pageURL`: an http or
    // https address of the same site, and https when either address is https.
    static bool mayPostTo(const std::string& siteURL, const std::string& pageURL, const std::string& destination);
    // The same for a form whose action attribute is `action` (nullopt when it
    // has none), resolved as a browser does against the page and its base
    // address; false when it does not resolve.
    static bool mayFillForm(const std::string& siteURL, const std::string& pageURL, const std::string& baseURL,
                            const std::optional<std::string>& action);
    // The same for a page field, given what WebFormScripts' form scripts
    // answered for it: a field outside any form may be filled (nothing sends
    // it), one inside a form as mayFillForm says, any other answer not.
    static bool mayFillField(const std::string& siteURL, const std::string& pageURL, const std::string& baseURL,
                             const std::string& formScriptAnswer);
};

}  // namespace kestrin
