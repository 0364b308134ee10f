#include "backup/RestoredBackupImport.h"

#include <cstdio>

#include "backup/RestoredStoreUpgrade.h"
#include "items/CategoryInteractionController.h"
#include "items/ContextManagement+CategoryCreation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_information.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

std::string countText(int64_t count, const char* none, const char* one, const char* many) {
    if (count == 0) return platform::NSLocalizedString(none);
    if (count == 1) return platform::NSLocalizedString(one);
    const std::string format = platform::NSLocalizedString(many);
    std::string text(format.size() + 24, '\0');
    const int length = std::snprintf(text.data(), text.size(), format.c_str(), static_cast<int>(count));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

// Copies the key records the target lacks; a record of a known device stays.
// NO when a record could not be copied: items sealed with it would not open.
bool copyMissingKeyRecords(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return true;
    bool copied = true;
    fs::create_directories(to, ec);
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code copy;
        if (!it->is_regular_file(copy) || fs::exists(to / it->path().filename(), copy)) continue;
        if (!fs::copy_file(it->path(), to / it->path().filename(), fs::copy_options::none, copy)) {
            DDLogError("append: a key record could not be copied: {}", copy.message());
            copied = false;
        }
    }
    return copied && !ec;
}

using Appended = std::vector<std::shared_ptr<CategoryInteractionController>>;

// Takes back the categories an append that did not arrive whole brought into
// the target, so that another try does not bring them in twice (the restored
// store keeps them all). NO when one of them could not be deleted.
bool removeAppended(const Appended& appended) {
    bool removed = true;
    for (const auto& copy : appended)
        if (!copy->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true)) removed = false;
    if (!removed) DDLogError("append: a category of the failed append could not be taken back");
    return removed;
}

// Copies the categories from the end of the list, each at the top, one after
// the other (each only once the previous has completed).
// The restored store is deleted only when everything arrived (`whole`);
// otherwise what arrived is taken back and the restored store is kept.
void appendCategories(std::vector<std::shared_ptr<CATEGORY>> remaining, std::shared_ptr<ContextObject> restored,
                      std::shared_ptr<ContextObject> target, Appended appended, bool whole,
                      RestoredBackupImport::AppendCompletion completion) {
    if (remaining.empty() || !whole) {
        if (!whole) {
            DDLogError("append: the restored backup did not arrive whole and is kept");
            removeAppended(appended);
            if (completion) completion(false, {});
            return;
        }
        std::vector<std::string> done;
        for (const auto& copy : appended)
            if (const auto identifier = copy->catID()) done.push_back(*identifier);
        restored->removeAllContextFilesDataWithCompletion([completion, done = std::move(done)](bool) {
            if (completion) completion(true, done);
        });
        return;
    }
    auto category = remaining.back();
    remaining.pop_back();
    category->setORDER(0);
    auto source = CategoryInteractionController::CategoryInteractionControllerWithCat(category);
    CategoryCreation::createCategory(
        *ContextManagement::sharedInstance(), source, 0, true, target,
        [remaining = std::move(remaining), restored, target, appended = std::move(appended), completion](
            bool complete, std::shared_ptr<CategoryInteractionController> copy) mutable {
            if (copy) appended.push_back(copy);
            appendCategories(std::move(remaining), restored, target, std::move(appended), complete && copy,
                             std::move(completion));
        });
}

}  // namespace

std::string RestoredBackupImport::localizedTextForCategoryCount(int64_t count) {
    return countText(count, "No category", "1 category", "%i categories");
}

std::string RestoredBackupImport::localizedTextForItemCount(int64_t count) {
    return countText(count, "No card", "1 card", "%i cards");
}

void RestoredBackupImport::retrieveBackupInfoAtPath(const fs::path& path, const std::shared_ptr<ContextObject>& context,
                                                    const SummaryCompletion& completion) {
    platform::DispatchQueue::global()->async([path, context, completion] {
        const auto date = file_information::localizedModificationDate(path);
        std::error_code ec;
        const auto size = fs::is_regular_file(path, ec) ? file_information::localizedSize(path) : std::nullopt;
        platform::DispatchQueue::main()->async([=] {
            if (!date || !size || !context) {
                if (completion) completion(false, {});
                return;
            }
            auto registry = ContextManagement::sharedInstance();
            const auto categories = static_cast<int64_t>(registry->categoryCountInManagedContext(context->moc(), nullptr));
            const auto items = static_cast<int64_t>(registry->itemCountInManagedContext(context->moc(), nullptr));
            platform::Value::Dictionary summary{
                {kModificationDateKey, platform::Value(*date)},
                {kFileSizeKey, platform::Value(*size)},
                {kCategoryCountKey, platform::Value(static_cast<long long>(categories))},
                {kCategoryLocalCountKey, platform::Value(localizedTextForCategoryCount(categories))},
                {kItemCountKey, platform::Value(static_cast<long long>(items))},
                {kItemLocalCountKey, platform::Value(localizedTextForItemCount(items))},
            };
            if (completion) completion(true, std::move(summary));
        });
    });
}

void RestoredBackupImport::importInAppendModeFromBackupContextInContext(const std::shared_ptr<ContextObject>& restored,
                                                                        const std::shared_ptr<ContextObject>& target,
                                                                        const AppendCompletion& completion) {
    platform::assertMainQueue();
    if (!restored || !target) {
        if (completion) completion(false, {});
        return;
    }
    // The documents of a backup of an earlier version go to their items' folders first.
    (void)RestoredStoreUpgrade::bringToCurrentLayout(restored);
    // Without the key records the items would not open: nothing is appended.
    if (!copyMissingKeyRecords(restored->dataKeyDirectory(), target->dataKeyDirectory())) {
        if (completion) completion(false, {});
        return;
    }
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*target, [restored, target, completion] {
        appendCategories(restored->catICs(), restored, target, {}, true, completion);
    });
}

}  // namespace kestrin
