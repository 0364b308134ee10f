#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend-server/BackendSecret.h"

namespace kestrin::backend {

// The credentials a request shows in its header fields: the share's write
// secret (kWriteSecretHeader) and a proof of its access key
// (kKeyProofHeader), each 64 lower-case hex characters. Pure: the parser of
// what clients send.
class BackendCredentials {
public:
    static constexpr const char* kWriteSecretHeader = "X-Kestrin-Write-Secret";
    static constexpr const char* kKeyProofHeader = "X-Kestrin-Key-Proof";

    // The credentials of the header fields (names compared without case);
    // nullopt when a credential field is present but is not 64 lower-case hex
    // characters, or is given twice.
    static std::optional<BackendCredentials> parse(const std::vector<std::pair<std::string, std::string>>& headers);

    const std::optional<BackendSecret>& writeSecret() const { return writeSecret_; }
    const std::optional<BackendSecret>& keyProof() const { return keyProof_; }
    bool empty() const { return !writeSecret_ && !keyProof_; }

private:
    std::optional<BackendSecret> writeSecret_;
    std::optional<BackendSecret> keyProof_;
};

}  // namespace kestrin::backend
