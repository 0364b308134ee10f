#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "tests/platform/ubiquity/UbiquityTestLayout.h"
#include "tests/support/PeerProcess.h"

namespace kestrin::test {

// Two devices of one cloud account under `root`: device B is this process
// (its agent on "device-b", its network switch `network`, on at start),
// device A the container's peer process on "device-a"; both share "cloud".
// The test target defines KESTRIN_UBIQUITY_PEER.
inline ::testing::AssertionResult startUbiquityTwoDevices(const std::filesystem::path& root,
                                                          std::shared_ptr<std::atomic<bool>>& network,
                                                          std::shared_ptr<platform::UbiquitySyncAgent>& agent,
                                                          std::unique_ptr<PeerProcess>& peer) {
    network = std::make_shared<std::atomic<bool>>(true);
    platform::Error error;
    agent = platform::UbiquitySyncAgent::start(ubiquityConfiguration(root / "device-b", root / "cloud", network), &error);
    if (!agent) return ::testing::AssertionFailure() << "device B: " << error.localizedDescription();
    peer = std::make_unique<PeerProcess>(KESTRIN_UBIQUITY_PEER,
                                         std::vector<std::string>{(root / "device-a").string(), (root / "cloud").string()});
    if (!peer->isRunning()) return ::testing::AssertionFailure() << "device A did not start";
    return ::testing::AssertionSuccess();
}

}  // namespace kestrin::test
