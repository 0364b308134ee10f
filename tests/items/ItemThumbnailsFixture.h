#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "items/ItemImageRenderer.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "tests/items/ItemCommitFixture.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/PaintedImage.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {

// A renderer that draws small solid pictures instead of views: the card fails
// for the items named in failingItems, and, like the real card, for a file
// item whose document preview cannot be made.
class SolidImageRenderer : public ItemImageRenderer {
public:
    using ImagePtr = std::shared_ptr<platform::UIImage>;

    static ImagePtr solid(size_t width, size_t height, uint8_t red, uint8_t green, uint8_t blue) {
        // A light gradient, so that JPEG qualities give different sizes.
        return test::paintedImage(width, height, [&](size_t x, size_t y) {
            return platform::CGPixel{static_cast<uint8_t>(red + x % 32), static_cast<uint8_t>(green + y % 32), blue,
                                     255};
        });
    }

    ImagePtr generateCardFullSizeiOSProtected(ItemInterationController& item, bool protectedCard) override {
        ++cards;
        if (failingItems.count(item.itemID().value_or(""))) return nullptr;
        if (item.docType() != DocumentType::kStandardCard && !item.getDocumentPreview()) return nullptr;
        return protectedCard ? solid(54, 34, 90, 90, 90) : solid(108, 68, 40, 120, 200);
    }
    ImagePtr generateCardTitleFullSize(ItemInterationController&) override { return solid(108, 12, 10, 10, 10); }
    ImagePtr generateDocumentPreviewiOS(ItemInterationController& item) override {
        const int type = item.docType();
        if (type == DocumentType::kImage || type == DocumentType::kScanImage ||
            type == DocumentType::kScanDoubleImage)
            return item.getImageForFileDoc();
        return nullptr;
    }
    ImagePtr generateProtectedDocumentPreview(ItemInterationController&) override {
        return solid(39, 25, 200, 200, 200);
    }

    std::set<std::string> failingItems;
    std::atomic<int> cards{0};
};

// Item tests with pictures: the solid renderer registered, the main queue on
// the virtual clock, "StatusItemChanged" and "needThumbnailFullRegeneration"
// recorded beside "changeOnItem".
class ItemThumbnailsTest : public ItemCommitTest {
protected:
    void SetUp() override {
        ItemCommitTest::SetUp();
        // Delayed work (the 0.5 s pause, the 0.01 s request) waits for advance().
        platform::Clock::useVirtual(1.0e9);
        renderer = std::make_shared<SolidImageRenderer>();
        ItemImageRenderer::setShared(renderer);
        auto& center = platform::NSNotificationCenter::defaultCenter();
        statusObserver = center.addObserverForName(
            ItemStatusManager::kStatusItemChangedNotification, nullptr, [this](const platform::NSNotification& n) {
                statusChanges.emplace_back(ItemStatusManager::statusFromNotificationObject(n.object),
                                           n.userInfo["itemID"].stringOr(""));
            });
        fullObserver = center.addObserverForName(ItemStatusManager::kNeedThumbnailFullRegenerationNotification,
                                                 nullptr, [this](const platform::NSNotification&) { ++fullRequests; });
    }
    void TearDown() override {
        statusObserver.reset();
        fullObserver.reset();
        ItemImageRenderer::setShared(nullptr);
        ItemCommitTest::TearDown();
    }

    // A committed web-login item whose default icon is one of the app's pictures.
    std::shared_ptr<ItemInterationController> committedItem(const std::string& title = "Mail") {
        auto ic = newItem();
        if (!ic) return nullptr;
        ic->setTitle(title);
        ic->item()->setdefaultIcon(std::string("CardStatusMissingKey.png"));
        if (!ic->commitChangesWithChangeNotification(false)) return nullptr;
        return ic;
    }

    // Moves the virtual clock on and runs what became due, until it has landed.
    static void advance(double seconds) {
        platform::Clock::advance(seconds);
        EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    }

    // Deletes the card thumbnails, as if never drawn.
    static void removeCardsOf(ItemInterationController& ic) {
        for (int type : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                         FileTypeThumbnailCardTitleSpringBoard})
            if (auto url = ic.urlForFileType(type)) std::filesystem::remove(*url);
    }

    bool exists(ItemInterationController& ic, int type) { return ic.fileExistForType(type); }
    bool outdatedExists(ItemInterationController& ic, int type) {
        auto url = ic.urlForFileType(type);
        return url && std::filesystem::exists(file_structure::deprecateFileURL(*url));
    }

    size_t changesNaming(const std::string& itemID) const {
        size_t count = 0;
        for (const auto& info : changes) {
            const auto* list = info["itemList"].array();
            if (list && !list->empty() && (*list)[0].stringOr("") == itemID) ++count;
        }
        return count;
    }

    std::shared_ptr<SolidImageRenderer> renderer;
    std::shared_ptr<platform::NotificationObserver> statusObserver;
    std::shared_ptr<platform::NotificationObserver> fullObserver;
    std::vector<std::pair<uint32_t, std::string>> statusChanges;
    int fullRequests = 0;
};

}  // namespace kestrin::test
