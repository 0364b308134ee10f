// Files handed to the app become items of the chosen category together:
// their documents made durable in one pass and their records saved in one
// transaction; a file whose item cannot be stored keeps waiting.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "backup/FileImportManager.h"
#include "tests/items/ItemCommitFixture.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

class FileImportBatchTest : public ItemCommitTest {
protected:
    std::set<std::string> titlesInCategory() {
        std::set<std::string> titles;
        for (const auto& item : categoryIC()->itemICInCategory()) titles.insert(item->title().value_or(""));
        return titles;
    }
};

TEST_F(FileImportBatchTest, WaitingFilesBecomeItemsTogetherAndLeaveTheFolder) {
    FileImportManager manager(incoming);
    incomingFile("statement.pdf", std::string(3000, 's'));
    incomingFile("notes.txt", "some notes");
    ASSERT_TRUE(manager.containsFileToImport());

    EXPECT_EQ(manager.importFilesInCategoryIC(categoryIC()), (std::vector<std::string>{"notes", "statement"}))
        << "the names of the items made, in the order of their files";
    EXPECT_FALSE(manager.containsFileToImport()) << "imported files no longer wait";
    EXPECT_EQ(titlesInCategory(), (std::set<std::string>{"statement", "notes"}));
    for (const auto& item : categoryIC()->itemICInCategory()) {
        SCOPED_TRACE(item->title().value_or(""));
        EXPECT_TRUE(fs::exists(itemFolder(*local(), kCategoryID, *item->itemID()) / "file"));
    }
}

TEST_F(FileImportBatchTest, FilesWhoseDocumentsCannotBeStoredKeepWaitingAndMakeNoItem) {
    FileImportManager manager(incoming);
    const auto first = incomingFile("first.pdf", "first");
    const auto second = incomingFile("second.pdf", "second");
    // The disk refuses the second file's document, the first goes in.
    int documents = 0;
    platform::NSFileManager::setFaultBeforeRename(
        [&documents](const fs::path& target) { return target.filename() == "file" && ++documents == 2 ? EIO : 0; });

    EXPECT_EQ(manager.importFilesInCategoryIC(categoryIC()), std::vector<std::string>{"first"})
        << "only the item stored is named";
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second)) << "the file whose item failed still waits";
    EXPECT_EQ(titlesInCategory(), std::set<std::string>{"first"});

    // Once the disk works, the next import takes it.
    EXPECT_EQ(manager.importFilesInCategoryIC(categoryIC()), std::vector<std::string>{"second"});
    EXPECT_FALSE(manager.containsFileToImport());
    EXPECT_EQ(titlesInCategory(), (std::set<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace kestrin::test
