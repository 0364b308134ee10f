#pragma once

// The sync agents of simulated devices on one cloud folder, for the
// container benches: a device's agent configuration, and a wait (polling,
// outside any timing) on what an agent knows.
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace kestrin::bench {

// The agent of the device folder `device` on the service of `cloud`, the network on.
inline platform::UbiquitySyncAgent::Configuration agentConfiguration(const std::filesystem::path& device,
                                                                     const std::filesystem::path& cloud) {
    platform::UbiquitySyncAgent::Configuration configuration;
    configuration.localFolder = device / "container";
    configuration.stateFolder = device / "container.journal";
    configuration.serviceFolder = cloud / "service";
    configuration.networkAvailable = [] { return true; };
    return configuration;
}

// Waits at most `seconds` until the agent knows `count` files for which
// `counts` holds; false when it did not.
inline bool waitUntilAgentKnows(const platform::UbiquitySyncAgent& agent, size_t count, double seconds,
                                const std::function<bool(const platform::UbiquitySyncAgent::KnownFile&)>& counts) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const auto known = agent.knownFiles();
        size_t matching = 0;
        for (const auto& [path, file] : *known)
            if (counts(file)) ++matching;
        if (matching == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace kestrin::bench
