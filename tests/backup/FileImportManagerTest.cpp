/*
 * Follows files from the inbox or elsewhere into a waiting folder, and from there to an import, a
 * restore or removal. Documents can wait side by side, while a backup waits alone, and each
 * arrival may push out what waited before. Further tests cover the listing of a folder by document
 * type and the choice of an icon by extension. Most checks compare the names in the waiting folder
 * after a call, since that folder is where the manager's answers come from.
 */
#include "backup/FileImportManager.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "backup/FolderWatcher+Listing.h"
#include "items/NSString+UTI.h"
#include "platform/foundation/DeviceFolder.h"
#include "store/ErrorManagement.h"
#include "tests/support/TestDevice.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before a test hands it on. An existing file is overwritten.
    std::ofstream(path) << text;
}

class FileImportManagerTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        // The record of reports outlives a test, so it is emptied on both sides; tests that expect
        // a report would otherwise pass on an old one.
        ErrorManagement::clearRecordedReports();
        // A fresh manager on a folder below this test's root, so nothing waits at the start.
        manager = std::make_shared<FileImportManager>(root() / "waiting");
        inbox = platform::DeviceFolder::documents() / FileImportManager::kInboxFolder;
    }
    void TearDown() override {
        ErrorManagement::clearRecordedReports();
        TestDevice::TearDown();
    }
    // A file handed over from the app's inbox, as the system delivers it.
    bool receive(const std::string& name, const std::string& text = "content") {
        // Writes the file first, so each call delivers a new one even if an earlier file of that
        // name was moved away.
        writeFile(inbox / name, text);
        return manager->moveFileInPrepareForImportFromPath(inbox / name, name);
    }
    // A set makes the comparison independent of the order in which the directory is read. The
    // folder has to exist, or the iterator throws.
    std::set<std::string> waiting() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(manager->tempFileDirectory()))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::shared_ptr<FileImportManager> manager;
    fs::path inbox;
};

TEST_F(FileImportManagerTest, TwoPDFsAreOfferedOnOneBulletLine) {
    ASSERT_TRUE(receive("a.pdf"));
    ASSERT_TRUE(receive("b.pdf"));
    EXPECT_TRUE(manager->containsFileToImport());
    EXPECT_FALSE(manager->containsBackupFile());
    // The wording is taken from the document type, so the test fixes the layout of the line
    // (bullet, count, plural) and not the text itself.
    const std::string pdfs = UTI::documentType("a.pdf").localizedPluralDescription();
    EXPECT_EQ(manager->importDocumentPopUpMessage(),
              std::string(FileImportManager::kFileImportTitle) + "\n• 2 " + pdfs + "\n");
    EXPECT_FALSE(fs::exists(inbox / "a.pdf")) << "a file of the inbox is moved";
}

TEST_F(FileImportManagerTest, ABackupReplacesWhatWaitsAndADocumentReplacesAWaitingBackup) {
    struct Step {
        const char* arrives;
        std::set<std::string> waitingAfter;
        bool offersBackup;
    };
    // The rows build on each other through one manager and cannot be reordered: a.pdf and b.pdf
    // gather, old.vqbx removes both, new.vqbd removes old.vqbx, and c.pdf removes new.vqbd.
    const std::vector<Step> steps = {
        {"a.pdf", {"a.pdf"}, false},
        {"b.pdf", {"a.pdf", "b.pdf"}, false},
        {"old.vqbx", {"old.vqbx"}, true},
        {"new.vqbd", {"new.vqbd"}, true},
        {"c.pdf", {"c.pdf"}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.arrives);
        ASSERT_TRUE(receive(step.arrives));
        EXPECT_EQ(waiting(), step.waitingAfter);
        EXPECT_EQ(manager->containsBackupFile(), step.offersBackup);
        if (step.offersBackup) {
            EXPECT_EQ(manager->importDocumentPopUpMessage(), FileImportManager::kBackupImportTitle);
        }
    }
}

TEST_F(FileImportManagerTest, ClearEmptiesTheFolderAndTheBackupLeavesForTheTemporaryFolder) {
    ASSERT_TRUE(receive("a.pdf"));
    manager->clear();
    EXPECT_FALSE(manager->containsFileToImport());
    EXPECT_TRUE(waiting().empty());

    ASSERT_TRUE(receive("vault.vqbx", "archive"));
    // Unlike waitingBackupFile, this call takes the backup out of the waiting folder: the returned
    // path exists, and a second call finds nothing.
    const auto opened = manager->prepareBackupToBeOpen();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->filename(), "vault.vqbx");
    EXPECT_TRUE(fs::exists(*opened));
    EXPECT_FALSE(manager->containsFileToImport());
    EXPECT_FALSE(manager->prepareBackupToBeOpen()) << "nothing else waits";
}

// A backup listed on the restore screens stays where it waits until it has
// been restored: looking at it moves nothing, and only a file of the waiting
// folder can be removed as restored.
TEST_F(FileImportManagerTest, AWaitingBackupStaysUntilItIsRemovedAsRestored) {
    EXPECT_FALSE(manager->waitingBackupFile());
    ASSERT_TRUE(receive("a.pdf"));
    EXPECT_FALSE(manager->waitingBackupFile()) << "a document is no backup";
    ASSERT_TRUE(receive("vault.vqbx", "archive"));
    const auto waitingBackup = manager->waitingBackupFile();
    ASSERT_TRUE(waitingBackup);
    EXPECT_EQ(*waitingBackup, manager->tempFileDirectory() / "vault.vqbx");
    EXPECT_EQ(manager->waitingBackupFile(), waitingBackup) << "looking at it twice moves nothing";
    EXPECT_EQ(waiting(), std::set<std::string>{"vault.vqbx"});

    writeFile(root() / "elsewhere" / "vault.vqbx", "archive");
    // Three paths that must be refused: the waiting name in another folder, which a comparison by
    // name alone would accept, a name in the waiting folder that does not exist, and the folder
    // itself, whose removal would take all waiting files with it.
    for (const fs::path& other : {root() / "elsewhere" / "vault.vqbx", manager->tempFileDirectory() / "none.vqbx",
                                  manager->tempFileDirectory()}) {
        SCOPED_TRACE(other.string());
        EXPECT_FALSE(manager->removeWaitingFile(other));
    }
    EXPECT_TRUE(fs::exists(root() / "elsewhere" / "vault.vqbx")) << "only waiting files are removed";
    // The refused calls must leave the backup waiting as well.
    EXPECT_TRUE(manager->containsBackupFile());

    EXPECT_TRUE(manager->removeWaitingFile(*waitingBackup));
    EXPECT_FALSE(manager->containsFileToImport());
    EXPECT_FALSE(manager->waitingBackupFile());
}

TEST_F(FileImportManagerTest, NamesAreOnePlainComponentAndOutsideFilesAreCopied) {
    writeFile(root() / "elsewhere" / "photo.jpg", "picture");
    // The source is a readable file each time, so the name is the one cause for a refusal.
    // "../escape.pdf" would lead from root/waiting to root/escape.pdf, the place checked after the
    // loop.
    for (const std::string name : {"..", "../escape.pdf", "a/b.pdf", "", ".hidden.pdf", "."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(manager->moveFileInPrepareForImportFromPath(root() / "elsewhere" / "photo.jpg", name));
    }
    EXPECT_FALSE(fs::exists(root() / "escape.pdf"));
    EXPECT_FALSE(ErrorManagement::recordedReports().empty()) << "a refusal is reported";

    // The same source goes in once its name is plain, which confirms that the refusals above were
    // due to the names.
    ASSERT_TRUE(manager->moveFileInPrepareForImportFromPath(root() / "elsewhere" / "photo.jpg", "photo.jpg"));
    EXPECT_TRUE(fs::exists(root() / "elsewhere" / "photo.jpg")) << "a file outside the inbox is never touched";
    EXPECT_EQ(waiting(), (std::set<std::string>{"photo.jpg"}));

    // A file that cannot be read leaves what waited.
    EXPECT_FALSE(manager->moveFileInPrepareForImportFromPath(root() / "missing.vqbx", "missing.vqbx"));
    // An arriving backup normally clears the folder. That photo.jpg is still there shows that a
    // failed arrival does not cost what waited.
    EXPECT_EQ(waiting(), (std::set<std::string>{"photo.jpg"}));

    // A link, in the inbox or outside it, is refused and left where it is.
    writeFile(root() / "secret.key", "key");
    // Nothing was received in this test, so the inbox may not exist yet, and a link needs its
    // folder.
    fs::create_directories(inbox);
    for (const fs::path& link : {inbox / "linked.pdf", root() / "elsewhere" / "linked.pdf"}) {
        SCOPED_TRACE(link.string());
        fs::create_symlink(root() / "secret.key", link);
        EXPECT_FALSE(manager->moveFileInPrepareForImportFromPath(link, "linked.pdf"));
        // symlink_status looks at the link itself; a plain status would follow it to secret.key
        // and say nothing about the link.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    }
    EXPECT_EQ(waiting(), (std::set<std::string>{"photo.jpg"}));
}

TEST_F(FileImportManagerTest, FoldersAreNotOffered) {
    // A folder with a package extension, which the listing below counts as a document, is still
    // nothing to import.
    fs::create_directories(manager->tempFileDirectory() / "Slides.key");
    fs::create_directories(manager->tempFileDirectory() / "Other folder");
    EXPECT_FALSE(manager->containsFileToImport()) << "the import skips folders, so they are not offered";
    // With one real file waiting there is a message to build, and it must leave the folder out.
    ASSERT_TRUE(receive("a.pdf"));
    EXPECT_EQ(manager->fileImportMessage().find("Slides"), std::string::npos);
}

TEST_F(FileImportManagerTest, ListingsKeepFilesAndPackagesSortedByName) {
    const fs::path folder = root() / "Documents-listing";
    for (const char* name : {"b.pdf", "a.pdf", "c.jpg", ".hidden.pdf", "old.vqbx"}) writeFile(folder / name, "x");
    // Folders count by extension: the two decks are listed as packages, the plain folder is not.
    for (const char* name : {"Deck.key", "Deck2.keynote", "Plain folder"}) fs::create_directories(folder / name);
    const auto files = Listing::urlFilesAtPath(folder);
    ASSERT_TRUE(files);
    std::set<std::string> names;
    for (const auto& f : *files) names.insert(f.filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"a.pdf", "b.pdf", "c.jpg", "old.vqbx", "Deck.key", "Deck2.keynote"}));
    // The name serves to pick the type; no file x.pdf has to exist.
    const auto pdfs = Listing::urlFileOfDocumentTypeAtPath(folder, UTI::documentType("x.pdf"));
    ASSERT_EQ(pdfs.size(), 2u);
    // The files were created with b.pdf first, so this order comes from sorting and not from
    // creation.
    EXPECT_EQ(pdfs[0].filename(), "a.pdf");
    EXPECT_EQ(pdfs[1].filename(), "b.pdf");
    const auto decks = Listing::urlFileOfDocumentTypeAtPath(folder, UTI::documentType("x.key"));
    ASSERT_EQ(decks.size(), 2u) << "key and keynote packages alike";
    EXPECT_EQ(decks[1].filename(), "Deck2.keynote");
    const auto types = Listing::documentTypesAtPath(folder);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end(),
                               [](const auto& a, const auto& b) { return a.orderKey() < b.orderKey(); }));

    // A folder that cannot be read gives no list at all, which differs from the empty list of an
    // empty folder, and leaves a report.
    EXPECT_FALSE(Listing::urlFilesAtPath(root() / "no-such-folder"));
    ASSERT_FALSE(ErrorManagement::recordedReports().empty());
}

TEST_F(FileImportManagerTest, DocumentIconsByExtension) {
    // Extensions come without their dot and in either case, as "DOC" shows. Unknown ones such as
    // "zip" and the empty one share the fallback icon.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"docx", "doctypeIcon_MSWord.png"}, {"DOC", "doctypeIcon_MSWord.png"},
        {"xls", "doctypeIcon_MSExcel.png"}, {"pptx", "doctypeIcon_MSPowerpoint.png"},
        {"pages", "doctypeIcon_Pages.png"}, {"numbers", "doctypeIcon_Numbers.png"},
        {"key", "doctypeIcon_Keynote.png"}, {"keynote", "doctypeIcon_Keynote.png"},
        {"txt", "doctypeIcon_txt.png"},     {"zip", "doctypeIcon_other.png"},
        {"", "doctypeIcon_other.png"},
    };
    for (const auto& [ext, icon] : cases) EXPECT_EQ(Listing::thumbnailIconForPathExtension(ext), icon) << ext;
}

}  // namespace
}  // namespace kestrin::test
