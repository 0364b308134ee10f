#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"

namespace kestrin {

class ItemInterationController;

// What the sharing service needs of the sharing package: building one from
// items and reading one back into the import store. Both run off the main
// thread; their progress (0 to 1) and completion arrive on the main queue.
class SharingPackageBuilder {
public:
    using Items = std::vector<std::shared_ptr<ItemInterationController>>;
    using Cancel = std::function<bool()>;
    using Progress = std::function<void(double)>;
    // Success and, on success, the package file.
    using BuildCompletion = std::function<void(bool succeeded, const std::filesystem::path& package)>;
    // On failure, the refusal of a package with a file over its bound (shown
    // as it is), or nothing when the package did not open.
    using RestoreCompletion = std::function<void(bool succeeded, const std::optional<std::string>& refusal)>;

    virtual ~SharingPackageBuilder() = default;

    virtual void prepareSharingForItems(const Items& items, const std::string& salt, const std::string& userPassword,
                                        Cancel cancel, Progress progress, BuildCompletion completion) = 0;
    virtual void restoreSharingFromData(const platform::Bytes& data, const std::string& salt,
                                        const std::string& userPassword, Cancel cancel, Progress progress,
                                        RestoreCompletion completion) = 0;
};

}  // namespace kestrin
