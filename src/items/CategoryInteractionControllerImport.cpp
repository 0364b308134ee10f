// Bringing outside files into a category as file items.
#include <system_error>

#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemErrors.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {
constexpr const char* kNotImportableMessage = "Files cannot be imported into this category";
constexpr const char* kNotSupportedMessage = "File format not supported";
}  // namespace

void CategoryInteractionController::importFilesAtIndexWithCompletion(const std::vector<fs::path>& urls,
                                                                     size_t position,
                                                                     const ImportCompletion& completion) {
    platform::assertMainQueue();
    auto finish = [&completion](bool ok, std::optional<std::string> message) {
        if (completion) completion(ok, std::move(message));
    };
    if (isSmartView()) return finish(false, platform::NSLocalizedString(kNotImportableMessage));

    auto self = shared_from_this();
    // A half-made item would be saved later without its document: it is
    // undone, and the private copy goes with it.
    auto undo = [](const std::shared_ptr<ItemInterationController>& item, const platform::Error& error) {
        DDLogError("File import failed: {}", error.localizedDescription().c_str());
        const auto copy = item->cacheFileToImport();
        item->DEPRECATED_undoCreation();
        if (copy) {
            std::error_code ignored;
            fs::remove_all(*copy, ignored);
        }
    };
    std::vector<std::shared_ptr<ItemInterationController>> named;
    for (const auto& url : urls) {
        // The item is made from a private copy: the caller's file stays as it is.
        auto item = ItemICFactory::createNewItemICWithFileURL(url, url.filename().string(), self, true);
        if (!item) continue;
        platform::Error error;
        if (!item->setTitleFromFilePath(url.string(), &error)) {
            undo(item, error);
            continue;
        }
        named.push_back(item);
    }
    // The documents become durable together and the records are saved in
    // one transaction.
    ItemBatchCommit::Result result;
    (void)ItemBatchCommit::commitItems(named, false, &result);
    for (const auto& failure : result.failed) undo(failure.item, failure.error);
    for (const auto& item : result.unchanged) undo(item, ItemErrors::itemNotAvailable());
    std::vector<std::shared_ptr<ItemInterationController>> made = std::move(result.committed);
    if (made.empty()) return finish(false, platform::NSLocalizedString(kNotSupportedMessage));

    moveItemICsAtPosition(made, position);
    sendNotificationForCountCategoryToBeRefresh();
    finish(true, std::nullopt);
}

}  // namespace kestrin
