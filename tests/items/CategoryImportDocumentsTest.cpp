#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "tests/items/CategoryCardsFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using CIC = CategoryInteractionController;

// A saved record of the database file, as a run started after a kill reads it.
struct SavedItem {
    std::string itemID;
    bool namesDocument = false;
};

// Items copied into a category while the copy stops at one of its file
// steps, as a process killed there would: the records a later run would read
// back must each have their documents in place.
class CategoryImportDocumentsTest : public CategoryCardsTest {
protected:
    void SetUp() override {
        CategoryCardsTest::SetUp();
        addCategory(*local(), "SRC", 4);
        addCategory(*local(), "DST", 5);
        save(*local());
        source = categoryIC("SRC");
        addCardsAndDocument(source, document);
        ASSERT_EQ(source->itemCount(), 3);
    }

    void TearDown() override {
        platform::NSFileManager::setFaultBeforeCopy(nullptr);
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        CategoryCardsTest::TearDown();
    }

    // The records of the category saved in the store's database file, read
    // through a connection of its own (unsaved changes of the context are
    // lost in a kill, so they are not looked at).
    static std::vector<SavedItem> savedItems(const ContextObject& store, const std::string& categoryID) {
        std::vector<SavedItem> items;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(store.dataBasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return items;
        }
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* query = nullptr;
        const char* sql = "SELECT \"ITEM_ID\", \"ENC_FILE_NAME\" IS NOT NULL FROM \"ITEM\" WHERE \"CAT_NAME\" = ?";
        if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(query, 1, categoryID.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(query) == SQLITE_ROW)
                items.push_back({reinterpret_cast<const char*>(sqlite3_column_text(query, 0)),
                                 sqlite3_column_int(query, 1) != 0});
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        return items;
    }

    // The saved records of the category whose information file or document
    // is not in place.
    static std::vector<std::string> savedWithoutTheirFiles(const ContextObject& store, const std::string& categoryID) {
        std::vector<std::string> broken;
        for (const auto& item : savedItems(store, categoryID)) {
            auto present = [&](int type) {
                auto url = file_structure::URLForItem(item.itemID, categoryID, type, store);
                std::error_code ec;
                return url && fs::is_regular_file(*url, ec);
            };
            if (!present(FileTypeItemInfo) || (item.namesDocument && !present(FileTypeFileDocument)))
                broken.push_back(item.itemID);
        }
        return broken;
    }

    // Temporary names left in the category's folders, store and cache tree.
    static std::vector<fs::path> temporariesIn(const ContextObject& store, const std::string& categoryID) {
        std::vector<fs::path> found;
        for (bool cache : {false, true}) {
            auto folder = file_structure::URLForCategoryDir(categoryID, store, cache);
            std::error_code ec;
            if (!folder || !fs::exists(*folder, ec)) continue;
            for (fs::recursive_directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
                if (it->path().filename().string().find(platform::NSFileManager::kAtomicWriteSuffix) !=
                    std::string::npos)
                    found.push_back(it->path());
        }
        return found;
    }

    std::vector<std::shared_ptr<ITEM>> sourceItems() const { return source->itemInCategory(); }

    const platform::Bytes document = platform::toBytes("%PDF-1.4 the document's own bytes");
    std::shared_ptr<CIC> source;
};

TEST_F(CategoryImportDocumentsTest, ACopyStoppedAtAnyFileLeavesEachItemWholeOrAbsent) {
    enum class Step { Copy, Rename };
    struct Case {
        Step step;
        int stopAt;  // the file step of the copy that does not happen
    };
    std::vector<Case> cases;
    for (int n = 1; n <= 4; ++n) cases.push_back({Step::Copy, n});
    for (int n = 1; n <= 12; ++n) cases.push_back({Step::Rename, n});

    for (const auto& c : cases) {
        SCOPED_TRACE((c.step == Step::Copy ? "copy " : "rename ") + std::to_string(c.stopAt));
        // A fresh destination for each case.
        const std::string destinationID = "DST-" + std::to_string(static_cast<int>(c.step)) + "-" +
                                          std::to_string(c.stopAt);
        addCategory(*local(), destinationID, 6);
        save(*local());
        auto destination = categoryIC(destinationID);
        ASSERT_TRUE(destination);
        const std::string marker = "c_" + destinationID;

        int steps = 0;
        bool stopped = false;
        std::vector<std::string> brokenAtTheStop{"not reached"};
        auto hook = [&](const fs::path& target) {
            if (stopped || target.string().find(marker) == std::string::npos || ++steps < c.stopAt) return 0;
            // The process is killed here: what is saved now is what a later run finds.
            stopped = true;
            brokenAtTheStop = savedWithoutTheirFiles(*local(), destinationID);
            // What is left under a temporary name is swept by the next launch.
            for (const auto& temporary : temporariesIn(*local(), destinationID))
                EXPECT_TRUE(platform::NSFileManager::isAtomicWriteLeftoverName(temporary.filename().string()))
                    << temporary;
            return EIO;
        };
        if (c.step == Step::Copy)
            platform::NSFileManager::setFaultBeforeCopy(hook);
        else
            platform::NSFileManager::setFaultBeforeRename(hook);
        const bool everything = destination->importItemsCopyOption(sourceItems(), true);
        platform::NSFileManager::setFaultBeforeCopy(nullptr);
        platform::NSFileManager::setFaultBeforeRename(nullptr);

        // Copying the document takes at least one step of each kind.
        if (c.stopAt == 1) {
            EXPECT_TRUE(stopped);
        }
        if (stopped) {
            EXPECT_TRUE(brokenAtTheStop.empty()) << "a record saved before its documents were in place";
            EXPECT_FALSE(everything);
        }
        EXPECT_TRUE(savedWithoutTheirFiles(*local(), destinationID).empty());
        EXPECT_TRUE(temporariesIn(*local(), destinationID).empty());
        // The source is untouched by a copy.
        EXPECT_EQ(source->itemCount(), 3);
        if (!stopped) continue;

        // Another try brings every item in, each once and whole.
        const auto before = savedItems(*local(), destinationID).size();
        EXPECT_TRUE(destination->importItemsCopyOption(sourceItems(), true));
        EXPECT_EQ(savedItems(*local(), destinationID).size(), before + 3);
        EXPECT_TRUE(savedWithoutTheirFiles(*local(), destinationID).empty());
        bool documentFound = false;
        for (const auto& itemIC : destination->itemICInCategory())
            if (auto clear = itemIC->fileNotEncryptedOnDisk(false)) {
                EXPECT_EQ(platform::NSFileManager::contentsAtPath(*clear), document);
                documentFound = true;
            }
        EXPECT_TRUE(documentFound);
    }
}

TEST_F(CategoryImportDocumentsTest, AnItemWithoutItsDocumentIsSkippedAndTheRestArrives) {
    // The file item's document is gone, as for an item saved before its document.
    for (const auto& itemIC : source->itemICInCategory())
        if (itemIC->hasFileDocument()) {
            auto url = itemIC->urlForFileType(FileTypeFileDocument);
            ASSERT_TRUE(url && fs::remove(*url));
        }
    struct Case {
        bool copyOption;
        bool answer;  // a copy loses nothing by the skip; a move is not complete without it
        std::vector<std::string> leftInSource;
    };
    const std::vector<Case> cases{
        {true, true, {"First card", "Second card", "report.pdf"}},
        {false, false, {"report.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copyOption ? "copy" : "move");
        const std::string destinationID = c.copyOption ? "DST-COPY" : "DST-MOVE";
        addCategory(*local(), destinationID, 7);
        save(*local());
        auto destination = categoryIC(destinationID);
        ASSERT_TRUE(destination);
        EXPECT_EQ(destination->importItemsCopyOption(sourceItems(), c.copyOption), c.answer);
        EXPECT_EQ(titles(*destination), (std::vector<std::string>{"First card", "Second card"}));
        EXPECT_TRUE(savedWithoutTheirFiles(*local(), destinationID).empty());
        EXPECT_EQ(titles(*source), c.leftInSource);
    }
}

}  // namespace
}  // namespace kestrin::test
