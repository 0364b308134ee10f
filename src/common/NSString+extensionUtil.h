#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text helpers shared with the action extension, which matches the saved web
// logins of a page by the page's root domain.
namespace extensionUtil {

// Case- and accent-blind containment: false for nullopt, true for "", else
// whether the receiver contains the text once both are lowercased and their
// accents folded ("Crème" contains "CREME").
bool contain(const std::string& receiver, const std::optional<std::string>& text);

// The text both sides of contain() are compared in: lower case, accents folded.
std::string searchFoldedText(const std::string& text);
// The same appended to `out`; plain ASCII goes straight in, byte by byte.
// Answers the number of bytes appended.
size_t appendSearchFoldedText(std::string_view text, std::string& out);

// The root domain of a URL text (a scheme is optional: "example.com/x" is read
// as "http://example.com/x"): the registrable domain of its host by the public
// suffix list, in lower case ("https://mail.Example.co.uk" -> "example.co.uk");
// the whole host for an IP address; "localhost" for a one-label host that
// contains it; nullopt for any other one-label host ("intranet"); the whole
// host when it is itself a public suffix ("github.io"). A text that is not a
// URL, or has no host, is answered unchanged.
std::optional<std::string> getRootDomainFromURLString(const std::string& receiver);

}  // namespace extensionUtil
