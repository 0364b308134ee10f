/*
 * Checks how a file name leads to a document type and a type identifier, which files are accepted,
 * and how a folder is searched for one type. The type numbers run from 1 to 10, with 10 for a file
 * that is not supported. Backups and card scans go by exact spelling, while acceptance goes by the
 * type identifier, so the two answers can differ for one file. The ordered identifier lists tie
 * both sides together.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "items/DocumentType.h"
#include "items/NSString+UTI.h"
#include "platform/foundation/NSFileManager.h"
#include "store/ErrorManagement.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using DocumentTypeTest = TestDevice;

TEST_F(DocumentTypeTest, TypeOfAPath) {
    struct Case {
        const char* path;
        // The numbers are those keyed in the table of descriptions further down: 2 is a picture, 3
        // and 4 are card scans, 5 a PDF, 6 a movie, 7 another document, 8 a backup.
        int32_t type;
    };
    // A card scan needs the exact file name, whatever its folder: "dir/scan.jpg" is 3, but
    // "scan.JPG" misses on case and falls back to plain picture, 2. A name that only starts with a
    // dot, like ".hidden", has no extension.
    const std::vector<Case> cases = {
        // No extension, or an empty one.
        {"README", 10},
        {"folder/archive.", 10},
        {".hidden", 10},
        // Backups: the exact extension only.
        {"b.vqbx", 8},
        {"b.vqbd", 8},
        {"b.vqbz", 8},
        {"b.vqbu", 8},
        {"b.vqbk", 8},
        {"b.VQBX", 10},
        {"b.Vqbd", 10},
        // Pictures, whatever the case of the extension; card scans by exact file name.
        {"photo.jpg", 2},
        {"photo.JPG", 2},
        {"photo.jpeg", 2},
        {"p.png", 2},
        {"p.gif", 2},
        {"p.tiff", 2},
        {"p.bmp", 2},
        {"p.ico", 2},
        {"p.tga", 2},
        {"p.icns", 2},
        {"p.jp2", 2},
        {"dir/scan.jpg", 3},
        {"scan.png", 3},
        {"scan.JPG", 2},
        {"Scan.jpg", 2},
        {"scan.gif", 2},
        {"x/scanDoubleFace.jpg", 4},
        {"scanDoubleFace.png", 2},
        {"scandoubleface.jpg", 2},
        // Pictures outside the picture list.
        {"p.heic", 10},
        {"p.webp", 10},
        // Documents, PDF, movies.
        {"letter.docx", 7},
        {"letter.doc", 7},
        {"sheet.xlsx", 7},
        {"sheet.xls", 7},
        {"deck.pptx", 7},
        {"deck.ppt", 7},
        {"novel.pages", 7},
        {"budget.numbers", 7},
        {"talk.key", 7},
        {"notes.txt", 7},
        {"page.html", 7},
        {"data.csv", 7},
        {"readme.md", 7},
        {"r.rtf", 7},
        {"manual.pdf", 5},
        {"manual.PDF", 5},
        {"film.mov", 6},
        {"film.mp4", 6},
        {"film.m4v", 6},
        {"film.avi", 6},
        {"film.3gp", 6},
        {"film.mpg", 6},
        // Known but in no list, and unknown.
        {"song.mp3", 10},
        {"a.zip", 10},
        {"a.xyz", 10},
        {"items.vqis", 10},
    };
    for (const auto& c : cases) EXPECT_EQ(UTI::documentType(c.path).docType(), c.type) << c.path;

    // The identifier lookup ignores the case of the extension, unlike the test for backups in the
    // table above.
    EXPECT_EQ(UTI::UTI("a.JPG"), "public.jpeg");
    EXPECT_EQ(UTI::UTI("b.vqbx"), "com.tarsell.kestrin.backup.vqbx");
    // An unknown extension and a missing one both give no identifier, so callers cannot tell the
    // two apart from this answer.
    EXPECT_FALSE(UTI::UTI("a.xyz"));
    EXPECT_FALSE(UTI::UTI("none"));
    // Sharing files, type 9, use the same identifier list as backups.
    EXPECT_TRUE(UTI::utiConformToDocType("com.tarsell.kestrin.backup.vqbd", 9));
    // Plain text is a kind of public.text, the last of the 16 document identifiers.
    EXPECT_TRUE(UTI::utiConformToDocType("public.plain-text", 7));
    // Types 3 and 1 have no identifier list, so nothing conforms to them, not even a picture in
    // the case of a scan.
    EXPECT_FALSE(UTI::utiConformToDocType("public.jpeg", 3));
    EXPECT_FALSE(UTI::utiConformToDocType("public.jpeg", 1));
}

TEST_F(DocumentTypeTest, SupportedListsInTheirOrder) {
    const auto withoutBackups = UTI::listOfSupportedUTIWithBackup(false);
    const auto withBackups = UTI::listOfSupportedUTI();
    // One PDF identifier, 16 documents, 12 pictures and one for movies make 30; the 5 backups
    // bring it to 35.
    ASSERT_EQ(withoutBackups.size(), 30u);
    ASSERT_EQ(withBackups.size(), 35u);
    // PDF, the 16 documents, (the 5 backups,) the 12 pictures, the movies.
    EXPECT_EQ(withoutBackups.front(), "com.adobe.pdf");
    // Documents take indexes 1 to 16, pictures 17 to 28, and the movie identifier closes the list
    // at 29.
    EXPECT_EQ(withoutBackups[1], "org.openxmlformats.wordprocessingml.document");
    EXPECT_EQ(withoutBackups[16], "public.text");
    EXPECT_EQ(withoutBackups[17], "public.jpeg");
    EXPECT_EQ(withoutBackups[28], "com.truevision.tga-image");
    EXPECT_EQ(withoutBackups.back(), "public.movie");
    // The backups go in at 17 to 21 and push the first picture from 17 to 22. The documents before
    // them keep their places.
    EXPECT_EQ(withBackups[17], "com.tarsell.kestrin.backup.vqbk");
    EXPECT_EQ(withBackups[21], "com.tarsell.kestrin.backup.vqbd");
    EXPECT_EQ(withBackups[22], "public.jpeg");
    // The same lists, cut at their joins.
    std::vector<std::string> joined = UTI::PDFUTI();
    for (const auto& part : {UTI::otherUTI(), UTI::backupUTI(), UTI::imageUTI(), UTI::videoUTI()})
        joined.insert(joined.end(), part.begin(), part.end());
    EXPECT_EQ(joined, withBackups);

    struct ListCase {
        int docType;
        // No list is different from an empty one: types without identifiers, and numbers outside 1
        // to 10, must give no value.
        std::optional<std::vector<std::string>> list;
    };
    const std::vector<ListCase> lists = {
        {1, std::nullopt},         {2, UTI::imageUTI()},      {3, std::nullopt},    {4, std::nullopt},
        {5, UTI::PDFUTI()},        {6, UTI::videoUTI()},      {7, UTI::otherUTI()}, {8, UTI::backupUTI()},
        {9, UTI::backupUTI()},     {10, std::nullopt},        {0, std::nullopt},    {-1, std::nullopt},
    };
    for (const auto& c : lists) EXPECT_EQ(UTI::listOfUTIForDocType(c.docType), c.list) << c.docType;
}

TEST_F(DocumentTypeTest, FilesTheVaultAccepts) {
    struct Case {
        const char* path;
        bool supported;
    };
    // "b.VQBX" is accepted here although its document type is 10, since acceptance goes by the
    // identifier. ".vqbx" is refused because the whole name counts as a name without extension.
    const std::vector<Case> cases = {
        {"a.pdf", true},   {"a.jpg", true},   {"a.PNG", true},   {"a.icns", true},  {"page.html", true},
        {"notes.txt", true}, {"film.mov", true}, {"film.mp4", true}, {"deck.key", true}, {"b.vqbx", true},
        // The backup identifiers are known whatever the case of the extension.
        {"b.VQBX", true},  {"song.mp3", false}, {"a.zip", false},  {"a.xyz", false},  {"README", false},
        {".vqbx", false},  {"items.vqis", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UTI::isFileSupported(c.path), c.supported) << c.path;
}

TEST_F(DocumentTypeTest, KeysDescriptionsAndEquality) {
    struct Case {
        int32_t type;
        const char* key;
        const char* singular;
        const char* plural;
    };
    // The numbers 0 and 11 lie just outside the range: they take the first type's key but have
    // empty descriptions.
    const std::vector<Case> cases = {
        {1, "DocumentTypeStandardCard", "card", "cards"},
        {2, "DocumentTypeImage", "picture", "pictures"},
        {3, "DocumentTypeScanImage", "picture", "pictures"},
        {4, "DocumentTypeScanDoubleImage", "picture", "pictures"},
        {5, "DocumentTypePDF", "PDF", "PDFs"},
        {6, "DocumentTypeVideo", "video", "videos"},
        {7, "DocumentTypeOther", "file", "files"},
        {8, "DocumentTypeBackup", "Backup", "Backups"},
        {9, "DocumentTypeSharing", "Sharing file", "Sharing files"},
        {10, "DocumentTypeNotSupported", "file not supported", "files not supported"},
        {0, "DocumentTypeStandardCard", "", ""},
        {11, "DocumentTypeStandardCard", "", ""},
    };
    for (const auto& c : cases) {
        auto type = DocumentType::documentOfType(c.type);
        EXPECT_EQ(type.key(), c.key) << c.type;
        EXPECT_EQ(type.localizedSingularDescription(), c.singular) << c.type;
        EXPECT_EQ(type.localizedPluralDescription(), c.plural) << c.type;
        EXPECT_EQ(type.orderKey(), c.type);
        // Only type 2 counts as a picture. The scans, 3 and 4, are described with the same word
        // and still answer no.
        EXPECT_EQ(type.isPicture(), c.type == 2);
        EXPECT_EQ(type.isVideo(), c.type == 6);
        EXPECT_EQ(type.isBackup(), c.type == 8);
        EXPECT_EQ(type.isSharing(), c.type == 9);
        EXPECT_EQ(type.isNotSupported(), c.type == 10);
    }
    // Equality goes by the type number, so two types with the same descriptions stay different.
    EXPECT_FALSE(DocumentType::documentOfType(3).isEqual(DocumentType::documentOfType(2)));
    EXPECT_TRUE(DocumentType::documentOfType(3).isEqual(DocumentType::documentOfType(3)));
}

TEST_F(DocumentTypeTest, FilesOfATypeInAFolder) {
    const auto folder = root() / "inbox";
    // This one call makes the folder and, inside it, a folder whose name ends in .pdf.
    std::filesystem::create_directories(folder / "sub.pdf");
    for (const char* name : {"a.pdf", "b.PDF", "c.jpg", "scan.jpg", "backup.vqbx", "notes"})
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / name, platform::toBytes("x")));
    // A directory listing comes in no promised order, so results with several names are sorted
    // before they are compared.
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    // The search goes by name only: the folder "sub.pdf" is listed with the files, and "b.PDF"
    // matches despite its case.
    EXPECT_EQ(sorted(DocumentType::documentOfType(5).documentOfTypeAtPath(folder)),
              (std::vector<std::string>{"a.pdf", "b.PDF", "sub.pdf"}));
    // The scan has a .jpg extension too but belongs to type 3, so it does not appear among the
    // pictures.
    EXPECT_EQ(DocumentType::documentOfType(2).documentOfTypeAtPath(folder), (std::vector<std::string>{"c.jpg"}));
    EXPECT_EQ(DocumentType::documentOfType(3).documentOfTypeAtPath(folder), (std::vector<std::string>{"scan.jpg"}));
    EXPECT_EQ(DocumentType::documentOfType(8).documentOfTypeAtPath(folder), (std::vector<std::string>{"backup.vqbx"}));

    // Earlier reports are cleared so that the count below holds the missing folder's report and
    // nothing else.
    ErrorManagement::clearRecordedReports();
    // A folder that cannot be read gives an empty result and one recorded report, so the caller
    // sees the same list as for a folder without matches.
    EXPECT_TRUE(DocumentType::documentOfType(5).documentOfTypeAtPath(root() / "missing").empty());
    ASSERT_EQ(ErrorManagement::recordedReports().size(), 1u);
    EXPECT_EQ(ErrorManagement::recordedReports()[0].context, "DocumentType");
}

}  // namespace
}  // namespace kestrin::test
