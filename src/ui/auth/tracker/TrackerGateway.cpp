#include "ui/auth/tracker/TrackerGateway.h"

#include <cctype>

#include "common/DeviceUtil.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PercentCodec.h"
#include "platform/uikit/UIApplication.h"

namespace kestrin {

namespace {

// A host name of letters, digits, dots and hyphens only: a setting can never
// turn the address into another scheme, path or user part.
bool isPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') return false;
    for (unsigned char c : host) {
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    }
    return true;
}

}  // namespace

std::string TrackerGateway::gatewayURL() {
    std::string host = platform::NSUserDefaults::standardUserDefaults()->objectForKey(kHostKey).stringOr();
    if (!isPlainHost(host)) host = kDefaultHost;
    std::string platformText = DeviceUtil::platformString();
    std::erase(platformText, ' ');
    return "https://" + host + "/gateway.php?r=withings&d=" +
           platform::PercentCodec::encode(platformText, platform::PercentCodec::Kept::UnreservedAndComma);
}

bool TrackerGateway::openGateway() { return platform::UIApplication::sharedApplication()->openURL(gatewayURL()); }

}  // namespace kestrin
