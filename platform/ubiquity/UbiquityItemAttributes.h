#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ubiquity/NSMetadataItem.h"
#include "platform/ubiquity/UbiquityLocalScan.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace platform {

// What a metadata query reports of one file, from what the agent knows of it
// and how its local copy looks (either may be missing). nullopt for a file
// that is neither on disk nor on the service.
class UbiquityItemAttributes {
public:
    static std::optional<NSMetadataItem::Attributes> make(const std::filesystem::path& root,
                                                          const std::string& relativePath,
                                                          const UbiquitySyncAgent::KnownFile* known,
                                                          const UbiquityLocalScan::LocalFile* local);
};

}  // namespace platform
