// The photo-library import on a pool of workers: the assets come out in the
// order given whatever order the workers finish in, a photo that fails in the
// middle is reported alone, Cancel in the middle stops the import with only
// whole items kept, and the photos under way never exceed the pool's window.
#include <chrono>
#include <map>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "media/PhotoLibraryImportQueue.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/Settling.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/uikit/UIAlertController.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/pictures/PicturesFixture.h"
#include "ui/pictures/ImportMediaManager.h"
#include "ui/pictures/UIAlertController+MessageLabel.h"

namespace kestrin::test {
namespace {

using Kind = PhotoLibraryImportQueue::Entry::Kind;

class PhotoLibraryImportQueueTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        from = std::make_shared<platform::UIViewController>();
        showInNavigation(from);
    }
    void TearDown() override {
        if (ImportMediaManager::sharedInstance()->isImporting()) ImportMediaManager::sharedInstance()->cancel();
        PicturesTest::TearDown();
    }

    // Every entry of a queue, handed out one after the other.
    static std::vector<std::string> drain(const std::shared_ptr<PhotoLibraryImportQueue>& queue) {
        std::vector<std::string> out;
        bool waiting = false;
        settleUntil([&] {
            if (!waiting && !queue->finished()) {
                waiting = true;
                queue->next([&](PhotoLibraryImportQueue::Entry entry) {
                    waiting = false;
                    const char* kind = entry.kind == Kind::Photo    ? "photo"
                                       : entry.kind == Kind::Video  ? "video"
                                       : entry.kind == Kind::Failed ? "failed"
                                                                    : "other";
                    out.push_back(entry.name + ":" + kind);
                });
            }
            return queue->finished() && !waiting;
        });
        return out;
    }

    // A queue of two workers over `count` small photos IMG_0000.JPG... in the library.
    static std::shared_ptr<PhotoLibraryImportQueue> smallPhotosOnTwoWorkers(int count) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
            putLibraryFile(name, twoColourJPEG(40, 30), 100 - i);
        }
        return PhotoLibraryImportQueue::make(platform::PHAsset::fetchAssets(),
                                             platform::PHImageManager::defaultManager(),
                                             ImportMediaManager::kMaxPixels, 2);
    }

    // The file names of the category's items.
    std::vector<std::string> itemFileNames() {
        std::vector<std::string> names;
        for (const auto& item : categoryIC()->itemInCategory()) {
            auto ic = ItemInterationController::ItemInterationControllerWithItem(item);
            names.push_back(ic ? ic->fileName().value_or("?") : "?");
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every item of the category has its picture in the store.
    void expectEveryItemWhole() {
        for (const auto& item : categoryIC()->itemInCategory()) {
            auto ic = ItemInterationController::ItemInterationControllerWithItem(item);
            ASSERT_TRUE(ic);
            const auto url = ic->urlForFileType(FileTypeFileDocument);
            ASSERT_TRUE(url);
            EXPECT_TRUE(
                file_structure::unecryptedDataWithDeviceID(*url, ic->deviceID(), *Vault::app()->dataKeys()))
                << "each item is whole";
        }
    }

    std::shared_ptr<platform::UIViewController> from;
};

TEST_F(PhotoLibraryImportQueueTest, TheAssetsComeOutInTheOrderGivenWhateverTheWorkers) {
    // A large photo first, so that the small ones behind it are ready before
    // it; a picture that does not decode and a video in the middle.
    putLibraryFile("IMG_0001.JPG", twoColourJPEG(1600, 1200), 60);
    putLibraryFile("IMG_0002.JPG", twoColourJPEG(40, 30), 50);
    putLibraryFile("IMG_0003.JPG", platform::Bytes{0xFF, 0xD8, 0xFF, 0x00}, 40);
    putLibraryFile("MOV_0004.MOV", platform::Bytes(4096, 0x5A), 30);
    putLibraryFile("IMG_0005.PNG", twoColourJPEG(40, 30), 20);
    putLibraryFile("IMG_0006.JPG", twoColourJPEG(40, 30), 10);
    const std::vector<std::string> expected{"IMG_0001.JPG:photo", "IMG_0002.JPG:photo", "IMG_0003.JPG:failed",
                                            "MOV_0004.MOV:video", "IMG_0005.PNG:photo", "IMG_0006.JPG:photo"};
    for (std::size_t workers : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(workers);
        auto queue = PhotoLibraryImportQueue::make(platform::PHAsset::fetchAssets(),
                                                   platform::PHImageManager::defaultManager(),
                                                   ImportMediaManager::kMaxPixels, workers);
        EXPECT_EQ(queue->workers(), workers);
        EXPECT_EQ(drain(queue), expected);
        EXPECT_LE(queue->peakUnderWay(), queue->window());
    }
}

TEST_F(PhotoLibraryImportQueueTest, APhotoComesEncodedAsTheStoreWritesIt) {
    struct Case {
        const char* name;
        platform::Bytes signature;
    };
    const Case cases[] = {
        {"IMG_0001.JPG", {0xFF, 0xD8, 0xFF}},
        {"IMG_0002.PNG", {0x89, 'P', 'N', 'G'}},
        {"IMG_0003.png", {0x89, 'P', 'N', 'G'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = PhotoLibraryImportQueue::preparedPhoto(twoColourJPEG(40, 30), c.name,
                                                                  ImportMediaManager::kMaxPixels);
        ASSERT_EQ(entry.kind, Kind::Photo);
        const int compression = std::string(c.name).ends_with(".JPG") ? 1 : 0;
        const auto bytes = file_structure::fileRepresentationOfImage(entry.image, compression);
        ASSERT_TRUE(bytes);
        EXPECT_TRUE(std::equal(c.signature.begin(), c.signature.end(), bytes->begin()));
        // The same bytes as an encoding made now, from the same pixels.
        auto plain = platform::UIImage::imageWithCGImage(entry.image->cgImage(), entry.image->scale(),
                                                         entry.image->imageOrientation());
        EXPECT_EQ(file_structure::fileRepresentationOfImage(plain, compression), bytes);
    }
    EXPECT_EQ(PhotoLibraryImportQueue::preparedPhoto(platform::Bytes{0xFF, 0xD8, 0xFF, 0x00}, "IMG_0004.JPG",
                                                     ImportMediaManager::kMaxPixels)
                  .kind,
              Kind::Failed);
    EXPECT_EQ(PhotoLibraryImportQueue::preparedPhoto(twoColourJPEG(400, 300), "IMG_0005.JPG", 1000).kind, Kind::Failed)
        << "over the pixel bound";
}

// A photo waits for its commit as the bytes the store writes for it, its
// pixels let go on the worker: its picture holds those bytes (not the
// library's, nor a bitmap), the same as the preparation of its bytes gives.
TEST_F(PhotoLibraryImportQueueTest, APhotoWaitsForItsCommitAsTheBytesTheStoreWrites) {
    const std::vector<std::string> names{"IMG_0001.JPG", "IMG_0002.PNG", "IMG_0003.JPG"};
    const auto library = twoColourJPEG(48, 36);
    int age = 100;
    for (const auto& name : names) putLibraryFile(name, library, age--);
    auto queue = PhotoLibraryImportQueue::make(platform::PHAsset::fetchAssets(),
                                               platform::PHImageManager::defaultManager(),
                                               ImportMediaManager::kMaxPixels, 2);
    std::vector<PhotoLibraryImportQueue::Entry> entries;
    bool waiting = false;
    ASSERT_TRUE(settleUntil([&] {
        if (!waiting && !queue->finished()) {
            waiting = true;
            queue->next([&](PhotoLibraryImportQueue::Entry entry) {
                waiting = false;
                entries.push_back(std::move(entry));
            });
        }
        return queue->finished() && !waiting;
    }));
    ASSERT_EQ(entries.size(), names.size());
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(entry.kind, Kind::Photo);
        ASSERT_TRUE(entry.image);
        const int compression = entry.name.ends_with(".PNG") ? 0 : 1;
        const auto stored = file_structure::fileRepresentationOfImage(entry.image, compression);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored, file_structure::fileRepresentationOfImage(
                              PhotoLibraryImportQueue::preparedPhoto(library, entry.name, ImportMediaManager::kMaxPixels).image,
                              compression));
        EXPECT_EQ(entry.image->data(), stored) << "held as the bytes the store writes";
        EXPECT_EQ(entry.image->size(), platform::UIImage::imageWithData(*stored)->size());
    }
}

TEST_F(PhotoLibraryImportQueueTest, ThePhotosUnderWayFollowThePoolNotTheNumberOfPhotos) {
    for (int count : {3, 12, 30}) {
        SCOPED_TRACE(count);
        std::filesystem::remove_all(platform::PhotoLibrary::folder());
        auto queue = smallPhotosOnTwoWorkers(count);
        EXPECT_EQ(drain(queue).size(), std::size_t(count));
        EXPECT_EQ(queue->peakUnderWay(), std::min<std::size_t>(count, queue->window()));
    }
}

// The library's bytes reach the workers without a turn of the main queue:
// while the main thread is busy (a commit), the photos of the window are
// prepared all the same, and one pass over what the main queue holds makes
// them all ready.
TEST_F(PhotoLibraryImportQueueTest, ThePhotosOfTheWindowArePreparedWhileTheMainThreadIsBusy) {
    auto queue = smallPhotosOnTwoWorkers(12);
    std::vector<std::string> out;
    queue->next([&](PhotoLibraryImportQueue::Entry entry) { out.push_back(entry.name); });
    // The main thread stays away until the library and the workers are done.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::BackgroundWork::busyCount() != 0 && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
    ASSERT_EQ(platform::BackgroundWork::busyCount(), 0) << platform::BackgroundWork::describeBusy();
    bool marker = false;
    platform::MainRunLoop::enqueue([&] { marker = true; });
    ASSERT_TRUE(platform::MainRunLoop::runUntil([&] { return marker; }, kPumpTimeoutSeconds));
    // Handing out the first photo let the next asset of the list into the
    // window, and it may be ready by now: the rest of the first window is
    // taken, all of it prepared while the main thread stayed away.
    ASSERT_EQ(out.size(), 1U);
    for (auto& entry : queue->takeReadyBeforeVideo(queue->window() - out.size())) out.push_back(entry.name);
    ASSERT_EQ(out.size(), queue->window());
    for (std::size_t i = 0; i < out.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04zu.JPG", i);
        EXPECT_EQ(out[i], name) << "in the order given";
    }
    queue->cancel();
}

// A commit under way takes the photos the workers finished during it: they
// are ready to take without a turn of the main queue, in the order given.
TEST_F(PhotoLibraryImportQueueTest, ThePhotosFinishedDuringACommitAreTakenWithoutATurnOfTheMainQueue) {
    auto queue = smallPhotosOnTwoWorkers(12);
    EXPECT_TRUE(queue->takeReadyBeforeVideo(0).empty()) << "starts the window";
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::BackgroundWork::busyCount() != 0 && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
    ASSERT_EQ(platform::BackgroundWork::busyCount(), 0) << platform::BackgroundWork::describeBusy();
    std::vector<std::string> out;
    for (auto& entry : queue->takeReadyBeforeVideo(queue->window())) out.push_back(entry.name);
    ASSERT_EQ(out.size(), queue->window());
    for (std::size_t i = 0; i < out.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04zu.JPG", i);
        EXPECT_EQ(out[i], name) << "in the order given";
    }
    queue->cancel();
}

// A photo handed out with assets asked for behind it comes once those are
// ready too, or those up to a video or the end of the list: the taking that
// follows finds them, though a large photo behind it takes longer.
TEST_F(PhotoLibraryImportQueueTest, AHandedOutPhotoWaitsForTheAssetsAskedForBehindIt) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // after a small first photo; "big" ones are slow
        std::size_t readyBehind;
        std::vector<std::string> takenBehind;  // what the taking right after the first photo finds
    };
    const Case cases[] = {
        {"photos", {"IMG_0002_big.JPG", "IMG_0003.JPG", "IMG_0004.JPG", "IMG_0005.JPG"}, 2,
         {"IMG_0002_big.JPG", "IMG_0003.JPG"}},
        {"a video before them", {"IMG_0002_big.JPG", "MOV_0003.MOV", "IMG_0004.JPG"}, 3, {"IMG_0002_big.JPG"}},
        {"the end before them", {"IMG_0002_big.JPG"}, 5, {"IMG_0002_big.JPG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(platform::PhotoLibrary::folder());
        int age = 100;
        putLibraryFile("IMG_0001.JPG", twoColourJPEG(40, 30), age--);
        for (const auto& name : c.names)
            putLibraryFile(name, name.starts_with("MOV") ? platform::Bytes(4096, 0x5A)
                                 : name.find("big") != std::string::npos ? twoColourJPEG(1600, 1200)
                                                                         : twoColourJPEG(40, 30),
                           age--);
        auto queue = PhotoLibraryImportQueue::make(platform::PHAsset::fetchAssets(),
                                                   platform::PHImageManager::defaultManager(),
                                                   ImportMediaManager::kMaxPixels, 2);
        std::optional<std::string> first;
        std::vector<std::string> taken;
        queue->next(
            [&](PhotoLibraryImportQueue::Entry entry) {
                first = entry.name;
                for (auto& ready : queue->takeReadyBeforeVideo(c.readyBehind)) taken.push_back(ready.name);
            },
            c.readyBehind);
        ASSERT_TRUE(settleUntil([&] { return first.has_value(); }));
        EXPECT_EQ(*first, "IMG_0001.JPG");
        EXPECT_EQ(taken, c.takenBehind);
        queue->cancel();
        EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    }
}

TEST_F(PhotoLibraryImportQueueTest, APhotoFailingInTheMiddleIsReportedAloneAndMakesNoItem) {
    putLibraryFile("IMG_0001.JPG", twoColourJPEG(80, 60), 40);
    putLibraryFile("IMG_0002.JPG", twoColourJPEG(80, 60), 30);
    putLibraryFile("IMG_0003.JPG", platform::Bytes{0xFF, 0xD8, 0xFF, 0x00}, 20);
    putLibraryFile("IMG_0004.JPG", twoColourJPEG(80, 60), 15);
    putLibraryFile("IMG_0005.JPG", twoColourJPEG(80, 60), 10);
    bool completed = false;
    ImportMediaManager::importMediaAssets(categoryIC(), from, platform::PHAsset::fetchAssets(),
                                          [&] { completed = true; });
    const auto report = importReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message(), "4 of 5 items were imported. Not imported: IMG_0003.JPG");
    EXPECT_EQ(itemFileNames(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0004.JPG", "IMG_0005.JPG"}));
    expectEveryItemWhole();
    report->actionTapped(report->actions().front());
    EXPECT_TRUE(settleUntil([&] { return completed; }));
}

TEST_F(PhotoLibraryImportQueueTest, CancelInTheMiddleKeepsOnlyWholeItemsAndStops) {
    constexpr int kCount = 16;
    for (int i = 0; i < kCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        putLibraryFile(name, twoColourJPEG(320, 240), 100 - i);
    }
    bool completed = false;
    ImportMediaManager::importMediaAssets(categoryIC(), from, platform::PHAsset::fetchAssets(),
                                          [&] { completed = true; });
    auto progress = [] {
        auto alert = ImportMediaManager::sharedInstance()->alertController();
        auto label = alert ? MessageLabel::messageLabel(*alert) : nullptr;
        return label && label->text() ? *label->text() : std::string();
    };
    ASSERT_TRUE(settleUntil([&] { return progress() == "importing (2/16)"; }));
    auto alert = ImportMediaManager::sharedInstance()->alertController();
    ASSERT_TRUE(alert);
    alert->actionTapped(alert->actions().front());
    EXPECT_FALSE(ImportMediaManager::sharedInstance()->isImporting());
    EXPECT_FALSE(ImportMediaManager::sharedInstance()->queue()) << "the pool is let go";
    // The workers' last answers land and are dropped.
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    settle(1);
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    EXPECT_FALSE(completed);
    const auto names = itemFileNames();
    EXPECT_GE(names.size(), 2u);
    EXPECT_LT(names.size(), std::size_t(kCount)) << "the import stopped";
    expectEveryItemWhole();
}

TEST_F(PhotoLibraryImportQueueTest, TheWorkersFollowTheCPUsOfTheProcess) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(PhotoLibraryImportQueue::workersForThisProcess(), std::size_t(CPU_COUNT(&set)));
}

}  // namespace
}  // namespace kestrin::test
