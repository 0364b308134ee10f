/*
 * Checks how items leave the app, as files in a folder, as images, and as a mail attachment. The
 * folder export decrypts a document to a temporary copy, moves that copy into the target folder
 * and lists the resulting paths in an optional output vector. Files already there are compared by
 * content, so a repeated export adds nothing and a different file of the same name is kept. The
 * mail export returns a dictionary with the data, its type and a file name, and the item's
 * document type decides its form.
 */
#include <gtest/gtest.h>

#include "store/EncFileManagement.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "ui/cards/ItemInterationController+Export.h"

namespace fs = std::filesystem;

namespace kestrin::test {

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to make comparisons with a
    // literal list dependable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string text(const platform::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

using ItemExportTest = ItemImagesTest;

TEST_F(ItemExportTest, DocumentIsMovedIntoTheFolderAndItsCopyIsGone) {
    auto item = committedFileItem("plan.pdf", "plan content");
    ASSERT_TRUE(item);
    std::vector<fs::path> written;
    ASSERT_TRUE(Export::exportFileInExternalDirectory(*item, exportFolder, &written));
    ASSERT_EQ(written.size(), 1u);
    // With no file of that name in the folder, the document keeps its plain name, without the
    // identifier.
    EXPECT_EQ(written[0], exportFolder / "plan.pdf");
    EXPECT_EQ(text(readFile(exportFolder / "plan.pdf")), "plan content");
    const auto copyFolder = *EncFileManagement::dirTempNotEncryptedFile() / *item->itemID();
    EXPECT_TRUE(!fs::exists(copyFolder) || fs::is_empty(copyFolder)) << "the decrypted copy was moved";
}

TEST_F(ItemExportTest, SecondExportOfTheSameDocumentMovesNothing) {
    auto item = committedFileItem("plan.pdf", "plan content");
    ASSERT_TRUE(item);
    ASSERT_TRUE(Export::exportFileInExternalDirectory(*item, exportFolder));
    std::vector<fs::path> written;
    ASSERT_TRUE(Export::exportFileInExternalDirectory(*item, exportFolder, &written));
    // The second export finds a file with the same name and content, so it leaves the folder as it
    // is. It still succeeds and still reports the path, so a caller learns where the document is
    // even when nothing was moved.
    EXPECT_EQ(namesIn(exportFolder), std::vector<std::string>{"plan.pdf"});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], exportFolder / "plan.pdf");
}

TEST_F(ItemExportTest, DifferentFilesOfTheSameNameAreNeverReplaced) {
    // Same size, different content: a size test alone would call it exported.
    std::ofstream(exportFolder / "plan.pdf") << "other conten";
    auto item = committedFileItem("plan.pdf", "plan content");
    ASSERT_TRUE(item);
    const std::string id = *item->itemID();
    // This takes the second choice of name as well. The names are tried in turn: "plan.pdf", then
    // the identifier in front, then the identifier with a number, which starts at 2.
    std::ofstream(exportFolder / (id + "-plan.pdf")) << "a third file";

    std::vector<fs::path> written;
    ASSERT_TRUE(Export::exportFileInExternalDirectory(*item, exportFolder, &written));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], exportFolder / (id + "-plan-2.pdf"));
    EXPECT_EQ(text(readFile(written[0])), "plan content");
    EXPECT_EQ(text(readFile(exportFolder / "plan.pdf")), "other conten");
    EXPECT_EQ(text(readFile(exportFolder / (id + "-plan.pdf"))), "a third file");

    // Exporting again finds the numbered copy and adds nothing.
    written.clear();
    ASSERT_TRUE(Export::exportFileInExternalDirectory(*item, exportFolder, &written));
    // The two foreign files and the one numbered copy make three. A fourth would mean that the
    // search stopped at the first name taken and did not compare the later ones.
    EXPECT_EQ(namesIn(exportFolder).size(), 3u);
}

TEST_F(ItemExportTest, SameNamedDifferentFileLandsUnderTheItemIdentifier) {
    std::ofstream(exportFolder / "plan.pdf") << "something else entirely";
    auto item = committedFileItem("plan.pdf", "plan content");
    ASSERT_TRUE(item);
    std::optional<fs::path> written;
    // Here the decrypted copy is made by the test and passed in, which exercises the step for a
    // single file without the one that picks an item's files.
    auto copy = item->fileNotEncryptedOnDisk(false);
    ASSERT_TRUE(Export::exportFileWithURL(*item, copy, exportFolder, &written));
    EXPECT_EQ(written, exportFolder / (*item->itemID() + "-plan.pdf"));
}

TEST_F(ItemExportTest, FailuresAnswerNoAndAFailedMoveIsShown) {
    auto item = committedFileItem("plan.pdf", "plan content");
    ASSERT_TRUE(item);
    platform::Error error;
    // Without a source file the call answers false and reports nothing to the user. Reports are
    // kept for moves that were tried and failed.
    EXPECT_FALSE(Export::exportFileWithURL(*item, std::nullopt, exportFolder, nullptr, &error));
    EXPECT_TRUE(ErrorManagement::recordedReports().empty()) << "no document is not a failed move";

    // The target folder is not created by the export, so the move fails with a POSIX error, which
    // reaches both the caller's error and the recorded report.
    EXPECT_FALSE(Export::exportFileInExternalDirectory(*item, exportFolder / "missing", nullptr, &error));
    auto reports = ErrorManagement::recordedReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message.rfind("unexpected Error exportingFile :", 0), 0u) << reports[0].message;
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
}

TEST_F(ItemExportTest, FileWaitingForImportIsCopiedNotTakenAway) {
    const auto source = incomingFile("plan.pdf", "only copy");
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "plan.pdf", categoryIC());
    ASSERT_TRUE(item);
    // The item is not committed yet, so its document is still the plain incoming file. Moving it,
    // as is done with a decrypted copy, would leave the commit with nothing to store.
    ASSERT_TRUE(item->cacheFileToImportToBeSaved());
    std::vector<fs::path> written;
    ASSERT_TRUE(Export::exportFileInExternalDirectory(*item, exportFolder, &written));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(text(readFile(written[0])), "only copy");
    EXPECT_EQ(text(readFile(source)), "only copy") << "the commit still needs it";
    // Committing after the export is the real proof that the source was left usable.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(item->fileExistForType(FileTypeFileDocument));
}

TEST_F(ItemExportTest, TwoSidedScanExportsBothSides) {
    auto item = committedTwoSidedScan(solidImage(40, 30, platform::UIColor::redColor()),
                                      solidImage(40, 30, platform::UIColor::blueColor()));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->docType(), DocumentType::kScanDoubleImage);
    std::vector<fs::path> written;
    ASSERT_TRUE(Export::exportFileInExternalDirectory(*item, exportFolder, &written));
    // One path for each side. They must differ, or the second side would have taken the place of
    // the first.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0], written[1]);
    for (const auto& path : written) {
        auto image = platform::UIImage::imageWithContentsOfFile(path.string());
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->size().width, 40);
    }
}

TEST_F(ItemExportTest, ExportImagesByDocumentType) {
    auto picture = committedFileItem("photo.png", pngBytes(24, 16, platform::UIColor::greenColor()));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->docType(), DocumentType::kImage);
    auto image = Export::exportImage(*picture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cgImage()->width(), 24u);
    ASSERT_TRUE(Export::exportImages(*picture));
    // A single picture is also available as a list of one, so callers of exportImages need no
    // special case for it.
    EXPECT_EQ(Export::exportImages(*picture)->size(), 1u);

    auto scan = committedTwoSidedScan(solidImage(40, 30, platform::UIColor::redColor()),
                                      solidImage(40, 30, platform::UIColor::blueColor()));
    ASSERT_TRUE(scan);
    EXPECT_FALSE(Export::exportImage(*scan)) << "type 4 has images, not one image";
    auto sides = Export::exportImages(*scan);
    ASSERT_TRUE(sides);
    ASSERT_EQ(sides->size(), 2u);
    // The sides are told apart by colour, red for the front and blue for the back. The limit of
    // 240 instead of 255 leaves room for small colour shifts.
    EXPECT_GT((*sides)[0]->cgImage()->pixelAt(5, 5).red, 240) << "front first";
    EXPECT_GT((*sides)[1]->cgImage()->pixelAt(5, 5).blue, 240);

    auto login = committedLogin("Shop", "bob", "", "", "");
    ASSERT_TRUE(login);
    EXPECT_FALSE(Export::exportImage(*login));
    // An item without images gives null here, not an empty list.
    EXPECT_FALSE(Export::exportImages(*login));
}

TEST_F(ItemExportTest, MailAttachmentOfACardIsAPDFNamedAfterTheTitle) {
    ItemImageRenderer::setShared(
        std::make_shared<FixedCardRenderer>(solidImage(200, 126, platform::UIColor::redColor())));
    auto login = committedLogin("Bank/Main: <A>", "bob", "secret", "", "");
    ASSERT_TRUE(login);
    auto attachment = Export::createAttachedFileForMail(*login);
    EXPECT_EQ(attachment["mineType"].stringOr(), "application/pdf");
    // Just the slash is replaced, by an underscore. The colon and the angle brackets stay, unlike
    // in the names from ExportAsPDF::pdfFileName, where a colon becomes a hyphen.
    EXPECT_EQ(attachment["fileName"].stringOr(), "Bank_Main: <A>.pdf");
    ASSERT_TRUE(attachment["data"].data());
    EXPECT_EQ(text(*attachment["data"].data()).rfind("%PDF", 0), 0u);
    EXPECT_EQ(Export::fileNameForCardExportInMail(*login), "Bank_Main: <A>");
    // The PDF is written to a folder of its own for each item before it is read into the
    // attachment. Both a missing folder and an empty one are accepted as cleaned up.
    const auto exportFolderOfCards = platform::DeviceFolder::tmp() / "CardExport" / *login->itemID();
    EXPECT_TRUE(!fs::exists(exportFolderOfCards) || fs::is_empty(exportFolderOfCards))
        << "the decrypted PDF is not left behind";

    // An empty title would give a file name of nothing but an extension, so "card" takes its
    // place. The title is changed without a commit, which shows that the name follows the item's
    // current state.
    ASSERT_TRUE(login->setTitle(""));
    EXPECT_EQ(Export::fileNameForCardExportInMail(*login), "card");
    EXPECT_EQ(Export::createAttachedFileForMail(*login)["fileName"].stringOr(), "card.pdf");
}

TEST_F(ItemExportTest, MailAttachmentOfAPictureIsAJPEGWithAJPGName) {
    auto picture = committedFileItem("holiday.png", pngBytes(24, 16, platform::UIColor::greenColor()));
    ASSERT_TRUE(picture);
    auto attachment = Export::createAttachedFileForMail(*picture);
    EXPECT_EQ(attachment["mineType"].stringOr(), "image/jpeg");
    // The picture is encoded anew as JPEG, so the extension has to change with it: holiday.png
    // goes out as holiday.jpg.
    EXPECT_EQ(attachment["fileName"].stringOr(), "holiday.jpg");
    ASSERT_TRUE(attachment["data"].data());
    const auto& data = *attachment["data"].data();
    ASSERT_GE(data.size(), 2u);
    // FF D8 is the marker that opens a JPEG stream, so the data really is JPEG and not the PNG
    // under another name.
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8);
}

TEST_F(ItemExportTest, MailAttachmentOfOtherDocumentsIsTheDecryptedFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"notes.txt", "text/plain"},
        {"plan.pdf", "application/pdf"},
    };
    for (const auto& [name, mime] : cases) {
        // Both files hold plain text, even plan.pdf, so the type in the attachment cannot have
        // come from the content. The data must match the original byte for byte.
        auto item = committedFileItem(name, std::string("content of ") + name);
        ASSERT_TRUE(item) << name;
        auto attachment = Export::createAttachedFileForMail(*item);
        EXPECT_EQ(attachment["mineType"].stringOr(), mime) << name;
        EXPECT_EQ(attachment["fileName"].stringOr(), name);
        ASSERT_TRUE(attachment["data"].data()) << name;
        EXPECT_EQ(text(*attachment["data"].data()), std::string("content of ") + name);
    }
}

TEST_F(ItemExportTest, MailAttachmentOfAnUnsupportedDocumentIsTheNotSupportedCard) {
    auto item = committedFileItem("archive.unknownext", "bytes");
    ASSERT_TRUE(item);
    // The unknown extension makes the type kNotSupported. In that case a JPEG picture is attached
    // in place of the document's own bytes, and it is named like a card.
    ASSERT_EQ(item->docType(), DocumentType::kNotSupported);
    auto attachment = Export::createAttachedFileForMail(*item);
    EXPECT_EQ(attachment["mineType"].stringOr(), "image/jpeg");
    EXPECT_EQ(attachment["fileName"].stringOr(), Export::fileNameForCardExportInMail(*item) + ".jpg");
    ASSERT_TRUE(attachment["data"].data());
    EXPECT_EQ((*attachment["data"].data())[0], 0xFF);
}

TEST_F(ItemExportTest, MissingDocumentLeavesTheDataOut) {
    auto item = committedFileItem("notes.txt", "content");
    ASSERT_TRUE(item);
    // Taking the keys away after the commit makes the document unreadable while the item's name
    // and type remain known.
    unlockWithKeys({});
    auto attachment = Export::createAttachedFileForMail(*item);
    // The key is left out altogether instead of holding empty data, so a caller has to test for
    // "data" before using it. The type and the name are filled in regardless.
    EXPECT_FALSE(attachment.contains("data"));
    EXPECT_TRUE(attachment.contains("mineType"));
    EXPECT_TRUE(attachment.contains("fileName"));
}

}  // namespace kestrin::test
