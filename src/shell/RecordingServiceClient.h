#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestrin {

// The outside services the app starts (crash reports, the initialisation of
// the push and data backend, analytics, install attribution) stand here as
// clients that only record what they were asked; nothing is ever sent (the
// push installation itself goes to the real backend). Main thread.
class RecordingServiceClient {
public:
    static std::shared_ptr<RecordingServiceClient> crashReports();
    static std::shared_ptr<RecordingServiceClient> backend();
    static std::shared_ptr<RecordingServiceClient> analytics();
    static std::shared_ptr<RecordingServiceClient> attribution();
    // Tests start from empty records.
    static void resetAll();

    explicit RecordingServiceClient(std::string service) : service_(std::move(service)) {}
    const std::string& service() const { return service_; }
    // Records one call ("start", "subscribe:marketing").
    void record(const std::string& call) { calls_.push_back(call); }
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::string service_;
    std::vector<std::string> calls_;
};

}  // namespace kestrin
