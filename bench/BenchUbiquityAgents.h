#pragma once

// The sync agents of simulated devices on one cloud folder, for the
// container benches: a device's agent configuration, a wait (polling,
// outside any timing) on what an agent knows, and the floor's walk of a
// container.
#include <ftw.h>

#include <atomic>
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

// The files under `root`, every one stat'ed, links not followed.
inline size_t statWalk(const std::filesystem::path& root) {
    static std::atomic<size_t> files{0};
    files = 0;
    ::nftw(
        root.c_str(),
        [](const char*, const struct stat* info, int kind, struct FTW*) {
            if (kind == FTW_F && S_ISREG(info->st_mode)) ++files;
            return 0;
        },
        64, FTW_PHYS);
    return files.load();
}

}  // namespace kestrin::bench
