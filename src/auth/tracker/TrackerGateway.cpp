/*
 * Opens the tracker maker's authorization gateway in the system's URL handler. openGateway asks
 * gatewayURL for the address, which takes its host from the user defaults when that is a plain
 * host name and from kDefaultHost otherwise, and adds the device's platform string as an escaped
 * query value.
 */
#include "auth/tracker/TrackerGateway.h"

#include <cctype>
#include <cstdio>

#include "common/DeviceUtil.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"

namespace kestrin {

namespace {

// A host name of letters, digits, dots and hyphens only: a setting can never
// turn the address into another scheme, path or user part.
bool isPlainHost(const std::string& host) {
    // 253 characters is the longest a DNS name can be in text form.
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') return false;
    for (unsigned char c : host) {
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    }
    return true;
}

// Spaces are dropped, not escaped, and a comma stays as it is: "a b,1/2" becomes "ab,1%2F2".
std::string queryValue(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == ' ') continue;
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == ',') {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            // Four bytes hold the percent sign, two hex digits and the terminating null.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

std::string TrackerGateway::gatewayURL() {
    std::string host = platform::NSUserDefaults::standardUserDefaults()->objectForKey(kHostKey).stringOr();
    if (!isPlainHost(host)) host = kDefaultHost;
    return "https://" + host + "/gateway.php?r=withings&d=" + queryValue(DeviceUtil::platformString());
}

bool TrackerGateway::openGateway() { return platform::UIApplication::sharedApplication()->openURL(gatewayURL()); }

}  // namespace kestrin
