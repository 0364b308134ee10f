/*
 * Follows a stored document out of the item store: exported to the public documents folder, copied
 * in clear for preview and print, or named by the stored path that stands for it. Most tests
 * commit an item first, through documentItem or scannedCard, so the calls under test read stored
 * files and not a pending import. Working copies live under workRoot, in a folder named by the
 * item's ID, and clearing the item removes that folder. Before each test the fixture installs a
 * counting renderer as the shared one, and tests read its counters to tell a new drawing from a
 * reused file.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "items/FileItemIC.h"
#include "platform/foundation/NSFileVersion.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "tests/items/ItemThumbnailsFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Draws a two-sided scan as a picture of 80 x 100 whose top is the front's colour.
class CompositeRenderer : public SolidImageRenderer {
public:
    // The count goes up before the document check, so it measures requests and not pictures drawn.
    // The size of 80 x 100 is that of two 80 x 50 faces, the size scannedCard uses, one above the
    // other.
    ImagePtr compositeImageFor2SideCard(ItemInterationController& item) override {
        ++composites;
        if (!item.getImageForDocumentType(FileTypeFileDocument)) return nullptr;
        return solid(80, 100, 200, 0, 0);
    }
    int composites = 0;
};

class ItemDocumentAccessTest : public ItemThumbnailsTest {
protected:
    // The renderer is set after the base set-up, so it is the one in use whatever the base
    // installed. Both directories are dereferenced here, which requires that they can be provided.
    void SetUp() override {
        ItemThumbnailsTest::SetUp();
        composite = std::make_shared<CompositeRenderer>();
        ItemImageRenderer::setShared(composite);
        documents = *EncFileManagement::dirPublicDocument();
        workRoot = *EncFileManagement::dirTempNotEncryptedFile();
    }

    // A committed document item of the local category.
    std::shared_ptr<ItemInterationController> documentItem(const std::string& name, const std::string& content) {
        // The name serves as file name and as title. Null means that either the creation or the
        // commit failed, so callers assert the result before they use it.
        auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile(name, content), name, categoryIC());
        if (!item || !item->commitChangesWithChangeNotification(false)) return nullptr;
        return item;
    }

    // A committed two-sided scan.
    std::shared_ptr<ItemInterationController> scannedCard() {
        // The scanned front is a real picture: the commit brings it in as the document.
        const auto front = *platform::UIImageJPEGRepresentation(SolidImageRenderer::solid(80, 50, 200, 0, 0), 0.7);
        // Both sides are handed over before the single commit, which then stores them together.
        // Red and blue faces keep the two sides apart.
        auto ic = FileItemIC::createNewFileItemICintoCatIC(
            categoryIC(), "scanDoubleFace.jpg", incomingFile("front.jpg", std::string(front.begin(), front.end())));
        if (!ic || !ic->setImageNamedForFileTypeDocSecondImage("scanDoubleFace.jpg",
                                                               SolidImageRenderer::solid(80, 50, 200, 0, 0),
                                                               SolidImageRenderer::solid(80, 50, 0, 0, 200)))
            return nullptr;
        if (!ic->commitChangesWithChangeNotification(false)) return nullptr;
        return ic;
    }

    // Answers the permission bits only: a regular file with st_mode 0100600 gives 0600. A path
    // that cannot be read gives 0, so a missing file fails a comparison with 0600 instead of
    // passing unnoticed.
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    // Kept under its own type because the tests read its counters, which the shared renderer's
    // base type need not offer.
    std::shared_ptr<CompositeRenderer> composite;
    fs::path documents, workRoot;
};

// Two items share the name plan.pdf but differ in content. The second export has to pick another
// name in the same folder, while exporting the first again answers its earlier path.
TEST_F(ItemDocumentAccessTest, ExportNeverReplacesADifferentFileAndAnswersThePathWritten) {
    auto first = documentItem("plan.pdf", "first plan");
    auto second = documentItem("plan.pdf", "second plan");
    ASSERT_TRUE(first && second);

    std::vector<fs::path> written;
    ASSERT_TRUE(first->exportFileToDocumentDirectory(&written));
    ASSERT_EQ(written, std::vector<fs::path>{documents / "plan.pdf"});
    EXPECT_EQ(readFile(written[0]), bytes("first plan"));
    EXPECT_EQ(mode(written[0]), 0600u);

    std::vector<fs::path> secondWritten;
    ASSERT_TRUE(second->exportFileToDocumentDirectory(&secondWritten));
    ASSERT_EQ(secondWritten.size(), 1u);
    // The replacement name is left open: it must differ from the first and stay in the documents
    // folder, so the naming scheme can change without breaking this test.
    EXPECT_NE(secondWritten[0], written[0]);
    EXPECT_EQ(secondWritten[0].parent_path(), documents);
    EXPECT_EQ(readFile(secondWritten[0]), bytes("second plan"));
    EXPECT_EQ(readFile(written[0]), bytes("first plan")) << "the first export is intact";

    // The same document again is the same export; the working copies are gone each time.
    std::vector<fs::path> again;
    ASSERT_TRUE(first->exportFileToDocumentDirectory(&again));
    EXPECT_EQ(again, written);
    EXPECT_FALSE(fs::exists(workRoot / *first->itemID()));
    EXPECT_FALSE(fs::exists(workRoot / *second->itemID()));
    // Three exports leave two files, because the repeated one added none.
    EXPECT_EQ(platform::NSFileManager::contentsOfDirectoryAtPath(documents)->size(), 2u);
}

// Both exports are started before either is waited for, so they can compete for the name
// notes.txt. The completion blocks change results without a lock, which relies on their running on
// the main queue.
TEST_F(ItemDocumentAccessTest, AsynchronousExportAnswersOnTheMainQueue) {
    auto first = documentItem("notes.txt", "one");
    auto second = documentItem("notes.txt", "two");
    ASSERT_TRUE(first && second);
    std::vector<std::vector<fs::path>> results;
    for (const auto& item : {first, second})
        item->exportFileToDocumentDirectoryAsynchWithCompletionBlock(
            [&results](bool ok, const std::vector<fs::path>& paths) {
                EXPECT_TRUE(ok);
                results.push_back(paths);
            });
    ASSERT_TRUE(settleUntil([&] { return results.size() == 2; }));
    ASSERT_EQ(results[0].size(), 1u);
    ASSERT_EQ(results[1].size(), 1u);
    EXPECT_NE(results[0][0], results[1][0]);
    // The two workers may finish in either order; each document is whole under its own name.
    std::set<platform::Bytes> contents = {readFile(results[0][0]), readFile(results[1][0])};
    // A set ignores the order of arrival. It would also shrink to one entry if one export had
    // overwritten the other, for instance to {"two"}, and the comparison would fail.
    EXPECT_EQ(contents, (std::set<platform::Bytes>{bytes("one"), bytes("two")}));
    // The worker's clear copies are gone.
    const auto left = platform::NSFileManager::contentsOfDirectoryAtPath(workRoot).value_or(std::vector<std::string>{});
    // A work folder that is absent counts as empty, so only names that are really left over can
    // fail here.
    for (const auto& name : left) EXPECT_FALSE(name.starts_with("export-")) << name;

    // An item without a document has nothing to export.
    auto card = committedItem();
    // result starts as true, so it ends false only if the block ran and reported both a failure
    // and an empty list of paths.
    bool answered = false, result = true;
    card->exportFileToDocumentDirectoryAsynchWithCompletionBlock([&](bool ok, const std::vector<fs::path>& paths) {
        answered = true;
        result = ok || !paths.empty();
    });
    ASSERT_TRUE(settleUntil([&] { return answered; }));
    EXPECT_FALSE(result);
}

// The preview makes the clear copy, printing answers the same path, and clearing the item removes
// the copy together with its folder.
TEST_F(ItemDocumentAccessTest, PreviewAndPrintOfADocumentAreOwnerOnlyClearCopiesRemovedWhenCleared) {
    auto item = documentItem("contract.pdf", "clear text");
    ASSERT_TRUE(item);
    // The argument chooses the side: false names the first document, and true names the second
    // one, as the scanned card below shows.
    EXPECT_EQ(item->importPath(false), item->urlForFileType(FileTypeFileDocument));
    auto preview = item->previewItemURL();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parent_path(), workRoot / *item->itemID());
    EXPECT_EQ(readFile(*preview), bytes("clear text"));
    EXPECT_EQ(mode(*preview), 0600u);
    // The folder is closed to others as well, so they cannot even list the names in it. The owner
    // needs the execute bit to enter it, hence 0700 and not 0600.
    EXPECT_EQ(mode(preview->parent_path()), 0700u);
    EXPECT_EQ(item->printableFile(), preview);
    EXPECT_EQ(item->previewItemTitle(), item->title());

    item->clearFileNotEncryptedOnDiskIfNecessary();
    // preview still holds the path by value, so its folder can be looked up after the removal.
    EXPECT_FALSE(fs::exists(preview->parent_path()));
}

TEST_F(ItemDocumentAccessTest, PreviewAndPrintOfADoubleScannedCardShowBothSides) {
    auto card = scannedCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->importPath(true), card->urlForFileType(FileTypeFileDocument2));
    auto printable = card->printableFile();
    ASSERT_TRUE(printable);
    EXPECT_EQ(*printable, workRoot / *card->itemID() / "printable.png");
    EXPECT_EQ(mode(*printable), 0600u);
    auto picture = platform::UIImage::imageWithContentsOfFile(printable->string());
    ASSERT_TRUE(picture);
    // A single face would be 80 x 50. The height of 100 shows that the file holds the composite
    // and not just one side.
    EXPECT_EQ(picture->cgImage()->width(), 80u);
    EXPECT_EQ(picture->cgImage()->height(), 100u);
    EXPECT_EQ(card->previewItemURL(), printable);
    // One drawing for printableFile and one for previewItemURL: the composite is drawn again at
    // each request, although the path stays the same.
    EXPECT_EQ(composite->composites, 2);
    card->clearFileNotEncryptedOnDiskIfNecessary();
    EXPECT_FALSE(fs::exists(*printable));

    // Without a renderer that draws both sides there is nothing to print.
    ItemImageRenderer::setShared(std::make_shared<SolidImageRenderer>());
    // The earlier printable.png was removed just before, so a leftover file cannot be mistaken for
    // a result here.
    EXPECT_FALSE(card->printableFile());
    EXPECT_FALSE(card->previewItemURL());
}

// The title holds separators and a parent reference. Each "/" becomes "_", so "Bank / ../login"
// gives "Bank _ .._login.png"; the dots stay but no longer climb out of the item's folder.
TEST_F(ItemDocumentAccessTest, PreviewOfACardIsItsPictureDrawnOnce) {
    auto card = committedItem("Bank / ../login");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->importPath(false), card->urlForFileType(FileTypeThumbnailCardSpringBoard));
    // The count is taken as a starting point because the commit may already have drawn the card.
    // Two previews must then add exactly one drawing.
    const int before = composite->cards;
    auto preview = card->previewItemURL();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parent_path(), workRoot / *card->itemID()) << "the title is one path component";
    EXPECT_EQ(preview->filename().string(), "Bank _ .._login.png");
    EXPECT_TRUE(platform::UIImage::imageWithContentsOfFile(preview->string()));
    EXPECT_EQ(card->previewItemURL(), preview);
    EXPECT_EQ(composite->cards.load(), before + 1);
}

// Compares the answers of URLForSecurePicture and URLForFile for items with and without a cached
// largest copy.
TEST_F(ItemDocumentAccessTest, StoredFileThatStandsForEachKindOfItem) {
    const auto jpeg = *platform::UIImageJPEGRepresentation(SolidImageRenderer::solid(80, 50, 200, 0, 0), 0.7);
    const std::string picture(jpeg.begin(), jpeg.end());
    auto photo = documentItem("photo.jpg", picture);
    auto largePhoto = documentItem("large.jpg", picture);
    auto pdf = documentItem("contract.pdf", "clear text");
    auto scan = scannedCard();
    auto card = committedItem();
    ASSERT_TRUE(photo && largePhoto && pdf && scan && card);
    // The picture cases depend on the item being recognised as an image, so this is settled before
    // the table is used.
    ASSERT_EQ(photo->docType(), DocumentType::kImage);
    // A largest copy cached for one picture and for the scan.
    for (const auto& withLargest : {largePhoto, scan}) {
        // The content need not be a picture: the cases compare paths, and the presence of the file
        // is what makes the difference between photo and largePhoto.
        const auto cached = *withLargest->urlForFileType(FileTypeImageMaxSize);
        fs::create_directories(cached.parent_path());
        std::ofstream(cached) << "largest";
    }
    // Both numbers are file types. They are turned into paths through the same item, so the table
    // holds no folder names.
    struct Case {
        std::string name;
        std::shared_ptr<ItemInterationController> item;
        int securePicture, file;
    };
    const std::vector<Case> cases = {
        {"a picture without largest copy", photo, FileTypeFileDocument, FileTypeFileDocument},
        {"a picture with its largest copy", largePhoto, FileTypeImageMaxSize, FileTypeImageMaxSize},
        {"a document", pdf, FileTypeFileDocument, FileTypeFileDocument},
        {"a scan is no picture: its document", scan, FileTypeImageMaxSize, FileTypeFileDocument},
        {"a card without document: its thumbnail", card, FileTypeFileDocument, FileTypeThumbnailCardSpringBoard},
    };
    // The scan shows that the two questions differ: its largest copy answers for the secure
    // picture but not for the file. The last card is given a document path although it has no
    // document, so an answer does not promise that the file exists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item->URLForSecurePicture(), c.item->urlForFileType(c.securePicture));
        EXPECT_EQ(c.item->URLForFile(), c.item->urlForFileType(c.file));
    }
}

TEST_F(ItemDocumentAccessTest, FormIsWrittenAtOnce) {
    auto card = committedItem();
    ASSERT_TRUE(card);
    const fs::path info = *card->urlForFileType(FileTypeItemInfo);
    // With the file removed first, its presence afterwards can only come from saveFileInfo, as no
    // commit follows.
    fs::remove(info);
    EXPECT_TRUE(card->saveFileInfo());
    EXPECT_TRUE(fs::exists(info));
    EXPECT_TRUE(card->isBundleFileComplete());
}

TEST_F(ItemDocumentAccessTest, ConflictsAreSolvedKeepingTheVersionOnThisDevice) {
    auto item = documentItem("a.txt", "mine");
    ASSERT_TRUE(item);
    const fs::path url = *item->urlForFileType(FileTypeFileDocument);
    // These are the bytes as they lie on disk, which need not equal "mine". Comparing them before
    // and after shows that solving a conflict leaves the stored file alone.
    const auto current = readFile(url);
    // Without conflicts nothing happens.
    item->solveConflictInKeepingCurrentVersionForURL(url);
    EXPECT_EQ(readFile(url), current);

    ASSERT_TRUE(platform::NSFileVersion::addConflictVersionOfItemAtURL(url, bytes("theirs")));
    ASSERT_TRUE(platform::NSFileVersion::addConflictVersionOfItemAtURL(url, bytes("older")));
    // Two versions are added so that solving only the first would leave one behind and fail below.
    ASSERT_EQ(platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url).size(), 2u);
    item->solveConflictInKeepingCurrentVersionForURL(url);
    EXPECT_TRUE(platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url).empty());
    EXPECT_FALSE(fs::exists(platform::NSFileVersion::versionsFolderOfItemAtURL(url)));
    EXPECT_EQ(readFile(url), current);
    // Neither the call without conflicts nor the one with two may report an error.
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

}  // namespace
}  // namespace kestrin::test
