#pragma once

#include <optional>
#include <string>

// Text helpers shared with the action extension, which matches the saved web
// logins of a page by the page's root domain.
namespace extensionUtil {

// Case- and accent-blind containment: false for nullopt, true for "", else
// whether the receiver contains the text once both are folded as the search
// folds them (platform::TextFolding::kSearch: "Crème" contains "CREME").
bool contain(const std::string& receiver, const std::optional<std::string>& text);

// The root domain of a URL text (a scheme is optional: "example.com/x" is read
// as "http://example.com/x"): the registrable domain of its host by the public
// suffix list, in lower case ("https://mail.Example.co.uk" -> "example.co.uk");
// the whole host for an IP address; "localhost" for a one-label host that
// contains it; nullopt for any other one-label host ("intranet"); the whole
// host when it is itself a public suffix ("github.io"). A text that is not a
// URL, or has no host, is answered unchanged.
std::optional<std::string> getRootDomainFromURLString(const std::string& receiver);

// Whether the text is an IPv4 or IPv6 address (without brackets).
bool isIPAddress(const std::string& host);

}  // namespace extensionUtil
