#pragma once

#include <map>
#include <string>

#include "platform/ubiquity/UbiquityLocalScan.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"

namespace kestrin {

// Whether the device's copy of the cloud document container holds a file
// that the service does not have in that form yet: one the agent does not
// know, is uploading, never uploaded, or that changed since it was last in
// step. Before local data is removed to be fetched again, such a file would
// be lost. Any thread.
class UbiquityUnsentChanges {
public:
    // From a walk of the device's copy and what the agent knows of it.
    static bool hasUnsentFiles(const platform::UbiquityLocalScan::Files& local,
                               const platform::UbiquitySyncAgent::KnownFiles& known);
    // The same for the agent's container now.
    static bool hasUnsentFiles(const platform::UbiquitySyncAgent& agent);
};

}  // namespace kestrin
