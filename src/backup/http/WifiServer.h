#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {
class HTTPServer;
}

namespace kestrin {

// One configured transfer site: the download site (the last backup written)
// or the upload site (a backup received from a computer). It listens on the
// port of the setting "HTTPPort" and only on the address of the device's
// Wi-Fi interface, the address it shows. Main thread.
class WifiServer {
public:
    static constexpr std::uint16_t kDefaultPort = 7373;
    static constexpr const char* kBonjourServiceType = "_http._kestrin.";
    // The folder of the temporary folder where uploads land.
    static constexpr const char* kUploadFolderName = "WifiUpload";

    // One interface address, as the system lists them.
    struct InterfaceAddress {
        std::string interfaceName;
        std::string address;  // dotted IPv4
        bool isUp = false;
        bool isLoopback = false;
    };
    // The service published for the browsers of the network (recorded only).
    struct BonjourService {
        std::string type;
        std::uint16_t port = 0;
    };

    static std::shared_ptr<WifiServer> wifiDownLoadServer();
    static std::shared_ptr<WifiServer> wifiUpLoadServer();
    ~WifiServer();
    WifiServer(const WifiServer&) = delete;
    WifiServer& operator=(const WifiServer&) = delete;

    // "HTTPPort" read as a whole number 1 to 65535; anything else, or no
    // value, gives 7373.
    static std::uint16_t port();
    // Whether a text typed for the port is one (1 to 65535, digits only).
    static bool isValidPortText(const std::string& text);
    // The description of the start error when another program holds the port.
    static std::string portInUseMessage(std::uint16_t port);

    // The IPv4 address of the Wi-Fi interface: the interface the device
    // profile names ("wifiInterface"), else the first non-loopback IPv4
    // interface that is up; nullopt when there is none.
    static std::optional<std::string> localIPAddress();
    static std::optional<std::string> localIPFromAddressList(const std::vector<InterfaceAddress>& addresses,
                                                             const std::string& interfaceName);
    static bool isWifiAvailable();
    // "http://<address>:<port>", or nullopt without an address.
    static std::optional<std::string> httpAdress();

    // The folder uploads are stored in (under the temporary folder).
    static std::filesystem::path uploadFolder();

    bool uploadingServer() const { return uploadingServer_; }
    // Starts listening on `address` (a numeric IPv4 address) and the port;
    // a started server answers YES at once. NO with the error otherwise; a
    // port held by another program gives portInUseMessage as its description.
    bool startServerWithLocalAddress(const std::string& address, platform::Error* error);
    void stopServer();
    bool isRunning() const;
    // The port listened on; 0 when stopped.
    std::uint16_t listeningPort() const;
    const std::optional<BonjourService>& publishedService() const { return published_; }

private:
    explicit WifiServer(bool uploading);

    bool uploadingServer_;
    std::unique_ptr<platform::HTTPServer> httpServer_;
    std::optional<BonjourService> published_;
};

}  // namespace kestrin
