/*
 * Decides whether a login may go into a page, a form or a field by comparing root domains and
 * schemes. The field check unpacks the form script's answer, the form check resolves the action,
 * and mayPostTo tests the scheme before it reuses mayFill for the domain. The form checks know
 * nothing of a trust override, so they add to the page check and do not replace it.
 */
#include "browser/WebFillPolicy.h"

#include "browser/URLInteractionController.h"
#include "browser/WebFormScripts.h"
#include "common/NSString+extensionUtil.h"
#include "platform/webkit/WebAddress.h"

namespace kestrin {

namespace {

// An address that does not parse counts as not https.
bool isHTTPS(const std::string& url) {
    const auto address = platform::WebAddress::parse(url);
    return address && address->scheme == "https";
}

}  // namespace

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

bool WebFillPolicy::mayPostTo(const std::string& siteURL, const std::string& pageURL, const std::string& destination) {
    const auto target = platform::WebAddress::parse(destination);
    if (!target || (target->scheme != "http" && target->scheme != "https")) return false;
    // A login of an https site, or one typed into an https page, never leaves over plain http.
    if (target->scheme != "https" && (isHTTPS(siteURL) || isHTTPS(pageURL))) return false;
    // The destination takes the place of the page here; the override flag describes the loaded
    // page, hence false.
    return mayFill(siteURL, destination, false);
}

bool WebFillPolicy::mayFillForm(const std::string& siteURL, const std::string& pageURL, const std::string& baseURL,
                                const std::optional<std::string>& action) {
    const auto destination = platform::WebAddress::formAction(pageURL, baseURL, action);
    return destination && mayPostTo(siteURL, pageURL, *destination);
}

bool WebFillPolicy::mayFillField(const std::string& siteURL, const std::string& pageURL, const std::string& baseURL,
                                 const std::string& formScriptAnswer) {
    if (formScriptAnswer.empty()) return true;
    const std::string prefix = WebFormScripts::kFormAnswerPrefix;
    if (formScriptAnswer.rfind(prefix, 0) != 0) return false;
    // "form /login" passes on "/login". A form without an action arrives as an empty action, not
    // as nullopt, because the script has already merged the two cases.
    return mayFillForm(siteURL, pageURL, baseURL, formScriptAnswer.substr(prefix.size()));
}

}  // namespace kestrin
