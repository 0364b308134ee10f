#pragma once

#include <optional>
#include <string>

// The public suffix list ("com", "co.uk", "github.io"...), from the system's
// copy when it is newer than the one built into libpsl. Loaded once; safe to
// call from any thread.
namespace PublicSuffixList {

// The registrable domain of a lower-case host name ("mail.example.co.uk" ->
// "example.co.uk"); nullopt when the host is itself a public suffix or has no
// registrable part. The host must not be an IP address.
std::optional<std::string> registrableDomain(const std::string& host);

// True when the lower-case label is a listed top-level suffix ("com", "uk"),
// not merely one allowed by the list's catch-all rule.
bool isKnownTopLevelDomain(const std::string& label);

}  // namespace PublicSuffixList
