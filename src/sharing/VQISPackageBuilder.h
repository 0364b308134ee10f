#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sharing/ImportExportUtil+VQIS.h"
#include "sharing/SharingPackageBuilder.h"

namespace kestrin {

// The sharing service's package builder over the package writer and reader.
// It remembers the category the last successful read made in the import
// store, so that only that category is moved into the vault. Main thread.
class VQISPackageBuilder : public SharingPackageBuilder {
public:
    explicit VQISPackageBuilder(VQIS::ImportExportUtil::Services services);

    // A build that fails without a package hands an empty path.
    void prepareSharingForItems(const Items& items, const std::string& salt, const std::string& userPassword,
                                Cancel cancel, Progress progress, BuildCompletion completion) override;
    // Forgets the category of an earlier read at once; a successful read
    // remembers its own before the completion runs.
    void restoreSharingFromData(const platform::Bytes& data, const std::string& salt, const std::string& userPassword,
                                Cancel cancel, Progress progress, RestoreCompletion completion) override;

    // The import store's category made by the last read, when it succeeded.
    std::optional<std::string> restoredCategoryID() const { return *restoredCategory_; }

private:
    VQIS::ImportExportUtil util_;
    // Shared with the reads in flight, which may outlive this builder.
    std::shared_ptr<std::optional<std::string>> restoredCategory_ = std::make_shared<std::optional<std::string>>();
};

}  // namespace kestrin
