/*
 * Keeps one recording client per service name in a shared map, made when first asked for, so
 * callers asking for the same service add to one record.
 */
#include "shell/RecordingServiceClient.h"

#include <map>

#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin {

namespace {
std::map<std::string, std::shared_ptr<RecordingServiceClient>>& clients() {
    static std::map<std::string, std::shared_ptr<RecordingServiceClient>> all;
    return all;
}
std::shared_ptr<RecordingServiceClient> named(const std::string& service) {
    platform::assertMainQueue();
    auto& client = clients()[service];
    // The lookup above inserts an empty pointer for a new name, which is filled here.
    if (!client) client = std::make_shared<RecordingServiceClient>(service);
    return client;
}
}  // namespace

std::shared_ptr<RecordingServiceClient> RecordingServiceClient::crashReports() { return named("crashReports"); }
std::shared_ptr<RecordingServiceClient> RecordingServiceClient::backend() { return named("backend"); }
std::shared_ptr<RecordingServiceClient> RecordingServiceClient::analytics() { return named("analytics"); }
std::shared_ptr<RecordingServiceClient> RecordingServiceClient::attribution() { return named("attribution"); }

void RecordingServiceClient::resetAll() {
    platform::assertMainQueue();
    // Clients still held elsewhere live on, but later lookups return new ones.
    clients().clear();
}

}  // namespace kestrin
