#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "backend-server/BackendFunctions.h"
#include "backend-server/BackendOutbox.h"
#include "backend-server/BackendRecordStore.h"
#include "backend-server/BackendServerClock.h"
#include "backend-server/BackendStoreQuota.h"
#include "platform/net/HTTPServer.h"

namespace kestrin::backend {

// The whole service over one cloud folder: its records and files in
// "<cloud>/backend", its outbox in "<cloud>/backend/outbox", answering HTTP on
// one address and port (0: any free one).
class BackendService {
public:
    struct Options {
        // The bound on the store's size (see BackendStoreQuota).
        std::uint64_t maxStoreBytes = BackendStoreQuota::kDefaultMaxBytes;
        // Seconds on a steady clock for the checks of slow connections; the system's when empty.
        std::function<double()> connectionClock;
    };

    BackendService() = default;
    explicit BackendService(Options options) : options_(std::move(options)) {}
    ~BackendService();
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    // The most mails the service sends in an hour of its clock; set before start.
    void setMailsPerHour(int mails) { mailsPerHour_ = mails; }
    // Opens the store and starts listening; false with a message otherwise.
    bool start(const std::filesystem::path& cloud, const std::string& address, std::uint16_t port,
               std::string* message);
    void stop();
    std::uint16_t port() const;
    BackendServerClock& clock() { return clock_; }

    static std::filesystem::path outboxFolder(const std::filesystem::path& cloud) { return cloud / "backend" / "outbox"; }

private:
    Options options_;
    BackendServerClock clock_;
    int mailsPerHour_ = BackendFunctions::kDefaultMailsPerHour;
    std::unique_ptr<BackendRecordStore> store_;
    std::unique_ptr<BackendStoreQuota> quota_;
    std::unique_ptr<BackendOutbox> outbox_;
    std::unique_ptr<BackendFunctions> functions_;
    std::unique_ptr<platform::HTTPServer> server_;
};

}  // namespace kestrin::backend
