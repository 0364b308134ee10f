/*
 * Switches between the two transfer sites through one function-local static that holds the current
 * server. Starting first stops the held server, then replaces it, looks up the address and reports
 * through one of the two callbacks. Each static entry point that could touch the instance after
 * its destruction tests an atomic flag first.
 */
#include "backup/http/WifiManager.h"

#include <atomic>

#include "backup/http/WifiServer.h"

namespace kestrin {

namespace {
// Set when the shared instance has gone at exit; trivially destructible, so
// it can still be read by whatever is released after it.
std::atomic<bool> sharedInstanceGone{false};
}  // namespace

WifiManager::~WifiManager() {
    if (wifiHttpServer_) wifiHttpServer_->stopServer();
    sharedInstanceGone = true;
}

WifiManager& WifiManager::sharedInstance() {
    static WifiManager instance;
    return instance;
}

void WifiManager::resetSharedInstance() {
    if (sharedInstanceGone) return;
    stopWifiServer();
    sharedInstance().wifiHttpServer_.reset();
}

bool WifiManager::startWifiServerWithMode(int mode, const std::function<void(const std::string&)>& success,
                                          const std::function<void(const platform::Error&)>& failure) {
    if (sharedInstanceGone) return false;
    stopWifiServer();
    auto& manager = sharedInstance();
    manager.wifiHttpServer_ = mode == DownloadMode ? WifiServer::wifiDownLoadServer() : WifiServer::wifiUpLoadServer();
    const auto address = WifiServer::localIPAddress();
    if (!address) return false;
    platform::Error error;
    if (manager.wifiHttpServer_->startServerWithLocalAddress(*address, &error)) {
        if (success) success(*WifiServer::httpAdress());
    } else if (failure) {
        failure(error);
    }
    // True means a start was attempted, not that it succeeded; a failed start is reported only
    // through the failure callback.
    return true;
}

void WifiManager::stopWifiServer() {
    if (sharedInstanceGone) return;
    auto& manager = sharedInstance();
    if (manager.wifiHttpServer_) manager.wifiHttpServer_->stopServer();
}

}  // namespace kestrin
