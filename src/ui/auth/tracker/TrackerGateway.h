#pragma once

#include <string>

namespace kestrin {

// The address of the maker's page about the activity tracker, for this
// device: "https://<host>/gateway.php?r=withings&d=<platform string>" with
// every space of the platform string removed (other characters outside the
// URL-safe set percent-encoded). The host is the user default
// "trackerGatewayHost" when it is a plain host name, else the built-in one.
class TrackerGateway {
public:
    static constexpr const char* kHostKey = "trackerGatewayHost";
    static constexpr const char* kDefaultHost = "www.kestrin.app";

    static std::string gatewayURL();
    // Opens the address in the system's browser; answers whether it opened.
    static bool openGateway();
};

}  // namespace kestrin
