#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace kestrin::test {

// Where a test device keeps its copy of the cloud container and its journal,
// and where the shared cloud folder keeps the service: the same for the test
// process and its peer process. The device's network switch is `network`.
inline platform::UbiquitySyncAgent::Configuration ubiquityConfiguration(const std::filesystem::path& device,
                                                                        const std::filesystem::path& cloud,
                                                                        std::shared_ptr<std::atomic<bool>> network) {
    platform::UbiquitySyncAgent::Configuration configuration;
    configuration.localFolder = device / "Library" / "Ubiquity" / "container";
    configuration.stateFolder = device / "Library" / "Ubiquity" / "container.journal";
    configuration.serviceFolder = cloud / "ubiquity" / "account" / "container";
    configuration.networkAvailable = [network] { return network->load(); };
    configuration.pollSeconds = 0.05;
    return configuration;
}

// The device's copy of the file is the latest version the service holds.
inline bool isInStepOnDevice(const platform::UbiquitySyncAgent& agent, const std::string& path) {
    const auto known = agent.knownFiles();
    const auto found = known->find(path);
    return found != known->end() && found->second.entry.version > 0 &&
           found->second.entry.localVersion == found->second.entry.version &&
           std::filesystem::exists(agent.containerURL() / path);
}

}  // namespace kestrin::test
