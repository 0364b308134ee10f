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
    // The items are made as the batch draws them, one window at a time; the
    // documents of each window become durable together and its records are
    // saved in one transaction.
    auto next = urls.begin();
    auto source = [&]() -> std::shared_ptr<ItemInterationController> {
        while (next != urls.end()) {
            const auto& url = *next++;
            // The item is made from a private copy: the caller's file stays as it is.
            auto item = ItemICFactory().createNewItemICWithFileURL(url, url.filename().string(), self, true);
            if (!item) continue;
            platform::Error error;
            if (!item->setTitleFromFilePath(url.string(), &error)) {
                undo(item, error);
                continue;
            }
            return item;
        }
        return nullptr;
    };
    std::vector<std::shared_ptr<ItemInterationController>> made;
    auto outcome = [&](const ItemBatchCommit::Result& chunk) {
        for (const auto& failure : chunk.failed) undo(failure.item, failure.error);
        for (const auto& item : chunk.unchanged) undo(item, ItemErrors::itemNotAvailable());
        made.insert(made.end(), chunk.committed.begin(), chunk.committed.end());
    };
    (void)ItemBatchCommit::commitItemsFrom(source, false, outcome);
    if (made.empty()) return finish(false, platform::NSLocalizedString(kNotSupportedMessage));

    moveItemICsAtPosition(made, position);
    sendNotificationForCountCategoryToBeRefresh();
    finish(true, std::nullopt);
}

}  // namespace kestrin
