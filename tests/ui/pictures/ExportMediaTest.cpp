// The export of items' pictures and videos to the photo library: the
// library's creation requests, the bounded copy of an asset, the item's
// pictures and videos, and the export runner with its progress, report and
// single completion.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/DocumentType.h"
#include "items/FileItemIC.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "media/ALAsset+Utils.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "tests/ui/pictures/PicturesFixture.h"
#include "ui/pictures/ExportMediaController.h"
#include "ui/pictures/ItemInterationController+ALAssetClass.h"
#include "ui/pictures/ExportMediaManager.h"
#include "ui/pictures/UIAlertController+MessageLabel.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::PhotoLibrary;
using platform::PHAssetMediaType;

// Equal to 1,048,576 bytes, the size of one read of an asset copy; file sizes below are chosen
// around it.
constexpr std::size_t kMiB = 1u << 20;

// Gives each test a source folder of its own and a screen to export from. The item helpers answer
// null when creating or committing fails, so a failed setup shows as a missing item.
class ExportMediaTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        // Tests count the recorded requests, so none may be left from the test before.
        PhotoLibrary::resetCreationRequests();
        // The process number and the test name keep runs that happen at the same time out of each
        // other's folder.
        incoming = fs::temp_directory_path() / ("kestrin-export-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(incoming);
        from = std::make_shared<platform::UIViewController>();
        showInNavigation(from);
    }
    void TearDown() override {
        // The manager is shared by the whole process. An export still running, say after a failed
        // assertion, is cancelled and given time to end before the files are removed.
        auto manager = ExportMediaManager::sharedInstance();
        if (manager->isExporting()) manager->cancel();
        settle(0.5);
        // The permission outlives a test too, and some tests leave it at denied.
        platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Authorized);
        // With an error code the removal does not throw, so the base class is still torn down.
        std::error_code ec;
        fs::remove_all(incoming, ec);
        PicturesTest::TearDown();
    }

    fs::path incomingFile(const std::string& name, const platform::Bytes& content) {
        const auto path = incoming / name;
        // The stream is a temporary that closes at the end of the statement, so the content is in
        // the file before its path is handed on. A file of the same name is replaced.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                    static_cast<std::streamsize>(content.size()));
        return path;
    }
    // A committed document item of the test category.
    std::shared_ptr<ItemInterationController> documentItem(const std::string& name, const platform::Bytes& content) {
        auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile(name, content), name, categoryIC());
        if (!item || !item->commitChangesWithChangeNotification(false)) return nullptr;
        return item;
    }
    std::shared_ptr<ItemInterationController> picture() { return documentItem("photo.jpg", twoColourJPEG(80, 60)); }
    std::shared_ptr<ItemInterationController> video() {
        // Filler bytes, five more than a mebibyte; the tests that use it never play it.
        return documentItem("clip.mov", platform::Bytes(kMiB + 5, 0x5A));
    }
    std::shared_ptr<ItemInterationController> card() {
        auto item = newItem();
        if (!item || !item->setTitle("Mail") || !item->commitChangesWithChangeNotification(false)) return nullptr;
        return item;
    }
    std::shared_ptr<ItemInterationController> scannedCard() {
        const auto front = twoColourJPEG(80, 50);
        // The front is read from a file when the item is made, the second side is set as an image
        // afterwards, and a single commit takes in both.
        auto item = FileItemIC::createNewFileItemICintoCatIC(categoryIC(), "scanDoubleFace.jpg",
                                                            incomingFile("front.jpg", front));
        auto side = platform::UIImage::imageWithData(twoColourJPEG(80, 50));
        if (!item || !item->setImageNamedForFileTypeDocSecondImage("scanDoubleFace.jpg", side, side) ||
            !item->commitChangesWithChangeNotification(false))
            return nullptr;
        return item;
    }
    // The files of the library's folder, hidden work files included, by name.
    static std::vector<std::string> libraryFiles() {
        std::vector<std::string> names;
        // Errors end the loop instead of throwing, so a library folder that was never made reads
        // as empty. The names are sorted because a directory is listed in no fixed order.
        std::error_code ec;
        for (fs::directory_iterator it(PhotoLibrary::folder(), ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Exports one item's media; `calls` counts the completions, the last error is answered.
    static std::optional<platform::Error> exportItem(ItemInterationController& item, int* calls) {
        // The completion writes into this local, so the helper works only with a completion that
        // runs before exportToLibraryCompletionBlock returns. An empty result means success. The
        // counter is added to, not reset, so callers start it at 0.
        std::optional<platform::Error> result;
        ALAssetClass::exportToLibraryCompletionBlock(item, [&](const std::optional<platform::Error>& error) {
            ++*calls;
            result = error;
        });
        return result;
    }
    std::string progressText() const {
        // Empty when there is no alert, no label in it or no text, so callers can poll it while
        // the alert comes and goes.
        auto alert = ExportMediaManager::sharedInstance()->alertController();
        auto label = alert ? MessageLabel::messageLabel(*alert) : nullptr;
        return label && label->text() ? *label->text() : std::string();
    }
    // Runs until the completion, noting each progress message and tapping
    // the first action of any other alert (the report).
    std::vector<std::string> runUntilCompleted(const int& completions, std::string* reportMessage = nullptr) {
        // The caller's completion handler raises the counter while this loop runs, which is why it
        // comes in by reference. If the wait runs out, the counter is still 0 and the caller's
        // check on it fails.
        std::vector<std::string> messages;
        auto manager = ExportMediaManager::sharedInstance();
        auto note = [&] {
            const auto text = progressText();
            // Only a change of text is kept, so polling the same message many times gives one
            // entry.
            if (!text.empty() && (messages.empty() || messages.back() != text)) messages.push_back(text);
        };
        settleUntil([&] {
            note();
            settle(0.02);
            note();
            auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(presented());
            // When the top screen is no alert, the one presented by the manager's private
            // controller is tried.
            if (!alert && manager->privateController())
                alert = std::dynamic_pointer_cast<platform::UIAlertController>(
                    manager->privateController()->presentedViewController());
            // The progress alert must be left alone: its first action is Cancel, and a tap would
            // end the export.
            if (alert && alert != manager->alertController() && !alert->actions().empty()) {
                if (reportMessage) *reportMessage = alert->message().value_or("");
                alert->actionTapped(alert->actions().front());
            }
            return completions > 0;
        });
        // Leaves time for the screens to go away, and for a second completion to show up in the
        // counter if there were one.
        settle(0.5);
        return messages;
    }

    fs::path incoming;
    std::shared_ptr<platform::UIViewController> from;
};

// ---- The library's creation requests and the bounded copy ----

TEST_F(ExportMediaTest, AnAssetIsCopiedInReadsOfOneMebibyteEndingWithAnEmptyRead) {
    struct Case {
        std::size_t size;
        std::size_t reads;
    };
    // Each full or partial block takes one read and the empty read at the end one more. So 0 bytes
    // take 1 read, exactly one mebibyte takes 2, and one byte more takes 3: full, one byte, empty.
    const Case cases[] = {{0, 1}, {1, 2}, {kMiB - 1, 2}, {kMiB, 2}, {kMiB + 1, 3}, {3 * kMiB, 4}};
    for (const auto& c : cases) {
        platform::Bytes content(c.size);
        // The values go 3, 10, 17 and so on, wrapped at 256, so a copy that drops or shifts a byte
        // differs from the source.
        for (std::size_t i = 0; i < c.size; ++i) content[i] = static_cast<uint8_t>(i * 7 + 3);
        const auto source = putLibraryFile("MOV_0001.MOV", content);
        const auto asset = platform::PHAsset::fetchAssets().front();
        const auto target = incoming / "copy.mov";
        incomingFile("copy.mov", platform::Bytes{'o', 'l', 'd'});  // replaced once the copy is whole
        std::size_t reads = 0;
        platform::Error error;
        ASSERT_TRUE(Utils::exportDataToURL(*asset, target, &error, &reads)) << c.size << " " << error.localizedDescription();
        EXPECT_EQ(reads, c.reads) << c.size;
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(target), content) << c.size;
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        // Removed so that the next pass finds its own file at the front of the fetched assets.
        fs::remove(source);
    }
    EXPECT_FALSE(fs::exists(incoming / ".copy.mov.copying")) << "no work file left";
}

TEST_F(ExportMediaTest, AFailedAssetCopyLeavesNothingAndSaysWhy) {
    putLibraryFile("MOV_0001.MOV", platform::Bytes(10, 1));
    const auto asset = platform::PHAsset::fetchAssets().front();
    // The asset was fetched while its file existed, so the copy itself is what fails, with the
    // system's error.
    fs::remove(asset->file());
    platform::Error error;
    EXPECT_FALSE(Utils::exportDataToURL(*asset, incoming / "copy.mov", &error));
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
    EXPECT_FALSE(fs::exists(incoming / "copy.mov"));

    putLibraryFile("MOV_0002.MOV", platform::Bytes(10, 1));
    const auto present = platform::PHAsset::fetchAssets().front();
    // The source is present this time and the target is the obstacle: its folder is missing here,
    // and in the next call the target is itself a folder.
    EXPECT_FALSE(Utils::exportDataToURL(*present, incoming / "missing-folder" / "copy.mov", &error));
    EXPECT_FALSE(Utils::exportDataToURL(*present, incoming, &error)) << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(incoming));
}

TEST_F(ExportMediaTest, CreationRequestsAddWholeFilesOrNothingAndAreRecorded) {
    const auto jpeg = incomingFile("a.jpg", twoColourJPEG(20, 10));
    const auto movie = incomingFile("b.mov", platform::Bytes(kMiB + 3, 9));
    ASSERT_TRUE(PhotoLibrary::createAssetFromFile(jpeg, PHAssetMediaType::Image));
    ASSERT_TRUE(PhotoLibrary::createAssetFromFile(movie, PHAssetMediaType::Video));
    // Pictures and videos share one running number, and the extension follows the type.
    EXPECT_EQ(libraryFiles(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.MOV"}));
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(PhotoLibrary::folder() / "IMG_0002.MOV"),
              platform::NSFileManager::contentsAtPath(movie));

    struct Case {
        const char* name;
        std::function<fs::path()> source;
        PHAssetMediaType type;
        std::string domain;
        // For the first two rows this is the library's own code, for the last two the system's
        // error number.
        long code;
    };
    const Case cases[] = {
        {"text as a picture", [&] { return incomingFile("note.jpg", platform::Bytes{'h', 'i'}); },
         PHAssetMediaType::Image, PhotoLibrary::kErrorDomain, PhotoLibrary::kErrorUnsupportedFile},
        {"a picture as a video", [&] { return jpeg; }, PHAssetMediaType::Video, PhotoLibrary::kErrorDomain,
         PhotoLibrary::kErrorUnsupportedFile},
        {"a missing file", [&] { return incoming / "gone.mov"; }, PHAssetMediaType::Video,
         platform::NSPOSIXErrorDomain, ENOENT},
        // The work file is made, the first read fails: the partial copy goes.
        {"an unreadable file", [&] { return fs::create_directories(incoming / "dir.mov"), incoming / "dir.mov"; },
         PHAssetMediaType::Video, platform::NSPOSIXErrorDomain, EISDIR},
    };
    for (const auto& c : cases) {
        platform::Error error;
        EXPECT_FALSE(PhotoLibrary::createAssetFromFile(c.source(), c.type, &error)) << c.name;
        EXPECT_EQ(error.domain, c.domain) << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
    }
    ASSERT_TRUE(platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Denied));
    platform::Error denied;
    EXPECT_FALSE(PhotoLibrary::createAssetFromFile(jpeg, PHAssetMediaType::Image, &denied));
    EXPECT_EQ(denied.code, PhotoLibrary::kErrorAccessDenied);

    EXPECT_EQ(libraryFiles(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.MOV"})) << "nothing partial is left";
    const auto requests = PhotoLibrary::creationRequests();
    // Two successes, four failures from the table and the denied one: refused requests are
    // recorded as well.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[1].asset, PhotoLibrary::folder() / "IMG_0002.MOV");
    EXPECT_EQ(requests[6].errorCode, PhotoLibrary::kErrorAccessDenied);
    // A failed request keeps its place in the list, with an error code and no asset.
    EXPECT_FALSE(requests[6].asset);
}

// ---- An item's media ----

TEST_F(ExportMediaTest, ATwoSidedScanWritesTwoPicturesAndCompletesOnce) {
    auto scan = scannedCard();
    ASSERT_TRUE(scan);
    ASSERT_EQ(scan->docType(), DocumentType::kScanDoubleImage);
    // Exporting the item by itself takes a two-sided scan, whereas ExportMediaManager passes over
    // such an item.
    EXPECT_TRUE(ALAssetClass::canBeExportedToLibrairy(*scan));
    int calls = 0;
    const auto result = exportItem(*scan, &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result) << (result ? result->localizedDescription() : "");
    EXPECT_EQ(libraryFiles(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_EQ(PhotoLibrary::creationRequests().size(), 2u);
}

TEST_F(ExportMediaTest, PicturesAndVideosGoToTheLibraryOtherItemsAnswerAnError) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ItemInterationController>()> make;
        bool exportable;
        std::size_t assets;
    };
    const Case cases[] = {
        {"picture", [&] { return picture(); }, true, 1},
        {"video", [&] { return video(); }, true, 1},
        {"card", [&] { return card(); }, false, 0},
        {"pdf", [&] { return documentItem("plan.pdf", platform::Bytes{'%', 'P', 'D', 'F', '-'}); }, false, 0},
    };
    for (const auto& c : cases) {
        // The count below is for one case, but the recorder runs on across all of them.
        PhotoLibrary::resetCreationRequests();
        auto item = c.make();
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(ALAssetClass::canBeExportedToLibrairy(*item), c.exportable) << c.name;
        int calls = 0;
        const auto result = exportItem(*item, &calls);
        EXPECT_EQ(calls, 1) << c.name;
        // An item that cannot be exported is turned away before any request reaches the library.
        EXPECT_EQ(PhotoLibrary::creationRequests().size(), c.assets) << c.name;
        EXPECT_EQ(!result, c.exportable) << c.name;
        if (!c.exportable && result) {
            EXPECT_EQ(result->code, ALAssetClass::kErrorNotExportable) << c.name;
        }
    }
}

TEST_F(ExportMediaTest, TheFirstErrorOfAnItemReachesItsCompletion) {
    auto scan = scannedCard();
    ASSERT_TRUE(scan);
    // The library refuses every picture now, so the two sides could each bring an error; the
    // completion still comes once.
    ASSERT_TRUE(platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Denied));
    int calls = 0;
    const auto result = exportItem(*scan, &calls);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, PhotoLibrary::kErrorAccessDenied);
    EXPECT_TRUE(libraryFiles().empty());
}

// ---- The export runner ----

TEST_F(ExportMediaTest, TheProgressMessageDropsTheDotsAndCounts) {
    EXPECT_EQ(ExportMediaManager::progressMessageFor("exporting...", 3, 10), "exporting (3/10)");
    // The single ellipsis character is dropped like three dots, and a total of 0 is written out as
    // it is.
    EXPECT_EQ(ExportMediaManager::progressMessageFor("exporting\xE2\x80\xA6", 0, 0), "exporting (0/0)");
}

TEST_F(ExportMediaTest, OnlyPictureAndVideoItemsAreExportedAndTheOthersAreCountedAndReported) {
    // Kinds that are exported alternate with kinds that are passed over, so a skipped item in the
    // middle must not stop the run.
    auto items = ExportMediaManager::Items{picture(), card(), video(), scannedCard()};
    for (const auto& item : items) ASSERT_TRUE(item);
    int completions = 0;
    ExportMediaReport report;
    ExportMediaManager::exportItemICs(items, from, [&](const ExportMediaReport& r) {
        ++completions;
        report = r;
    });
    auto alert = ExportMediaManager::sharedInstance()->alertController();
    ASSERT_TRUE(alert);
    // The alert came up at (0/4); with immediate animations the first item
    // (a picture) is exported as soon as its bar has faded in, and the
    // alert's message already counts it.
    EXPECT_EQ(alert->message(), "exporting (1/4)");
    std::string reportMessage;
    const auto messages = runUntilCompleted(completions, &reportMessage);
    EXPECT_EQ(completions, 1);
    // Skipped items move the count on too: the card is the second of the four and the scan the
    // last.
    EXPECT_EQ(messages, (std::vector<std::string>{"exporting (1/4)", "exporting (2/4)", "exporting (3/4)",
                                                  "exporting (4/4)"}));
    EXPECT_EQ(report.exported, 2u);
    EXPECT_EQ(report.skipped, 2u) << "a card and a two-sided scan are passed over";
    EXPECT_EQ(report.failed, 0u);
    EXPECT_FALSE(report.firstError);
    EXPECT_EQ(reportMessage, "2 of 4 items were exported to the photo library. 2 were neither pictures nor videos.");
    // Numbers follow the creation requests, so the skipped card leaves no gap between picture and
    // video.
    EXPECT_EQ(libraryFiles(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.MOV"}));
    EXPECT_FALSE(ExportMediaManager::sharedInstance()->isExporting());
    EXPECT_FALSE(presented());
}

TEST_F(ExportMediaTest, FailuresAreCountedAndReportedAndTheCompletionRunsOnce) {
    struct Case {
        const char* name;
        // Runs after the items are made and before the export, so that only the export meets the
        // obstacle.
        std::function<void()> arrange;
        std::size_t exported, failed;
        bool denied, cancelled;
        // A code of 0 means that the case does not check the error's code.
        long code;
    };
    const Case cases[] = {
        {"denied access", [] { platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Denied); },
         0, 0, true, false, PhotoLibrary::kErrorAccessDenied},
        {"a library that cannot be written",
         [] {
             // A plain file takes the place of the library's folder, so no asset can be written
             // below it. The parent has to exist before the file can be made.
             fs::create_directories(PhotoLibrary::folder().parent_path());
             std::ofstream(PhotoLibrary::folder()) << "not a folder";
         },
         0, 2, false, false, 0},
        // The item under way when Cancel comes is finished; the next is not started.
        {"cancel", [] {}, 1, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        auto items = ExportMediaManager::Items{picture(), video()};
        c.arrange();
        int completions = 0;
        ExportMediaReport report;
        ExportMediaManager::exportItemICs(items, from, [&](const ExportMediaReport& r) {
            ++completions;
            report = r;
        });
        if (c.cancelled) {
            auto manager = ExportMediaManager::sharedInstance();
            // The comma runs a short pause and then tests for the alert, which must be up before
            // its Cancel can be tapped.
            ASSERT_TRUE(settleUntil([&] { return settle(0.02), manager->alertController() != nullptr; })) << c.name;
            manager->alertController()->actionTapped(manager->alertController()->actions().front());
        }
        std::string reportMessage;
        runUntilCompleted(completions, &reportMessage);
        EXPECT_EQ(completions, 1) << c.name;
        EXPECT_EQ(report.exported, c.exported) << c.name;
        EXPECT_EQ(report.failed, c.failed) << c.name;
        // Denied access ends the run as a whole: the report sets this flag and counts neither item
        // as failed.
        EXPECT_EQ(report.denied, c.denied) << c.name;
        EXPECT_EQ(report.cancelled, c.cancelled) << c.name;
        if (c.code) {
            ASSERT_TRUE(report.firstError) << c.name;
            EXPECT_EQ(report.firstError->code, c.code) << c.name;
        }
        if (c.failed) {
            EXPECT_TRUE(report.firstError) << c.name;
            EXPECT_NE(reportMessage.find("2 could not be exported"), std::string::npos) << c.name << ": " << reportMessage;
        }
        if (c.denied) {
            EXPECT_NE(reportMessage.find("photo library"), std::string::npos) << c.name;
        }
        EXPECT_FALSE(ExportMediaManager::sharedInstance()->isExporting()) << c.name;
        EXPECT_FALSE(presented()) << c.name;
        platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Authorized);
        std::error_code ec;
        // Clears the way for the next case. The first call removes a plain file or an empty
        // folder, the second a folder with assets in it.
        fs::remove(PhotoLibrary::folder(), ec);
        fs::remove_all(PhotoLibrary::folder(), ec);
    }
}

TEST_F(ExportMediaTest, TheShareSheetScreenRunsTheExportWhenShownAndGoesAway) {
    int completions = 0;
    ExportMediaReport report;
    // This form takes no presenting screen and hands one back; the caller shows it.
    auto screen = ExportMediaManager::exportItemICs({picture(), video()}, [&](const ExportMediaReport& r) {
        ++completions;
        report = r;
    });
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->modalPresentationStyle(), platform::UIModalPresentationStyle::OverFullScreen);
    EXPECT_EQ(screen->modalTransitionStyle(), platform::UIModalTransitionStyle::CrossDissolve);
    settle(0.3);
    EXPECT_TRUE(libraryFiles().empty()) << "making the screen starts nothing";

    int busy = 0;
    // The screen made above already holds the manager, although it has not been shown. A second
    // request therefore gets no screen, and its completion is called with the busy error.
    EXPECT_FALSE(ExportMediaManager::exportItemICs({}, [&](const ExportMediaReport& r) {
        // Adds 1 only for the busy error, so any other answer leaves the sum at 0.
        busy += r.firstError && r.firstError->code == ExportMediaManager::kErrorBusy;
    }));
    EXPECT_EQ(busy, 1) << "a second export is refused, and told so";

    from->presentViewController(screen, false);
    ASSERT_TRUE(settleUntil([&] { return settle(0.02), progressText() == "exporting (1/2)"; }));
    photograph("export-media-progress.png");
    {
        // The bar lies inside the alert's box: across it, under the message,
        // above the Cancel button (not at the top of the screen).
        auto manager = ExportMediaManager::sharedInstance();
        auto alert = manager->alertController();
        auto bar = manager->progressView();
        ASSERT_TRUE(alert && bar && !alert->actions().empty());
        auto label = MessageLabel::messageLabel(*alert);
        ASSERT_TRUE(label);
        const auto box = label->frame();
        const auto cancel = alert->buttonForAction(alert->actions().front())->frame();
        EXPECT_DOUBLE_EQ(bar->frame().origin.x, box.origin.x);
        EXPECT_DOUBLE_EQ(bar->frame().size.width, box.size.width);
        EXPECT_GE(bar->frame().origin.y, box.origin.y);
        EXPECT_LE(bar->frame().origin.y + bar->frame().size.height, cancel.origin.y);
    }
    runUntilCompleted(completions);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(report.exported, 2u);
    // The manager no longer holds the export screen; the local pointer keeps it alive for the
    // checks below.
    EXPECT_FALSE(ExportMediaManager::sharedInstance()->privateController());
    EXPECT_FALSE(presented()) << "the export screen is gone";
    auto controller = std::dynamic_pointer_cast<ExportMediaController>(screen);
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->isFirstLoad());
    EXPECT_FALSE(controller->hud()) << "the spinner goes after a moment";
}

}  // namespace
}  // namespace kestrin::test
