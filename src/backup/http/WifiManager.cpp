#include "backup/http/WifiManager.h"

#include "backup/http/WifiServer.h"

namespace kestrin {

WifiManager& WifiManager::sharedInstance() {
    static WifiManager instance;
    return instance;
}

void WifiManager::resetSharedInstance() {
    stopWifiServer();
    sharedInstance().wifiHttpServer_.reset();
}

bool WifiManager::startWifiServerWithMode(int mode, const std::function<void(const std::string&)>& success,
                                          const std::function<void(const platform::Error&)>& failure) {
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
    return true;
}

void WifiManager::stopWifiServer() {
    auto& manager = sharedInstance();
    if (manager.wifiHttpServer_) manager.wifiHttpServer_->stopServer();
}

}  // namespace kestrin
