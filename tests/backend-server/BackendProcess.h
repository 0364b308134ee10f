#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/BackendAddress.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/PeerProcess.h"

namespace kestrin::test {

// kestrin-backend on a free loopback port over a cloud folder, started for one
// test and waited for until it listens (a bound, no sleeps); the device's
// setting points the backend client at it. Its clock is moved on through its
// control input. Stopped (and waited for) when this goes. Further options
// of the program (such as "--mails-per-hour", "3") may be given.
class BackendProcess {
public:
    explicit BackendProcess(const std::filesystem::path& cloud, const std::vector<std::string>& options = {})
        : process_(std::make_unique<PeerProcess>(KESTRIN_BACKEND_PROGRAM, arguments(cloud, options))) {
        if (const auto line = process_->waitForLine("listening ")) {
            address_ = line->substr(10);
            platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(address_),
                                                                        platform::BackendAddress::kSettingKey);
        }
    }

    bool listening() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

    // Moves the service's clock on; true once it said so.
    bool advance(double seconds) {
        process_->send("advance " + std::to_string(static_cast<long long>(seconds)));
        return process_->waitForLine("advanced ").has_value();
    }

private:
    static std::vector<std::string> arguments(const std::filesystem::path& cloud,
                                              const std::vector<std::string>& options) {
        std::vector<std::string> all{"--port", "0", "--cloud", cloud.string(), "--control"};
        all.insert(all.end(), options.begin(), options.end());
        return all;
    }

    std::unique_ptr<PeerProcess> process_;
    std::string address_;
};

}  // namespace kestrin::test
