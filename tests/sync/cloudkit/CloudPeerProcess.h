#pragma once

#include <filesystem>

#include "tests/support/PeerProcess.h"

namespace kestrin::test {

// A second device in a process of its own (tests/sync/cloud_record_peer): it
// runs a record store on `deviceFolder` and the shared `cloudFolder`.
class CloudPeerProcess : public PeerProcess {
public:
    CloudPeerProcess(const std::filesystem::path& deviceFolder, const std::filesystem::path& cloudFolder)
        : PeerProcess(KESTRIN_CLOUD_PEER, {deviceFolder.string(), cloudFolder.string()}) {}
};

}  // namespace kestrin::test
