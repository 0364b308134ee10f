#include <cerrno>
#include <utility>
#include <vector>

#include "crypto/DataKeyFactory.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "tests/items/ItemThumbnailsFixture.h"

namespace kestrin::test {
namespace {

using Image = SolidImageRenderer::ImagePtr;

class ItemImageWritersTest : public ItemThumbnailsTest {
protected:
    static platform::Bytes decrypted(ItemInterationController& ic, int type) {
        auto url = ic.urlForFileType(type);
        if (!url) return {};
        return file_structure::unecryptedDataWithDeviceID(*url, ic.deviceID(), *Vault::app()->dataKeys())
            .value_or(platform::Bytes{});
    }
    static bool isPNG(const platform::Bytes& data) { return data.size() > 8 && data[0] == 0x89 && data[1] == 'P'; }
    static bool isJPEG(const platform::Bytes& data) { return data.size() > 2 && data[0] == 0xFF && data[1] == 0xD8; }

    // Makes every write whose target is the file of `type` fail, as a full disk would.
    static void failWritesOf(int type) {
        const std::string name(*ZMFileTypes::fileName(type));
        platform::NSFileManager::setFaultBeforeRename([name](const std::filesystem::path& target) {
            return target.filename().string() == name ? EIO : 0;
        });
    }
};

TEST_F(ItemImageWritersTest, CompressionNumbersChooseTheEncodingAndEveryOtherWritesNothing) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    const Image picture = SolidImageRenderer::solid(200, 120, 30, 60, 90);
    struct Case {
        int compression;
        bool written;
        bool png;
    };
    std::map<int, size_t> sizes;
    for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{3, true, false}, Case{2, false, false},
                          Case{-1, false, false}, Case{4, false, false}}) {
        SCOPED_TRACE(c.compression);
        if (auto url = ic->urlForFileType(FileTypePreviewFileDocument2)) std::filesystem::remove(*url);
        auto written = ic->saveImageOnDisk(picture, c.compression, FileTypePreviewFileDocument2);
        EXPECT_EQ(written != nullptr, c.written);
        EXPECT_EQ(exists(*ic, FileTypePreviewFileDocument2), c.written);
        if (!c.written) continue;
        // Encrypted on disk, the encoding inside.
        auto raw = readFile(*ic->urlForFileType(FileTypePreviewFileDocument2));
        EXPECT_FALSE(isPNG(raw) || isJPEG(raw));
        auto data = decrypted(*ic, FileTypePreviewFileDocument2);
        EXPECT_EQ(isPNG(data), c.png);
        EXPECT_EQ(isJPEG(data), !c.png);
        sizes[c.compression] = data.size();
    }
    EXPECT_LT(sizes[3], sizes[1]) << "quality 0.5 is smaller than 0.7";
    EXPECT_FALSE(ic->saveImageOnDisk(nullptr, 0, FileTypePreviewFileDocument2));
}

TEST_F(ItemImageWritersTest, CacheImagesAreFittedToTheSizeOfTheirType) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    const Image picture = SolidImageRenderer::solid(300, 300, 10, 200, 10);
    struct Case {
        int type;
        platform::CGSize points;
    };
    // A 375-point phone at scale 2; the icon cache keeps the picture's shape inside its frame.
    for (const Case& c : {Case{FileTypeThumbnailCardSpringBoard, {159, 100}}, Case{FileTypeItemIconCache, {70, 44}},
                          Case{FileTypePreviewFileDocument, {351, 221}},
                          Case{FileTypePreviewFileDocument2, {150, 150}}}) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(ic->saveImageOnDisk(picture, 0, c.type));
        auto back = ic->getImageForDocumentType(c.type);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->size().width, c.points.width);
        EXPECT_EQ(back->size().height, c.points.height);
    }
    auto icon = ic->getImageForDocumentType(FileTypeItemIconCache)->cgImage();
    ASSERT_TRUE(icon);
    // Aspect-fit: the square picture leaves the icon's sides clear.
    EXPECT_EQ(icon->pixelAt(0, icon->height() / 2).alpha, 0);
    EXPECT_GT(icon->pixelAt(icon->width() / 2, icon->height() / 2).alpha, 0);
}

TEST_F(ItemImageWritersTest, AFailedCardWriteKeepsTheCardsPendingAndTheCommitAnswersNo) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    removeCardsOf(*ic);
    const Image card = SolidImageRenderer::solid(108, 68, 1, 2, 3);
    const Image title = SolidImageRenderer::solid(108, 12, 3, 2, 1);
    ic->setCacheFullSizeCard(card);
    ic->setCacheFullSizeCardTitle(title);
    ic->changeOccuredAndIsVisibleInThumbnail(false, false);

    for (int failing : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                        FileTypeThumbnailCardTitleSpringBoard}) {
        SCOPED_TRACE(failing);
        failWritesOf(failing);
        EXPECT_FALSE(ic->commitChangesWithChangeNotification(false));
        EXPECT_TRUE(ic->cacheFulSizeCardToBeSaved());
        EXPECT_EQ(ic->cacheFullSizeCard(), card);
        EXPECT_EQ(ic->cacheFullSizeCardTitle(), title);
        EXPECT_TRUE(ic->hasBeenUpdated());
    }
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_TRUE(ic->commitChangesWithChangeNotification(false));
    EXPECT_FALSE(ic->cacheFulSizeCardToBeSaved());
    EXPECT_FALSE(ic->cacheFullSizeCard());
    EXPECT_FALSE(ic->cacheFullSizeCardTitle());
    for (int type : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                     FileTypeThumbnailCardTitleSpringBoard})
        EXPECT_TRUE(exists(*ic, type)) << type;
}

// The card's files are made ahead on a worker: they are the bytes the
// writers make from the card itself, and always those of the card pending at
// the commit (one replaced after it was drawn included).
TEST_F(ItemImageWritersTest, CardFilesMadeAheadAreTheWritersOwnForTheCardPendingAtTheCommit) {
    setIdiom(platform::DeviceProfile::Idiom::Phone);
    const auto card = [](uint8_t seed) {
        // A drawn card's size on a phone, busy enough for its encodings to differ.
        return test::paintedImage(702, 442, [seed](size_t x, size_t y) {
            return platform::CGPixel{uint8_t(x * 7 + seed), uint8_t(y * 3 + x / 5), uint8_t((x ^ y) + seed), 255};
        }, 2);
    };
    const Image first = card(1), second = card(90);
    // As the writers make them, from the card alone.
    const auto expected = [](const Image& pending) {
        const auto fitted = EncFileManagement::resizeImageForDocumentType(pending, FileTypeThumbnailCardSpringBoard);
        const auto list = EncFileManagement::resizeImageForDocumentType(fitted, FileTypeThumbnailCardListMode);
        return std::pair{*file_structure::fileRepresentationOfImage(fitted, ItemInterationController::compressionForCache()),
                         *file_structure::fileRepresentationOfImage(list, 0)};
    };
    struct Case {
        const char* what;
        std::vector<Image> set;  // in order; the last one is pending at the commit
    };
    const Case cases[] = {{"drawn once", {first}}, {"replaced before the commit", {first, second}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ic = committedItem();
        ASSERT_TRUE(ic);
        removeCardsOf(*ic);
        for (const auto& image : c.set) ic->setCacheFullSizeCard(image);
        ic->setCacheFullSizeCardTitle(SolidImageRenderer::solid(108, 12, 3, 2, 1));
        ic->changeOccuredAndIsVisibleInThumbnail(false, false);
        ASSERT_TRUE(ic->commitChangesWithChangeNotification(false));
        const auto [cardFile, listFile] = expected(c.set.back());
        EXPECT_EQ(decrypted(*ic, FileTypeThumbnailCardSpringBoard), cardFile);
        EXPECT_EQ(decrypted(*ic, FileTypeThumbnailCardListMode), listFile);
    }
}

TEST_F(ItemImageWritersTest, APhoneCardWithoutTitleStaysPendingATabletNeedsNone) {
    for (auto idiom : {platform::DeviceProfile::Idiom::Phone, platform::DeviceProfile::Idiom::Pad}) {
        setIdiom(idiom);
        auto ic = committedItem();
        ASSERT_TRUE(ic);
        removeCardsOf(*ic);
        ic->setCacheFullSizeCard(SolidImageRenderer::solid(108, 68, 1, 2, 3));
        const bool phone = idiom == platform::DeviceProfile::Idiom::Phone;
        platform::Error error;
        EXPECT_EQ(ic->commitOnDiskCacheFullSizeCard(&error), !phone);
        EXPECT_EQ(ic->cacheFulSizeCardToBeSaved(), phone);
        EXPECT_FALSE(exists(*ic, FileTypeThumbnailCardTitleSpringBoard));
    }
}

TEST_F(ItemImageWritersTest, TheIconAndTheDocumentImagesAreWrittenEncryptedAndKeptPendingOnFailure) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    ic->item()->setHAS_CUSTOM_BACKGROUND(true);
    ic->setCacheIcon(SolidImageRenderer::solid(64, 64, 5, 5, 5));
    failWritesOf(FileTypeItemIconCache);
    EXPECT_FALSE(ic->commitOnDiskIcon());
    EXPECT_TRUE(ic->cacheIconToBeSaved());
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_TRUE(ic->commitOnDiskIcon());
    EXPECT_FALSE(ic->cacheIconToBeSaved());
    EXPECT_TRUE(isPNG(decrypted(*ic, FileTypeItemIcon)));
    EXPECT_TRUE(isPNG(decrypted(*ic, FileTypeItemIconCache)));

    // The icon removed: both files go.
    ic->item()->setHAS_CUSTOM_BACKGROUND(false);
    ic->setCacheIcon(nullptr);
    EXPECT_TRUE(ic->commitOnDiskIcon());
    EXPECT_FALSE(exists(*ic, FileTypeItemIcon));
    EXPECT_FALSE(exists(*ic, FileTypeItemIconCache));

    // Document images: PNG for a "png" name, JPEG otherwise; the back only when given.
    struct Case {
        const char* name;
        bool png;
    };
    for (const Case& c : {Case{"scan.png", true}, Case{"scanDoubleFace.jpg", false}}) {
        SCOPED_TRACE(c.name);
        auto doc = committedItem(c.name);
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->setImageNamedForFileTypeDocSecondImage(c.name, SolidImageRenderer::solid(80, 50, 9, 9, 9),
                                                                SolidImageRenderer::solid(80, 50, 7, 7, 7)));
        const bool twoSided = doc->docType() == DocumentType::kScanDoubleImage;
        EXPECT_EQ(doc->cacheImageFileTypeDocToBeSaved2(), twoSided);
        EXPECT_EQ(doc->compressionTypeForFile(), c.png ? 0 : 1);
        EXPECT_TRUE(doc->commitChangesWithChangeNotification(false));
        EXPECT_FALSE(doc->cacheImageFileTypeDocToBeSaved());
        EXPECT_EQ(isPNG(decrypted(*doc, FileTypeFileDocument)), c.png);
        EXPECT_EQ(isJPEG(decrypted(*doc, FileTypeFileDocument)), !c.png);
        EXPECT_EQ(exists(*doc, FileTypeFileDocument2), twoSided);
    }
}

TEST_F(ItemImageWritersTest, AFailedPreviewWriteStopsTheDiskStepAndKeepsThePreviewPending) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    ic->setDocumentPreview(SolidImageRenderer::solid(100, 60, 4, 4, 4));
    ic->changeOccuredAndIsVisibleInThumbnail(false, false);
    failWritesOf(FileTypePreviewFileDocument);
    EXPECT_FALSE(ic->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(ic->cachePreviewDocToBeSaved());
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_TRUE(ic->commitChangesWithChangeNotification(false));
    EXPECT_FALSE(ic->cachePreviewDocToBeSaved());
    EXPECT_TRUE(exists(*ic, FileTypePreviewFileDocument));
}

TEST_F(ItemImageWritersTest, TheImagesOnlyModeWritesTheCardsOfANewItemAndSavesNothing) {
    auto ic = newItem();
    ASSERT_TRUE(ic);
    ic->setTitle(std::string("Draft"));
    ic->changeOccuredAndIsVisibleInThumbnail(true, false);
    EXPECT_TRUE(ic->prepareThumbnailAndMiniatureWithoutSavingInDB());
    EXPECT_TRUE(ic->isItemInCreationState());
    EXPECT_TRUE(exists(*ic, FileTypeThumbnailCardSpringBoard));
    EXPECT_FALSE(exists(*ic, FileTypeItemInfo));
    EXPECT_TRUE(local()->moc()->hasChanges()) << "the store was not saved";
}

}  // namespace
}  // namespace kestrin::test
