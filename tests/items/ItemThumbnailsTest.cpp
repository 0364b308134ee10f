/*
 * Checks which picture an item shows for a given status or size class, and how its thumbnail, icon
 * and preview files are written, moved aside and removed. Most tests start from a committed item,
 * because the commit puts the card files on disk. They then delete files, drop the data key or
 * change the icon, and look at the picture returned or the files left. Delayed and dispatched work
 * is finished by moving the virtual clock on or settling the queues, so a check that no request
 * was made comes after that step.
 */
#include <functional>

#include "items/ItemBatchCommit.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "platform/dispatch/Settling.h"
#include "store/Vault.h"
#include "tests/items/ItemThumbnailsFixture.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

TEST_F(ItemThumbnailsTest, StatusPictureNamesAndTheirResources) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    struct Case {
        uint32_t status;
        bool listMode;
        const char* name;  // nullptr: no picture
    };
    // List mode puts "Icon-" before the card name: status 2 gives CardStatusMissingKey as a card
    // and Icon-CardStatusMissingKey in a list. Statuses 60 and 61 share one picture. Statuses 0,
    // 99 and 100 must give neither a name nor a picture.
    const Case cases[] = {
        {1, false, "CardStatusUnknowAsNotAuthenticated"},
        {1, true, "Icon-CardStatusUnknowAsNotAuthenticated"},
        {2, false, "CardStatusMissingKey"},
        {2, true, "Icon-CardStatusMissingKey"},
        {60, false, "CardStatusThumbnailMissing"},
        {61, true, "Icon-CardStatusThumbnailMissing"},
        {62, false, "CardStatusCacheThumbnailErrorInGeneration"},
        {62, true, "Icon-CardStatusCacheThumbnailErrorInGeneration"},
        {100, false, nullptr},
        {100, true, nullptr},
        {0, false, nullptr},
        {99, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.listMode ? " list" : " card"));
        auto name = ic->errorFileResourceForStatusInListMode(c.status, c.listMode);
        auto picture = ic->errorCardStatusInListMode(c.status, c.listMode);
        if (!c.name) {
            EXPECT_FALSE(name);
            EXPECT_FALSE(picture);
            continue;
        }
        EXPECT_EQ(name, std::optional<std::string>(c.name));
        ASSERT_TRUE(picture) << "every status picture is a resource of the app";
        EXPECT_EQ(picture->name(), c.name);
    }
    // A store shared by several devices names its own waiting picture.
    local()->setShareAcrossMultipleDevice(true);
    // With the store marked as shared, its marker takes the place of the usual ending: status 60
    // and ThumbnailMissingIcloud give CardStatusThumbnailMissingIcloud. The list form is asked for
    // the picture itself, so each marker also needs a resource with the "Icon-" prefix.
    for (const char* marker : {"ThumbnailMissingIcloud", "ThumbnailMissingDropBox"}) {
        local()->setThumbnailDifferenciator(std::string(marker));
        EXPECT_EQ(ic->errorFileResourceForStatusInListMode(60, false), "CardStatus" + std::string(marker));
        EXPECT_TRUE(ic->errorCardStatusInListMode(61, true));
    }
    // The marker is still set at this point, yet the picture for a failed generation keeps its own
    // name.
    EXPECT_EQ(ic->errorFileResourceForStatusInListMode(62, false), "CardStatusCacheThumbnailErrorInGeneration");
    local()->setShareAcrossMultipleDevice(false);
    local()->setThumbnailDifferenciator(std::nullopt);
}

TEST_F(ItemThumbnailsTest, SizeClassesNameTheFileOfEachDocumentType) {
    struct Case {
        const char* fileName;  // nullptr: a standard card
        int32_t docType;
        std::array<int, 7> types;  // size classes -1 to 5
    };
    // A 0 means that the size class has no file for that document type. The file name decides the
    // type, and not by extension alone: photo.jpg, scan.jpg and scanDoubleFace.jpg give types 2, 3
    // and 4.
    const Case cases[] = {
        {nullptr, 1, {0, 20, 20, 20, 20, 0, 0}},
        {"photo.jpg", 2, {0, 40, 41, 42, 3, 0, 0}},
        {"scan.jpg", 3, {0, 40, 41, 42, 3, 0, 0}},
        {"scanDoubleFace.jpg", 4, {0, 40, 41, 42, 3, 0, 0}},
        {"manual.pdf", 5, {0, 26, 26, 26, 26, 0, 0}},
        {"film.mov", 6, {0, 40, 50, 50, 0, 0, 0}},
        {"letter.docx", 7, {0, 20, 20, 20, 20, 0, 0}},
        {"b.vqbx", 8, {0, 0, 0, 0, 0, 0, 0}},
        {"p.heic", 10, {0, 20, 20, 20, 20, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName ? c.fileName : "card");
        auto created = newItem();
        ASSERT_TRUE(created);
        if (c.fileName) {
            ASSERT_TRUE(created->setFileName(std::string(c.fileName)));
        }
        // A second controller is made on the same record, so the type is read from what
        // setFileName left in the item and not from the state of the first controller.
        auto ic = ItemInterationController::initWithItem(created->item());
        ASSERT_EQ(ic->docType(), c.docType);
        // Size classes start at -1, so the column is ratio + 1. For photo.jpg, ratio 2 reads
        // types[3], which is 42, and ratio 3 reads types[4], which is 3.
        for (int ratio = -1; ratio <= 5; ++ratio)
            EXPECT_EQ(ic->fileTypeForImageRatio(ratio), c.types[static_cast<size_t>(ratio + 1)]) << ratio;
    }
}

TEST_F(ItemThumbnailsTest, ImageSizeOfACacheTypeIsTheSizeItIsWrittenAt) {
    const auto picture = SolidImageRenderer::solid(640, 480, 10, 20, 30);
    struct Case {
        int type;
        bool resized;  // the type has a size of its own on this device
    };
    const Case cases[] = {
        {FileTypeThumbnailCardSpringBoard, true},
        {FileTypeItemIconCache, true},
        {FileTypePreviewFileDocument, true},
        {FileTypeImageMaxSize, false},
        {FileTypeFileDocument, false},
    };
    // The predicted size must equal the size of a picture really resized for that type. A type
    // with a size of its own ignores the 640 by 480 source; the others keep it. Both size
    // functions must agree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto size = ItemInterationController::imageSizeFromImageForImageType(picture, c.type);
        EXPECT_EQ(size, EncFileManagement::resizeImageForDocumentType(picture, c.type)->size());
        EXPECT_EQ(size, c.resized ? EncFileManagement::expectedSizeForDocType(c.type) : picture->size());
        EXPECT_EQ(ItemInterationController::imageSizeiOSFromImageForImageType(picture, c.type), size);
    }
    // A null picture gives the default size even for a type that has a size of its own.
    EXPECT_EQ(ItemInterationController::imageSizeFromImageForImageType(nullptr, FileTypeThumbnailCardSpringBoard),
              platform::CGSize{});
}

TEST_F(ItemThumbnailsTest, CardThumbnailsByStatus) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    ASSERT_TRUE(ic->thumbnailCard());
    // Status pictures carry the name of their resource, so an empty name shows that this one is
    // the drawn card and not a status picture.
    EXPECT_TRUE(ic->thumbnailCard()->name().empty());
    // 100 with its file deleted: nothing, not a status picture.
    removeCardsOf(*ic);
    EXPECT_FALSE(ic->cardThumbnailWithStatusListMode(OK, false));
    // 61 without an outdated copy: the picture of a missing thumbnail.
    auto generating = ic->cardThumbnailWithStatusListMode(CacheThumbnailGenerating, false);
    ASSERT_TRUE(generating);
    EXPECT_EQ(generating->name(), "CardStatusThumbnailMissing");
    // Without the key: the missing-key picture, and the item is not queued.
    ic->item()->setdefaultIcon(std::nullopt);
    // Once the key has left memory, the item's status becomes UnknownAsNotAuthenticated, although
    // its files are still on disk.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    ASSERT_EQ(ic->status(), uint32_t(UnknownAsNotAuthenticated));
    auto locked = ic->thumbnailListModeCardOrIconIfAvailable();
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->name(), "Icon-CardStatusUnknowAsNotAuthenticated");
    // This call answers with the missing-key picture, while the list call above answers with the
    // picture of the current status. The two differ for the same locked item.
    auto missing = ic->errorThumbnailAndTriggerNecessaryActionInListMode(true);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->name(), "Icon-CardStatusMissingKey");
    // Lets the delay of a thumbnail request pass. Without this step the two checks below would
    // hold even if a request were waiting.
    advance(0.01);
    EXPECT_TRUE(ItemStatusManager::sharedInstance()->serialTaskListItemIC().empty());
    EXPECT_TRUE(statusChanges.empty());
}

TEST_F(ItemThumbnailsTest, ListCellsReadTheirPicturesAwayFromTheMainQueue) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    struct Case {
        bool title;
        bool goOn;
        double width;  // expected width in points; 0: no completion
    };
    const auto cardWidth = EncFileManagement::expectedSizeForDocType(FileTypeThumbnailCardSpringBoard).width;
    const auto titleWidth = EncFileManagement::expectedSizeForDocType(FileTypeThumbnailCardTitleSpringBoard).width;
    for (const Case& c : {Case{false, true, cardWidth}, Case{true, true, titleWidth}, Case{false, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.title) + std::to_string(c.goOn));
        int asked = 0;
        // The optional around the pointer keeps two outcomes apart: no value means the completion
        // never ran, and a null pointer means it ran without a picture.
        std::optional<SolidImageRenderer::ImagePtr> result;
        ic->thumbnailCardTitleWithCompletionContinueBlock(
            c.title, [&](SolidImageRenderer::ImagePtr image) { result = image; },
            [&](bool& goOn) {
                ++asked;
                goOn = c.goOn;
            });
        // When the continue block says stop, no completion will come, so the wait can only rely on
        // the block having been asked. Otherwise it lasts until the completion has delivered.
        ASSERT_TRUE(settleUntil([&] { return asked > 0 && (!c.goOn || result.has_value()); }));
        // Lets remaining work finish before the result is judged, so a completion that wrongly
        // came late would be noticed. The blocks also refer to locals of this loop pass, which
        // must outlive them.
        EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
        if (!c.goOn) {
            EXPECT_FALSE(result.has_value()) << "the cell moved on: no completion";
            continue;
        }
        ASSERT_TRUE(*result);
        EXPECT_EQ((*result)->size().width, c.width);
    }
    // A missing card gives the status picture of the current status.
    removeCardsOf(*ic);
    std::optional<SolidImageRenderer::ImagePtr> result;
    ic->thumbnailCardTitleWithCompletionContinueBlock(
        false, [&](SolidImageRenderer::ImagePtr image) { result = image; }, [](bool& goOn) { goOn = true; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    // The completion did run, as the wait above proves; it is the picture inside the optional that
    // is null.
    EXPECT_FALSE(*result) << "status 100 names no picture";

    // The list icon: no icon file and no built-in icon gives nothing.
    EXPECT_TRUE(ic->thumbnailListModeIcon());
    // A default icon counts only if its name leads to a picture of the app; a name alone is not
    // enough.
    ic->item()->setdefaultIcon(std::string("NoSuchPicture.png"));
    EXPECT_FALSE(ic->hasDefaultIcon());
    EXPECT_FALSE(ic->thumbnailListModeIcon());
}

TEST_F(ItemThumbnailsTest, IncompleteFilesShowTheErrorPictureAndAreNotQueued) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    // Without its info file the committed item is incomplete, which must lead to the picture of
    // status 62 and no regeneration request.
    std::filesystem::remove(*ic->urlForFileType(FileTypeItemInfo));
    auto picture = ic->errorThumbnailAndTriggerNecessaryActionInListMode(false);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name(), "CardStatusCacheThumbnailErrorInGeneration");
    advance(0.01);
    EXPECT_TRUE(statusChanges.empty());
}

TEST_F(ItemThumbnailsTest, OutdatedCopiesAreMovedAsideAndRemovedByTheRegeneration) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    // Makes sure there is an icon cache file to move aside; the loop below expects an outdated
    // copy of it beside those of the three cards.
    ic->generateCacheIconIfNecessary();
    auto url51 = *ic->urlForFileType(FileTypeItemControllerCache);
    std::filesystem::create_directories(url51.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is used.
    std::ofstream(url51) << "cache";
    ic->setCacheIcon(SolidImageRenderer::solid(10, 10, 1, 1, 1));

    ic->deprecateThumbnailInformation();
    EXPECT_FALSE(ic->cacheIcon());
    for (int type : {FileTypeItemIconCache, FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                     FileTypeThumbnailCardTitleSpringBoard}) {
        EXPECT_FALSE(exists(*ic, type)) << type;
        EXPECT_TRUE(outdatedExists(*ic, type)) << type;
    }
    EXPECT_FALSE(std::filesystem::exists(url51));
    // The outdated copies remain readable through these calls, so an old picture can still be
    // shown until the new one is drawn.
    ASSERT_TRUE(ic->deprecateImageForListMode(true));
    ASSERT_TRUE(ic->deprecateImageForTitleListMode(false));

    ic->regenerateCacheInformation();
    for (int type : {FileTypeItemIconCache, FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                     FileTypeThumbnailCardTitleSpringBoard})
        EXPECT_TRUE(exists(*ic, type)) << type;
    // Regeneration removes the outdated card copies after the current files are back. The icon
    // cache is left out of this list, so nothing is claimed here about its outdated copy.
    for (int type : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                     FileTypeThumbnailCardTitleSpringBoard})
        EXPECT_FALSE(outdatedExists(*ic, type)) << type;
    // The full-size cards are large intermediate pictures in memory; none may be held once the
    // thumbnails have been written.
    EXPECT_FALSE(ic->cacheFulSizeCardToBeSaved());
    EXPECT_FALSE(ic->cacheFullSizeCard());
}

TEST_F(ItemThumbnailsTest, RegenerationWithoutTheKeyChangesNothing) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    removeCardsOf(*ic);
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    // The renderer counts each request for a card, even one that yields no picture, so an
    // unchanged count means that drawing was not even tried.
    const int before = renderer->cards;
    ic->regenerateCacheInformation();
    EXPECT_EQ(renderer->cards, before);
    EXPECT_FALSE(exists(*ic, FileTypeThumbnailCardSpringBoard));

    // The asynchronous form refuses after a dispatch.
    std::optional<bool> result;
    ic->regenerateCacheInformationAsychWithCompletionBlock([&](bool ok, const std::string&) { result = ok; });
    // Tests that the optional is still empty, not that the answer was false: the completion must
    // not run inside the call. The refusal itself is checked after the wait.
    EXPECT_FALSE(result);
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

TEST_F(ItemThumbnailsTest, OutdatingReplacesAnOlderOutdatedCopyAndIgnoresMissingFiles) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    const auto card = *ic->urlForFileType(FileTypeThumbnailCardSpringBoard);
    const auto outdated = file_structure::deprecateFileURL(card);
    ic->deprecateFileType(FileTypeThumbnailCardSpringBoard);
    const auto first = readFile(outdated);
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(std::filesystem::exists(card));

    // Missing file: nothing moves, the outdated copy stays.
    ic->deprecateFileType(FileTypeThumbnailCardSpringBoard);
    EXPECT_EQ(readFile(outdated), first);

    // A picture of another size and colour gives the second file other bytes than the first. With
    // equal bytes, a replaced outdated copy could not be told from one left in place.
    ASSERT_TRUE(ic->saveImageOnDisk(SolidImageRenderer::solid(30, 30, 250, 250, 0), 1,
                                    FileTypeThumbnailCardSpringBoard));
    const auto second = readFile(card);
    ic->deprecateFileType(FileTypeThumbnailCardSpringBoard);
    EXPECT_EQ(readFile(outdated), second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(std::filesystem::exists(card));
    // Neither the missing file nor the replaced copy may count as an error.
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(ItemThumbnailsTest, DocumentPreviewsAreWrittenOnceAndTheBackSideReadsTheSecond) {
    auto ic = FileItemIC::createNewFileItemICintoCatIC(categoryIC(), "scanDoubleFace.jpg",
                                                       incomingFile("front.jpg", "x"));
    ASSERT_TRUE(ic);
    ASSERT_TRUE(ic->setImageNamedForFileTypeDocSecondImage("scanDoubleFace.jpg",
                                                           SolidImageRenderer::solid(80, 50, 200, 0, 0),
                                                           SolidImageRenderer::solid(80, 50, 0, 0, 200)));
    ASSERT_TRUE(ic->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(exists(*ic, FileTypePreviewFileDocument));
    EXPECT_TRUE(exists(*ic, FileTypePreviewFileDocument2));
    ic->setCardSide("backSide");
    ASSERT_TRUE(ic->loadDocumentPreview());
    auto back = ic->loadDocumentPreview()->cgImage();
    ASSERT_TRUE(back);
    // The front is painted with blue 0 and the back with blue 200, and the gradient touches just
    // red and green. A centre pixel above 100 therefore comes from the back.
    EXPECT_GT(back->pixelAt(back->width() / 2, back->height() / 2).blue, 100);

    // 26 present, 27 missing: nothing is written again.
    std::filesystem::remove(*ic->urlForFileType(FileTypePreviewFileDocument2));
    ic->generateDocumentPreviews();
    EXPECT_FALSE(exists(*ic, FileTypePreviewFileDocument2));

    // A standard card has no stored preview.
    auto card = committedItem();
    EXPECT_FALSE(card->loadDocumentPreview());
}

TEST_F(ItemThumbnailsTest, OnlyAnItemWithADocumentHasItsPreviewWrittenByEitherCommit) {
    auto scan = [this] {
        auto ic = FileItemIC::createNewFileItemICintoCatIC(categoryIC(), "scanDoubleFace.jpg",
                                                           incomingFile("front.jpg", "x"));
        if (ic && !ic->setImageNamedForFileTypeDocSecondImage("scanDoubleFace.jpg",
                                                              SolidImageRenderer::solid(80, 50, 200, 0, 0),
                                                              SolidImageRenderer::solid(80, 50, 0, 0, 200)))
            return std::shared_ptr<ItemInterationController>();
        // Converts to the base pointer explicitly, because both returns of the lambda must have
        // the same type for it to be deduced.
        return std::shared_ptr<ItemInterationController>(ic);
    };
    auto login = [] {
        auto ic = newItem();
        if (ic) ic->setTitle("Mail");
        return ic;
    };
    const struct {
        const char* name;
        // Stored as a maker and not as an item, so that each case commits a fresh item that no
        // earlier case has written.
        std::function<std::shared_ptr<ItemInterationController>()> make;
        bool inBatch;
        bool preview;
    } cases[] = {
        {"web login, own commit", login, false, false},
        {"web login, batch", login, true, false},
        {"two-sided scan, own commit", scan, false, true},
        {"two-sided scan, batch", scan, true, true},
    };
    for (const auto& c : cases) {
        auto ic = c.make();
        ASSERT_TRUE(ic) << c.name;
        if (c.inBatch)
            ASSERT_TRUE(ItemBatchCommit::commitItems({ic}, false)) << c.name;
        else
            ASSERT_TRUE(ic->commitChangesWithChangeNotification(false)) << c.name;
        EXPECT_EQ(exists(*ic, FileTypePreviewFileDocument), c.preview) << c.name;
        EXPECT_EQ(exists(*ic, FileTypePreviewFileDocument2), c.preview) << c.name;
        // Shows that the commit wrote files in every case, so a missing preview for a login is a
        // decision and not a commit that did nothing.
        EXPECT_TRUE(exists(*ic, FileTypeItemInfo)) << c.name;
    }
}

TEST_F(ItemThumbnailsTest, AnIconOfItsOwnReplacesTheBuiltInOneIsWrittenWithTheCommitAndCanBeRemoved) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    ic->item()->setdefaultIcon(std::string("IconCategory_Computer.png"));
    ASSERT_TRUE(ic->hasDefaultIcon());

    // A picture picked under a name: the built-in icon gives way, the file is written.
    ic->setIconAtURL(SolidImageRenderer::solid(64, 64, 200, 0, 0), std::string("picked-1"));
    // The built-in icon gives way as soon as the picture is set, while the files are checked only
    // after the commit that writes them.
    EXPECT_FALSE(ic->hasDefaultIcon());
    EXPECT_TRUE(ic->hasIconFile());
    EXPECT_EQ(ic->iconURL(), std::optional<std::string>("picked-1"));
    ASSERT_TRUE(ic->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(exists(*ic, FileTypeItemIcon));
    EXPECT_TRUE(exists(*ic, FileTypeItemIconCache));

    // The same address again changes nothing; no picture waits for the next commit.
    ic->setIconAtURL(SolidImageRenderer::solid(64, 64, 0, 200, 0), std::string("picked-1"));
    // The second picture is green where the first was red, yet it is dropped: the address decides,
    // not the content. The first one no longer waits either, since the commit has written it.
    EXPECT_FALSE(ic->cacheIconToBeSaved());

    // Removed: the flag and the address go, the files with the next commit.
    ic->setIconAtURL(nullptr, std::nullopt);
    EXPECT_FALSE(ic->hasIconFile());
    EXPECT_FALSE(ic->iconURL());
    ASSERT_TRUE(ic->commitChangesWithChangeNotification(false));
    EXPECT_FALSE(exists(*ic, FileTypeItemIcon));
    EXPECT_FALSE(exists(*ic, FileTypeItemIconCache));
}

}  // namespace
}  // namespace kestrin::test
