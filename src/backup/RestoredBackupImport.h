#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kestrin {

class ContextObject;

// What the user does with a restored backup: its summary, and its append to
// the vault (its categories placed above the existing ones, its items
// copied). Main thread unless said otherwise.
class RestoredBackupImport {
public:
    static constexpr const char* kModificationDateKey = "modificationDate";
    static constexpr const char* kFileSizeKey = "fileSize";
    static constexpr const char* kCategoryCountKey = "categoryCount";
    static constexpr const char* kCategoryLocalCountKey = "categoryLocalCount";
    static constexpr const char* kItemCountKey = "itemCount";
    static constexpr const char* kItemLocalCountKey = "itemLocalCount";

    using SummaryCompletion = std::function<void(bool, platform::Value::Dictionary)>;
    // (appended, identifiers of the new categories).
    using AppendCompletion = std::function<void(bool, std::vector<std::string>)>;

    // The file's date and size (read on a global queue) and the restored
    // store's category and item counts (read on the main queue); (NO, empty)
    // when the file's date or size cannot be had. Completes on the main thread.
    static void retrieveBackupInfoAtPath(const std::filesystem::path& path, const std::shared_ptr<ContextObject>& context,
                                         const SummaryCompletion& completion);
    // "No category", "1 category", "%i categories"; "No card", "1 card", "%i cards" (localised).
    static std::string localizedTextForCategoryCount(int64_t count);
    static std::string localizedTextForItemCount(int64_t count);

    // Appends the restored store to the target: moves the documents of a
    // backup of an earlier version to their items' folders (see
    // RestoredStoreUpgrade), copies the key records the
    // target lacks (existing ones are never replaced) and registers them,
    // then copies the categories one after the other from the last, each
    // inserted at the top with its items, so they end above the existing ones
    // in their order; finally deletes the restored store. The completion gets
    // YES and the identifiers of the new categories when every key record and
    // every category arrived whole. It gets NO when a store is missing or a
    // key record could not be copied (then no category is appended), or when
    // a category or one of its items did not arrive (then what did arrive is
    // taken back, so another try brings nothing in twice). On NO the restored
    // store is kept, so nothing of the backup is lost.
    static void importInAppendModeFromBackupContextInContext(const std::shared_ptr<ContextObject>& restored,
                                                             const std::shared_ptr<ContextObject>& target,
                                                             const AppendCompletion& completion);
};

}  // namespace kestrin
