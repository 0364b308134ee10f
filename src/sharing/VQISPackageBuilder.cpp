/*
 * Adapts the package writer and reader to the sharing service's interface by translating their
 * completions. Builds pass straight through, while reads also record the category they made in a
 * value shared with their callbacks.
 */
#include "sharing/VQISPackageBuilder.h"

#include <utility>

namespace kestrin {

VQISPackageBuilder::VQISPackageBuilder(VQIS::ImportExportUtil::Services services) : util_(std::move(services)) {}

void VQISPackageBuilder::prepareSharingForItems(const Items& items, const std::string& salt,
                                                const std::string& userPassword, Cancel cancel, Progress progress,
                                                BuildCompletion completion) {
    util_.prepareSharingForItems(
        items, salt, userPassword, cancel, progress,
        [completion = std::move(completion)](bool succeeded, const std::optional<std::filesystem::path>& package) {
            // The service's completion takes a plain path, so a missing package becomes an empty
            // one.
            if (completion) completion(succeeded, package.value_or(std::filesystem::path()));
        });
}

void VQISPackageBuilder::restoreSharingFromData(const platform::Bytes& data, const std::string& salt,
                                                const std::string& userPassword, Cancel cancel, Progress progress,
                                                RestoreCompletion completion) {
    // Clears the shared value, not the pointer, so callbacks of earlier reads still point at the
    // same place.
    restoredCategory_->reset();
    util_.restoreSharingFromData(
        data, salt, userPassword, cancel, progress,
        [restored = restoredCategory_, completion = std::move(completion)](bool succeeded,
                                                                           const std::optional<std::string>& category) {
            // Stored first, so the completion can already ask restoredCategoryID for it.
            if (succeeded && category) *restored = *category;
            if (!completion) return;
            // Success without a category is reported as a failure with no refusal text, as there
            // would be nothing to move.
            if (succeeded) return completion(category.has_value(), std::nullopt);
            // On failure the second argument holds the refusal text, not a category, and is passed
            // on as such.
            completion(false, category);
        });
}

}  // namespace kestrin
