/*
 * Configures and runs one HTTP site, for download or upload, on the device's IPv4 address. The
 * address comes from the system's interface list, filtered by the device profile, and the port
 * from the user defaults. Starting picks a connection factory by the site's kind, sets the
 * connection limits, and keeps the server only once it listens. Stopping ends the listening and
 * withdraws the service record, and the destructor does the same.
 */
#include "backup/http/WifiServer.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <charconv>
#include <chrono>

#include "backup/http/MyHTTPConnection.h"
#include "backup/http/MyHTTPUploadConnection.h"
#include "backup/http/UploadSpaceReservations.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/net/HTTPServer.h"
#include "settings/SettingsKeys.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

constexpr std::size_t kMaxConnections = 16;
// A browser opens a few connections to one site; one computer cannot take all.
constexpr std::size_t kMaxConnectionsPerAddress = 8;
// A browser sends a request at once; a peer that trickles its bytes is let
// go after the grace, and at most half the places wait on slow peers.
constexpr std::uint64_t kMinimumRequestRate = 256;  // bytes per second
constexpr std::chrono::seconds kRequestGrace{10};
constexpr std::size_t kMaxSlowConnections = kMaxConnections / 2;

std::vector<WifiServer::InterfaceAddress> systemAddresses() {
    std::vector<WifiServer::InterfaceAddress> list;
    ifaddrs* head = nullptr;
    if (::getifaddrs(&head) != 0) return list;
    for (const ifaddrs* entry = head; entry; entry = entry->ifa_next) {
        // getifaddrs can list interfaces with a null address, so that test must come before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
        list.push_back({entry->ifa_name, text, (entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    ::freeifaddrs(head);
    return list;
}

}  // namespace

std::string WifiServer::portInUseMessage(std::uint16_t port) {
    return "Port " + std::to_string(port) + " is already used by another program. Close that program, or choose another port in " +
           "the backup options, then try again.";
}

std::shared_ptr<WifiServer> WifiServer::wifiDownLoadServer() { return std::shared_ptr<WifiServer>(new WifiServer(false)); }

std::shared_ptr<WifiServer> WifiServer::wifiUpLoadServer() { return std::shared_ptr<WifiServer>(new WifiServer(true)); }

WifiServer::WifiServer(bool uploading) : uploadingServer_(uploading) {}

WifiServer::~WifiServer() { stopServer(); }

bool WifiServer::isValidPortText(const std::string& text) {
    unsigned value = 0;
    // from_chars takes no leading space or plus sign, and for an unsigned value no minus either.
    // Comparing the end pointer rejects trailing text: "80a" stops at "a". "0" and "65536" parse
    // but fail the range test.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 65535;
}

std::uint16_t WifiServer::port() {
    const auto text = platform::NSUserDefaults::standardUserDefaults()->stringForKey(kHTTPPortKey);
    if (!text || !isValidPortText(*text)) return kDefaultPort;
    // stoul cannot throw here, and the cast loses nothing, because the text has just passed the
    // check for 1 to 65535.
    return static_cast<std::uint16_t>(std::stoul(*text));
}

std::optional<std::string> WifiServer::localIPFromAddressList(const std::vector<InterfaceAddress>& addresses,
                                                              const std::string& interfaceName) {
    for (const auto& entry : addresses) {
        if (!entry.isUp) continue;
        // With a name given, only that interface counts, even if another one is up. With an empty
        // name, a list of "lo" (loopback) and "en0", both up, gives the address of "en0". The
        // first match in list order wins.
        if (interfaceName.empty() ? !entry.isLoopback : entry.interfaceName == interfaceName) return entry.address;
    }
    return std::nullopt;
}

std::optional<std::string> WifiServer::localIPAddress() {
    // An empty interface name in the profile selects the first non-loopback address.
    return localIPFromAddressList(systemAddresses(), platform::DeviceProfile::current().wifiInterface);
}

bool WifiServer::isWifiAvailable() { return localIPAddress().has_value(); }

std::optional<std::string> WifiServer::httpAdress() {
    const auto address = localIPAddress();
    if (!address) return std::nullopt;
    return "http://" + *address + ":" + std::to_string(port());
}

std::filesystem::path WifiServer::uploadFolder() { return EncFileManagement::dirHTTPServerRoot() / kUploadFolderName; }

bool WifiServer::startServerWithLocalAddress(const std::string& address, platform::Error* error) {
    if (httpServer_) return true;
    platform::HTTPServer::Factory factory;
    if (uploadingServer_) {
        // The uploads of every connection are checked against the free space together.
        factory = [folder = uploadFolder(), reservations = std::make_shared<UploadSpaceReservations>()] {
            return std::make_unique<MyHTTPUploadConnection>(folder, reservations);
        };
    } else {
        const auto backupFolder = EncFileManagement::dirBackup().value_or(EncFileManagement::dirTemp() / "BACKUP");
        // Read once at start and copied into the factory: a backup name saved while the site runs
        // is not picked up by its connections.
        const auto lastBackup = platform::NSUserDefaults::standardUserDefaults()->stringForKey(kLastBackupNameKey);
        factory = [backupFolder, lastBackup] { return std::make_unique<MyHTTPConnection>(backupFolder, lastBackup); };
    }
    platform::HTTPServer::Options options;
    options.address = address;
    options.port = port();
    options.maxConnections = kMaxConnections;
    options.maxConnectionsPerAddress = kMaxConnectionsPerAddress;
    options.minimumRequestRate = kMinimumRequestRate;
    options.requestGrace = kRequestGrace;
    options.maxSlowConnections = kMaxSlowConnections;
    // Held in a local until the start succeeds, so a failed start leaves the member null and a
    // later call can try again.
    auto server = std::make_unique<platform::HTTPServer>(std::move(factory), options);
    platform::Error failure;
    if (!server->start(&failure)) {
        DDLogError("transfer server: cannot listen on {}:{}: {}", address, options.port, failure.localizedDescription());
        // A port held by another program is the usual cause, and one the user can mend.
        if (failure.domain == platform::NSPOSIXErrorDomain && failure.code == EADDRINUSE) {
            failure = platform::Error::withDescription(platform::NSPOSIXErrorDomain, EADDRINUSE,
                                                       portInUseMessage(options.port));
        }
        if (error) *error = failure;
        return false;
    }
    // The port must be read from the server before the move below empties the local pointer.
    published_ = BonjourService{kBonjourServiceType, server->port()};
    httpServer_ = std::move(server);
    return true;
}

void WifiServer::stopServer() {
    // Makes the call harmless on a site that never started, which the destructor relies on.
    if (!httpServer_) return;
    httpServer_->stop();
    published_.reset();
}

bool WifiServer::isRunning() const { return httpServer_ && httpServer_->isRunning(); }

std::uint16_t WifiServer::listeningPort() const { return httpServer_ ? httpServer_->port() : 0; }

}  // namespace kestrin
