#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

class WifiServer;

// Owns the one running transfer site: starting a site always stops the one
// held before, so the download and upload sites never run together. Main
// thread. `resetSharedInstance` stops it (tests). The shared instance goes
// at process exit, stopping its site; a screen released after that (its
// destructor stops the site too) finds nothing to stop, and nothing starts.
class WifiManager {
public:
    enum Mode : int { UploadMode = 0, DownloadMode = 1 };

    ~WifiManager();

    static WifiManager& sharedInstance();
    static void resetSharedInstance();

    // Stops the held site, makes a new one (download for mode 1, upload
    // otherwise) and starts it on the Wi-Fi address. Without an address
    // nothing starts, no block is called and the answer is NO. Otherwise
    // the success block gets the address ("http://a.b.c.d:port") or the
    // error block the start error, and the answer is YES.
    static bool startWifiServerWithMode(int mode, const std::function<void(const std::string&)>& success,
                                        const std::function<void(const platform::Error&)>& failure);
    static void stopWifiServer();

    const std::shared_ptr<WifiServer>& wifiHttpServer() const { return wifiHttpServer_; }

private:
    std::shared_ptr<WifiServer> wifiHttpServer_;
};

}  // namespace kestrin
