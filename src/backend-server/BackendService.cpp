/*
 * Builds the service in order of dependence. start opens the store first, since the functions and
 * the quota work on it, and starts the server last, so no request arrives before they exist. stop
 * drops the server alone and leaves the others in place.
 */
#include "backend-server/BackendService.h"

#include "backend-server/BackendConnectionHandler.h"
#include "backend-server/BackendConnectionLimits.h"
#include "backend-server/BackendJSONBody.h"
#include "backend-server/BackendRoute.h"

namespace kestrin::backend {

BackendService::~BackendService() { stop(); }

bool BackendService::start(const std::filesystem::path& cloud, const std::string& address, std::uint16_t port,
                           std::string* message) {
    store_ = BackendRecordStore::open(cloud / "backend", clock_, message);
    if (!store_) return false;
    outbox_ = std::make_unique<BackendOutbox>(outboxFolder(cloud));
    functions_ = std::make_unique<BackendFunctions>(*store_, *outbox_, clock_, mailsPerHour_);
    quota_ = std::make_unique<BackendStoreQuota>(*store_, options_.maxStoreBytes);
    // 4 * 128 = 512 is above the longest path BackendRoute::parse accepts, 266 characters:
    // "/classes/", two segments of 128 and the slash between them.
    const auto options =
        BackendConnectionLimits::serverOptions(address, port, BackendConnectionHandler::kMaxFileBytes,
                                               4 * BackendRoute::kMaxSegmentLength, options_.connectionClock);
    auto* store = store_.get();
    auto* functions = functions_.get();
    auto* quota = quota_.get();
    // The factory holds plain pointers, so the store, the functions and the quota must outlive
    // each handler it makes.
    server_ = std::make_unique<platform::HTTPServer>(
        [store, functions, quota] { return std::make_unique<BackendConnectionHandler>(*store, *functions, *quota); },
        options);
    platform::Error error;
    if (!server_->start(&error)) {
        if (message) *message = "cannot listen on " + address + ": " + error.localizedDescription();
        server_.reset();
        return false;
    }
    return true;
}

void BackendService::stop() {
    // Does nothing without a server, so it may follow a failed start or an earlier stop.
    if (server_) server_->stop();
    server_.reset();
}

std::uint16_t BackendService::port() const { return server_ ? server_->port() : 0; }

}  // namespace kestrin::backend
