#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

// The push inboxes of the devices of one account and container: a folder per
// device under the container's cloud folder, holding one payload file per
// push, named so that they sort in the order they were sent.
class CKPushInbox {
public:
    explicit CKPushInbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }

    // Leaves a payload (written atomically, owner-only) in a device's inbox.
    static bool deliver(const std::filesystem::path& containerFolder, const std::string& device, const Value& payload,
                        Error* error = nullptr);
    static std::filesystem::path folderOf(const std::filesystem::path& containerFolder, const std::string& device) {
        return containerFolder / "Inbox" / device;
    }

    // Takes every waiting payload, oldest first: each file is read and
    // removed; one that is no payload is moved aside into "Damaged" and
    // reported in `damaged`.
    std::vector<Value> take(std::vector<Error>* damaged = nullptr) const;

private:
    std::filesystem::path folder_;
};

}  // namespace platform
