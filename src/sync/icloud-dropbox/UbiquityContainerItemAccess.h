#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "store/UbiquitousItemAccess.h"

namespace platform {
class UbiquitySyncAgent;
}

namespace kestrin {

// The store's questions about its files in the cloud document container,
// answered by the container's sync agent: downloads, evictions and the
// cloud resource values of a file. Callable from any thread.
class UbiquityContainerItemAccess : public UbiquitousItemAccess {
public:
    // The agent in use when asked; nullptr with the error when none can run
    // (no account signed in).
    using AgentSource = std::function<std::shared_ptr<platform::UbiquitySyncAgent>(platform::Error*)>;
    // One cloud resource value of a file.
    using ResourceValues = std::vector<std::pair<std::string, platform::Value>>;

    explicit UbiquityContainerItemAccess(AgentSource agent);

    bool startDownloading(const std::filesystem::path& url, platform::Error* error) override;
    bool evict(const std::filesystem::path& url, platform::Error* error) override;
    std::optional<platform::Value> resourceValue(const std::filesystem::path& url, const std::string& key,
                                                 platform::Error* error) const override;

    // The resource values of a file of the container (downloading status,
    // downloading, uploaded, uploading, unresolved conflicts), from what the
    // agent knows of it and its local copy; nullopt for a folder, a path
    // outside the container, or a file neither here nor on the service.
    static std::optional<ResourceValues> resourceValues(const platform::UbiquitySyncAgent& agent,
                                                        const std::filesystem::path& url);

private:
    AgentSource agent_;
};

}  // namespace kestrin
