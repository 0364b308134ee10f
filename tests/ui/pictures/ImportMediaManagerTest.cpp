// The photo-library import: one item per asset in order, its progress, Cancel,
// the "All" view's category choice, denied access and failures reported, and
// a video streamed into the store.
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "media/PhotoLibraryImportQueue.h"
#include "store/Vault.h"
#include "ui/pictures/ImportMediaManager.h"
#include "ui/pictures/UIAlertController+MessageLabel.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/pictures/PicturesFixture.h"
#include "ui/edit/CategoryPickerTableViewController.h"

namespace kestrin::test {
namespace {

using platform::PHAsset;

// Runs whole imports through the shared ImportMediaManager and checks what is on screen, what
// items the category gains and what bytes the store holds for them. An importing test fills the
// library folder, calls importMediaAssets with a category, a controller to present over and a
// completion, then pumps the main queue until the state it waits for is reached. The visible
// notification feeds visibleIDs, which importedNames turns back into file names so that order can
// be compared. An import with failures holds its completion until the report is closed, so those
// tests tap the report's button before they expect completed. The manager outlives a single test,
// so TearDown cancels what still runs.
class ImportMediaManagerTest : public PicturesTest {
protected:
    // The observer is added before an import can start, so visibleIDs holds the IDs in the order
    // the notifications were posted. The controller must already be in the navigation, because the
    // import presents its alert over it.
    void SetUp() override {
        PicturesTest::SetUp();
        visible = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            ItemInterationController::kItemMustBeVisibleNotification, nullptr,
            [this](const platform::NSNotification& n) { visibleIDs.push_back(n.userInfo["itemID"].stringOr()); });
        from = std::make_shared<platform::UIViewController>();
        showInNavigation(from);
    }
    // A test that stops at a failed assertion can leave an import running in the shared manager,
    // which would go on into the next test. It is cancelled while the observer and the base
    // fixture still exist, since the observer's block writes to this object.
    void TearDown() override {
        if (ImportMediaManager::sharedInstance()->isImporting()) ImportMediaManager::sharedInstance()->cancel();
        visible.reset();
        PicturesTest::TearDown();
    }
    // Three photos and a video, oldest first.
    static void putFourAssets() {
        // The last argument is an age: it falls from 40 to 10, so the oldest-first order is also
        // the order of the numbers in the names.
        putLibraryFile("IMG_0001.JPG", twoColourJPEG(80, 60), 40);
        putLibraryFile("IMG_0002.PNG", twoColourJPEG(80, 60), 30);
        // This is 3145735 bytes; the odd 7 makes a copy in power-of-two pieces end with a short
        // one.
        putLibraryFile("MOV_0003.MOV", platform::Bytes(3 * 1024 * 1024 + 7, 0x5A), 20);
        putLibraryFile("IMG_0004.JPG", twoColourJPEG(80, 60), 10);
    }
    // The progress message as it stands on screen.
    std::string progressText() const {
        auto alert = ImportMediaManager::sharedInstance()->alertController();
        if (!alert) return {};
        auto label = MessageLabel::messageLabel(*alert);
        // No alert, no label and no text all give an empty string, which runImport passes over.
        return label && label->text() ? *label->text() : std::string();
    }
    // Runs the import, noting each progress message seen, until it ends.
    std::vector<std::string> runImport(const std::shared_ptr<CategoryInteractionController>& category, bool* completed) {
        // The completion writes through the pointer, so the caller's flag must live until the
        // import has finished with it. The messages are returned even if the import never
        // completes; the caller has to check the flag.
        std::vector<std::string> messages;
        ImportMediaManager::importMediaAssets(category, from, PHAsset::fetchAssets(), [completed] { *completed = true; });
        auto note = [&] {
            const auto text = progressText();
            // Only a repeat of the last message is dropped. A count that went back to an earlier
            // value would be listed again and break the comparison.
            if (!text.empty() && (messages.empty() || messages.back() != text)) messages.push_back(text);
        };
        // Checked after every item of the main queue, the clock moving on
        // only when nothing else is due: every message is seen.
        settleUntil(
            [&] {
                // Noted before the end is tested, so the pass that ends the wait still reads the
                // alert.
                note();
                // The flag alone would not do: with a failed asset the completion waits for the
                // report to be closed, which happens only after this function has returned.
                return *completed || !ImportMediaManager::sharedInstance()->isImporting();
            },
            kPumpTimeoutSeconds, 0.02);
        // Lets what the end of the import has queued run before the caller looks at the screen and
        // the store.
        settle(1);
        return messages;
    }
    // The file names of the items that became visible, in order.
    std::vector<std::string> importedNames() {
        // The category is used only to look items up by ID; the order comes from visibleIDs. An
        // entry is the file name, a bar and the title, so an untitled photo reads "IMG_0001.JPG|".
        // An ID without an item becomes "missing" and the ID, which makes the comparison fail with
        // a readable value instead of shortening the list.
        std::map<std::string, std::shared_ptr<ITEM>> byID;
        for (const auto& item : categoryIC()->itemInCategory()) byID[item->ITEM_ID().value_or("")] = item;
        std::vector<std::string> names;
        for (const auto& id : visibleIDs) {
            auto ic = byID.count(id) ? ItemInterationController::ItemInterationControllerWithItem(byID[id]) : nullptr;
            names.push_back(ic ? ic->fileName().value_or("?") + "|" + ic->title().value_or("") : "missing " + id);
        }
        return names;
    }

    std::shared_ptr<platform::UIViewController> from;
    std::shared_ptr<platform::NotificationObserver> visible;
    // One entry per notification, repeats kept, so its size also shows an item announced twice.
    std::vector<std::string> visibleIDs;
};

TEST_F(ImportMediaManagerTest, TheProgressMessageDropsTheDotsAndCounts) {
    struct Case {
        const char* localized;
        std::size_t done, total;
        const char* message;
    };
    // The second row holds the single ellipsis character in UTF-8, the others three full stops.
    // Dots go wherever they stand, so "import...ing..." becomes "importing". The space before the
    // count is the text's own: "importing ..." keeps one, while "..." and "import...ing..." have
    // none to keep.
    const Case cases[] = {
        {"importing ...", 0, 4, "importing (0/4)"},
        {"importing \xE2\x80\xA6", 3, 10, "importing (3/10)"},
        {"...", 1, 1, "(1/1)"},
        {"import...ing...", 2, 3, "importing(2/3)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportMediaManager::progressMessageFor(c.localized, c.done, c.total), c.message) << c.localized;
}

TEST_F(ImportMediaManagerTest, ThreePhotosAndAVideoBecomeFourItemsInOrder) {
    putFourAssets();
    bool completed = false;
    const auto messages = runImport(categoryIC(), &completed);
    EXPECT_TRUE(completed);
    // Four assets give five messages because the count starts at 0. Photos that are ready together
    // must still be counted one by one, or a number would be skipped here.
    EXPECT_EQ(messages, (std::vector<std::string>{"importing (0/4)", "importing (1/4)", "importing (2/4)",
                                                  "importing (3/4)", "importing (4/4)"}));
    EXPECT_EQ(importedNames(), (std::vector<std::string>{"IMG_0001.JPG|", "IMG_0002.PNG|", "MOV_0003.MOV|", "IMG_0004.JPG|"}))
        << "in the order given, titles empty";
    EXPECT_FALSE(ImportMediaManager::sharedInstance()->alertController()) << "the alert is gone before the completion";
    EXPECT_FALSE(presented());
    // With an error code the filesystem calls report a failure instead of throwing. If the
    // temporary folder does not exist, the iterator starts at its end and the loop below has
    // nothing to check.
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::exists(platform::PhotoLibrary::folder() / "MOV_0003.MOV", ec))
        << "the library keeps its video";
    for (const auto& entry : std::filesystem::directory_iterator(EncFileManagement::dirTemp(), ec))
        EXPECT_FALSE(entry.path().filename().string().starts_with("ImportMedia-")) << "no work copy left";
}

TEST_F(ImportMediaManagerTest, APhotoIsStoredDecodedAndEncodedAgainUprightWithoutItsMetadata) {
    struct Case {
        const char* name;
        platform::Bytes library;
        platform::Bytes signature;  // of what is stored
        platform::CGSize size;      // of the stored picture, upright
    };
    const platform::Bytes jpegStart{0xFF, 0xD8, 0xFF}, pngStart{0x89, 'P', 'N', 'G'};
    // The library bytes are JPEG in all four rows, so the PNG signature in the second can only
    // come from encoding again by the name's extension. Orientation 6 means a quarter turn, which
    // makes 80 by 60 into 60 by 80; orientation 1 is already upright and keeps its size.
    const Case cases[] = {
        {"IMG_0001.JPG", twoColourJPEG(80, 60), jpegStart, {80, 60}},
        {"IMG_0002.PNG", twoColourJPEG(80, 60), pngStart, {80, 60}},
        {"IMG_0003.JPG", withExifOrientation(twoColourJPEG(80, 60), 6), jpegStart, {60, 80}},
        {"IMG_0004.jpeg", withExifOrientation(twoColourJPEG(80, 60), 1), jpegStart, {80, 60}},
    };
    int age = 30;
    for (const auto& c : cases) putLibraryFile(c.name, c.library, age--);
    bool completed = false;
    runImport(categoryIC(), &completed);
    ASSERT_TRUE(completed);
    // Keyed by file name, so the checks below do not depend on the order in which the category
    // lists its items.
    std::map<std::string, std::shared_ptr<ItemInterationController>> byName;
    for (const auto& item : categoryIC()->itemInCategory()) {
        auto ic = ItemInterationController::ItemInterationControllerWithItem(item);
        if (ic && ic->fileName()) byName[*ic->fileName()] = ic;
    }
    const std::string exif = "Exif";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(byName.count(c.name));
        auto ic = byName[c.name];
        const auto url = ic->urlForFileType(FileTypeFileDocument);
        ASSERT_TRUE(url);
        // The document lies encrypted in the store, so it is read back with the item's device ID
        // and the vault's keys before its bytes can be compared.
        const auto stored =
            file_structure::unecryptedDataWithDeviceID(*url, ic->deviceID(), *Vault::app()->dataKeys());
        ASSERT_TRUE(stored);
        EXPECT_NE(*stored, c.library) << "the decoded picture is stored, not the library's bytes";
        EXPECT_TRUE(std::equal(c.signature.begin(), c.signature.end(), stored->begin()));
        // The metadata block of a JPEG opens with these four letters, and std::search returns the
        // end of the range when they occur nowhere.
        EXPECT_EQ(std::search(stored->begin(), stored->end(), exif.begin(), exif.end()), stored->end())
            << "the photo's metadata stays behind";
        auto picture = platform::UIImage::imageWithData(*stored);
        ASSERT_TRUE(picture);
        // The orientation tag is gone from the stored bytes, so a size of 60 by 80 shows that the
        // pixels themselves were turned.
        EXPECT_EQ(picture->size(), c.size);
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(platform::PhotoLibrary::folder() / c.name), c.library)
            << "the library keeps its photo as it was";
    }
}

TEST_F(ImportMediaManagerTest, EachImportedItemOpensToTheBytesOfItsAsset) {
    // Enough photos that the ready ones go in more than one commit, the
    // later ones larger than the first.
    const std::size_t many = 2 * PhotoLibraryImportQueue::workersForThisProcess() + 3;
    struct Asset {
        std::string name;
        platform::Bytes bytes;
    };
    auto photos = [](const std::string& prefix, std::size_t count) {
        std::vector<Asset> out;
        // Photos 1, 4, 7 and so on are named PNG, the rest JPG. The widths run 40, 48, 56, 64, 72
        // and start over, so neighbours differ in size and a picture stored under the wrong name
        // would show.
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({prefix + std::to_string(i) + (i % 3 == 1 ? ".PNG" : ".JPG"),
                           twoColourJPEG(40 + int(i % 5) * 8, 30)});
        return out;
    };
    // Begins as a JPEG does but holds no picture, so it passes for a photo until it is decoded.
    const platform::Bytes broken{0xFF, 0xD8, 0xFF, 0x00};
    const platform::Bytes video(256 * 1024 + 3, 0x5A);
    struct Case {
        const char* label;
        std::vector<Asset> assets;
    };
    auto mixed = photos("MIX_", 4);
    mixed.insert(mixed.begin() + 1, {"MIX_BAD.JPG", broken});
    // The position counts the broken photo already inserted. The order becomes MIX_0, MIX_BAD,
    // MIX_1, MIX_MOV, MIX_2, MIX_3, which puts photos on both sides of the failure and of the
    // video.
    mixed.insert(mixed.begin() + 3, {"MIX_MOV.MOV", video});
    const Case cases[] = {
        {"photos", photos("PH_", many)},
        {"a photo that does not decode", {{"BAD_1.JPG", broken}}},
        {"a video", {{"VID_1.MOV", video}}},
        {"mixed", mixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the library is emptied between cases. Items of earlier cases stay in the category,
        // so the names of each case need a prefix of their own.
        std::filesystem::remove_all(platform::PhotoLibrary::folder());
        // Six assets get the ages 16 down to 11, so they are fetched in the order of the list and
        // no age reaches zero.
        int age = int(c.assets.size()) + 10;
        for (const auto& asset : c.assets) putLibraryFile(asset.name, asset.bytes, age--);
        bool completed = false;
        runImport(categoryIC(), &completed);
        std::map<std::string, std::shared_ptr<ItemInterationController>> byName;
        for (const auto& item : categoryIC()->itemInCategory()) {
            auto ic = ItemInterationController::ItemInterationControllerWithItem(item);
            if (ic && ic->fileName()) byName[*ic->fileName()] = ic;
        }
        std::vector<std::string> failed;
        for (const auto& asset : c.assets) {
            SCOPED_TRACE(asset.name);
            const bool isVideo = asset.name.ends_with(".MOV");
            // The expected result comes from preparing the same bytes directly, outside the queue.
            // A video is not prepared as a photo, so it gets an empty entry that is not looked at.
            const auto prepared =
                isVideo ? PhotoLibraryImportQueue::Entry{}
                        : PhotoLibraryImportQueue::preparedPhoto(asset.bytes, asset.name, ImportMediaManager::kMaxPixels);
            if (!isVideo && prepared.kind != PhotoLibraryImportQueue::Entry::Kind::Photo) {
                // Collected in the order of the assets, which is the order failedNames() has to
                // have as well.
                failed.push_back(asset.name);
                EXPECT_FALSE(byName.count(asset.name)) << "no item for a photo that does not decode";
                continue;
            }
            ASSERT_TRUE(byName.count(asset.name));
            const auto& ic = byName[asset.name];
            const auto url = ic->urlForFileType(FileTypeFileDocument);
            ASSERT_TRUE(url);
            const auto stored =
                file_structure::unecryptedDataWithDeviceID(*url, ic->deviceID(), *Vault::app()->dataKeys());
            ASSERT_TRUE(stored);
            if (isVideo) {
                EXPECT_EQ(*stored, asset.bytes) << "the video as the library has it";
                continue;
            }
            // What the item's own commit writes for the picture the photo decodes to.
            const int compression = asset.name.ends_with(".PNG") ? 0 : 1;
            EXPECT_EQ(stored, file_structure::fileRepresentationOfImage(prepared.image, compression));
            auto picture = platform::UIImage::imageWithData(*stored);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->size(), prepared.image->size());
        }
        // The video case expects an empty list right after a case in which BAD_1.JPG failed, so an
        // import must not carry over the names of the one before.
        EXPECT_EQ(ImportMediaManager::sharedInstance()->failedNames(), failed);
        if (failed.empty()) {
            EXPECT_TRUE(completed);
        } else {
            auto report = importReport();
            ASSERT_TRUE(report);
            report->actionTapped(report->actions().front());
            // The completion writes to a variable of this pass of the loop, so it has to arrive
            // before the pass ends.
            EXPECT_TRUE(settleUntil([&] { return completed; }));
        }
    }
}

// The photos ready together are committed in chunks while the workers go on:
// a photo whose document cannot be placed fails alone, the photos before and
// after it are items, and nothing of it is in the store.
TEST_F(ImportMediaManagerTest, APhotoThatCannotBeStoredFailsAloneAmongThoseCommittedWithIt) {
    const std::size_t many = 2 * PhotoLibraryImportQueue::workersForThisProcess() + 3;
    struct Case {
        const char* what;
        std::size_t failing;  // the photo whose document's rename fails
    };
    // With 11 photos the failing ones are 0, 5 and 10.
    const Case cases[] = {{"the first photo", 0}, {"a photo in the middle", many / 2}, {"the last photo", many - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(platform::PhotoLibrary::folder());
        // For the failing photo 5 the prefix is "F5_". Items of the cases before stay in the
        // category, and this tells them apart when the stored names are gathered.
        const std::string prefix = "F" + std::to_string(c.failing) + "_";
        std::vector<std::string> names;
        for (std::size_t i = 0; i < many; ++i) {
            names.push_back(prefix + std::to_string(100 + i) + ".JPG");
            // The ages fall from many + 10 to 11, so the photos are fetched in the order of names
            // and an index means the same photo in both.
            putLibraryFile(names.back(), twoColourJPEG(40 + int(i % 4) * 8, 30), int(many - i) + 10);
        }
        // The documents are placed in the photos' order.
        std::size_t documents = 0;
        // The hook answers with an error number to make a rename fail, or 0 to let it through.
        // Only targets named "file" are counted; other renames pass without moving the count. With
        // failing at 5, five documents are placed, the sixth gets EIO, and the count has moved on,
        // so the seventh goes through again.
        platform::NSFileManager::setFaultBeforeRename([&documents, &c](const std::filesystem::path& target) {
            if (target.filename() != "file") return 0;
            return documents++ == c.failing ? EIO : 0;
        });
        bool completed = false;
        runImport(categoryIC(), &completed);
        // The hook is set through a static function and refers to variables of this pass, so it is
        // taken out before they go and before anything else renames a file.
        platform::NSFileManager::setFaultBeforeRename(nullptr);

        EXPECT_EQ(ImportMediaManager::sharedInstance()->failedNames(), std::vector<std::string>{names[c.failing]});
        std::set<std::string> stored;
        for (const auto& item : categoryIC()->itemInCategory()) {
            auto ic = ItemInterationController::ItemInterationControllerWithItem(item);
            if (ic && ic->fileName() && ic->fileName()->starts_with(prefix)) {
                stored.insert(*ic->fileName());
                const auto url = ic->urlForFileType(FileTypeFileDocument);
                // An item in the category is not enough: its document must also be in place and
                // decrypt.
                EXPECT_TRUE(url && file_structure::unecryptedDataWithDeviceID(*url, ic->deviceID(),
                                                                              *Vault::app()->dataKeys()))
                    << *ic->fileName();
            }
        }
        std::set<std::string> expected(names.begin(), names.end());
        // Comparing whole sets catches both a neighbour lost with the failed photo and an item
        // left behind for it.
        expected.erase(names[c.failing]);
        EXPECT_EQ(stored, expected) << "the others committed, nothing of the failed photo";
        auto report = importReport();
        ASSERT_TRUE(report);
        // With 11 photos and number 5 failing, this reads "10 of 11 items were imported. Not
        // imported: F5_105.JPG".
        EXPECT_EQ(report->message(), std::to_string(many - 1) + " of " + std::to_string(many) +
                                         " items were imported. Not imported: " + names[c.failing]);
        report->actionTapped(report->actions().front());
        EXPECT_TRUE(settleUntil([&] { return completed; }));
    }
}

TEST_F(ImportMediaManagerTest, CancelStopsAtOnceWithoutTheCompletion) {
    putFourAssets();
    bool completed = false;
    ImportMediaManager::importMediaAssets(categoryIC(), from, PHAsset::fetchAssets(), [&] { completed = true; });
    // Stopping at the first count leaves three assets to come, so an import that carried on would
    // show in visibleIDs.
    ASSERT_TRUE(settleUntil([&] { return progressText() == "importing (1/4)"; }, kPumpTimeoutSeconds, 0.05));
    auto alert = ImportMediaManager::sharedInstance()->alertController();
    ASSERT_TRUE(alert);
    alert->actionTapped(alert->actions().front());
    // Work already begun may still answer after the tap. It is waited for, with some time on top,
    // so that a late completion or item would have happened before the checks.
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    settle(2);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(ImportMediaManager::sharedInstance()->isImporting());
    EXPECT_FALSE(presented());
    // One item was counted when the message appeared, and a second may already have been on its
    // way to the store.
    EXPECT_LE(visibleIDs.size(), 2u) << "no further item after the one under way";
}

TEST_F(ImportMediaManagerTest, TheAllViewAsksForACategoryFirst) {
    putFourAssets();
    // A smart view gathers items from elsewhere and is no category to store into, which is why the
    // manager has to ask.
    auto all = CategoryInteractionController::CategoryInteractionControllerSmartView(CategoryInteractionController::kAllCards);
    bool completed = false;
    ImportMediaManager::importMediaAssets(all, from, PHAsset::fetchAssets(), [&] { completed = true; });
    settle(1);
    auto pickerNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(presented());
    ASSERT_TRUE(pickerNavigation);
    auto picker = std::dynamic_pointer_cast<CategoryPickerTableViewController>(pickerNavigation->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Select a category");
    EXPECT_TRUE(visibleIDs.empty()) << "nothing before the choice";

    // Calls the picker's answer directly instead of tapping a row. The manager must have kept the
    // assets, the presenting controller and the completion from the first call, since none of them
    // is passed again.
    ImportMediaManager::sharedInstance()->categoryPickerControllerDidSelectCategory(*picker, categoryIC());
    // The result is not checked here: a wait that runs out leaves fewer than four IDs, and the
    // count below fails.
    settleUntil([&] {
        settle(0.1);
        return completed;
    });
    EXPECT_EQ(visibleIDs.size(), 4u);
}

TEST_F(ImportMediaManagerTest, DeniedAccessAndFailedAssetsAreReported) {
    putLibraryFile("IMG_0001.JPG", twoColourJPEG(80, 60), 30);
    putLibraryFile("IMG_0002.JPG", platform::Bytes{0xFF, 0xD8, 0xFF, 0x00}, 20);  // does not decode
    ASSERT_TRUE(platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Denied));
    bool completed = false;
    ImportMediaManager::importMediaAssets(categoryIC(), from, PHAsset::fetchAssets(), [&] { completed = true; });
    settle(1);
    auto denied = std::dynamic_pointer_cast<platform::UIAlertController>(presented());
    ASSERT_TRUE(denied);
    // Only the words "photo library" are looked for, so the rest of the sentence can change
    // without breaking this test.
    EXPECT_NE(denied->message().value_or("").find("photo library"), std::string::npos);
    EXPECT_FALSE(completed);
    // The alert is closed without choosing one of its actions. It has to be gone before the second
    // import, which presents from the same controller.
    navigation->dismissViewControllerAnimated(false);
    settle(1);

    ASSERT_TRUE(platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Authorized));
    // The same library is imported again after access is granted, so the refused attempt must
    // leave nothing in the manager that blocks a new one.
    ImportMediaManager::importMediaAssets(categoryIC(), from, PHAsset::fetchAssets(), [&] { completed = true; });
    const auto report = importReport();
    ASSERT_TRUE(report);
    // The first number counts the items made and the second the assets given, so the broken photo
    // counts only in the total.
    EXPECT_EQ(report->message(), "1 of 2 items were imported. Not imported: IMG_0002.JPG");
    EXPECT_FALSE(completed) << "the completion waits for the report to close";
    report->actionTapped(report->actions().front());
    settle(1);
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace kestrin::test
