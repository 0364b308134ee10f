// Bringing outside files into a category as file items.
#include <system_error>

#include "items/CategoryInteractionController.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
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
    auto finish = [&completion](bool ok, std::optional<std::string> message) {
        if (completion) completion(ok, std::move(message));
    };
    if (isSmartView()) return finish(false, platform::NSLocalizedString(kNotImportableMessage));

    auto self = shared_from_this();
    std::vector<std::shared_ptr<ItemInterationController>> made;
    for (const auto& url : urls) {
        // The item is made from a private copy: the caller's file stays as it is.
        auto item = ItemICFactory::createNewItemICWithFileURL(url, url.filename().string(), self, true);
        if (!item) continue;
        const auto copy = item->cacheFileToImport();
        platform::Error error;
        if (!item->setTitleFromFilePath(url.string(), &error) ||
            !item->commitChangesWithChangeNotification(false, &error)) {
            // A half-made item would be saved later without its document:
            // it is undone, and the private copy goes with it.
            DDLogError("File import failed: {}", error.localizedDescription().c_str());
            item->DEPRECATED_undoCreation();
            if (copy) {
                std::error_code ignored;
                fs::remove_all(*copy, ignored);
            }
            continue;
        }
        made.push_back(item);
    }
    if (made.empty()) return finish(false, platform::NSLocalizedString(kNotSupportedMessage));

    moveItemICsAtPosition(made, position);
    sendNotificationForCountCategoryToBeRefresh();
    finish(true, std::nullopt);
}

}  // namespace kestrin
