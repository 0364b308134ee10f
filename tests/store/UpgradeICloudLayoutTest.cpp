/*
 * Upgrades a store from the flat layout, with one folder per document type, to the layout that
 * files documents by category and item, and checks what is on disk before and after. flatStore
 * builds the old layout, upgradeContext converts it by moving or copying, and a recording writer
 * catches the key records in a map instead of writing key files. The legacy and new path helpers
 * then show where each document ended up. The store's name matters: the tests expect key files and
 * a warning for an iCloud name, and neither for "Default".
 */
#include <map>

#include "crypto/iCloudKeyManagement.h"
#include "platform/foundation/PropertyList.h"
#include "store/ContextManagement+Upgrade_iCloud2.h"
#include "store/KEYS.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// A store in the earlier flat layout, made here: the records in the
// database, every document in the folder of its type, key records as KEYS rows.
class UpgradeICloudLayoutTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        container = root() / "cloud-container";
        fs::create_directories(container);
        // The container is configured after the base set-up, because that resets the shared
        // instances.
        iCloudKeyManagement::sharedInstance()->setICloudPath(container.string(), {});
    }

    // Builds one category, two items, one key record for another device and five documents. The
    // records are saved before the documents are written. ITEM2 gets no FileTypeFileDocument, so
    // the upgrade also meets an item without a document of a type that isFileTypeMandatory reports
    // as mandatory.
    std::shared_ptr<ContextObject> flatStore(const std::string& name) {
        auto store = openStore(name);
        addCategory(*store, "CAT", 1);
        addItem(*store, "ITEM1", "CAT");
        addItem(*store, "ITEM2", "CAT");
        auto key = std::dynamic_pointer_cast<KEYS>(store->moc()->insertNewObjectForEntityForName(KEYS::kEntityName));
        key->setdevice_UUID(std::string("OLD-DEVICE"));
        key->setdevice_type(std::string("iPhone"));
        key->setenc_key(platform::toBytes("sealed-key"));
        key->setlastUpdated(platform::Date::now());
        save(*store);
        legacy(*store, "ITEM1", FileTypeItemInfo, "info-1");
        legacy(*store, "ITEM1", FileTypeItemIcon, "icon-1");
        legacy(*store, "ITEM1", FileTypeFileDocument, "document-1");
        legacy(*store, "ITEM2", FileTypeItemInfo, "info-2");
        legacy(*store, "ITEM2", FileTypeFileDocument2, "second-document-2");
        return store;
    }

    void legacy(ContextObject& store, const std::string& item, int type, const std::string& content) {
        auto path = EncFileManagement::DEPRECATED_getPathForItem(item, type, store, true);
        ASSERT_TRUE(path);
        writeFile(*path, content);
    }
    // The path is dereferenced without a check, so the item and type must resolve to one. Unlike
    // legacy, which is about to write a file, the lookups pass false as the last argument.
    static fs::path legacyPath(ContextObject& store, const std::string& item, int type) {
        return *EncFileManagement::DEPRECATED_getPathForItem(item, type, store, false);
    }
    // Without an item the path is the type's folder itself, which lets a test check that the whole
    // folder is gone or kept.
    static fs::path legacyFolder(ContextObject& store, int type) {
        return *EncFileManagement::DEPRECATED_getPathForItem(std::nullopt, type, store, false);
    }
    // The category is fixed to "CAT", the only one flatStore makes; an item in another category
    // would need its own path.
    static fs::path newPath(ContextObject& store, const std::string& item, int type) {
        return *file_structure::URLForItem(item, "CAT", type, store);
    }
    static size_t itemCount(ContextObject& store) {
        return ContextManagement::sharedInstance()->itemCountInContext(store, nullptr);
    }

    // The key records handed to the writer, by device.
    struct KeyRecord {
        fs::path url;
        platform::Bytes encryptedKey;
        std::string deviceType;
    };
    // Returns true for each record, so the upgrade sees every key as written. The map is keyed by
    // device: a second record for the same device would replace the first, so a count of 1 does
    // not prove a single call. The lambda holds this fixture and must not outlive it.
    Upgrade_iCloud2::KeyRecordWriter recordingWriter() {
        return [this](const fs::path& url, const platform::Bytes& key, const std::string& device,
                      const std::string& type, const std::string&, const std::string&) {
            written[device] = {url, key, type};
            return true;
        };
    }

    fs::path container;
    std::map<std::string, KeyRecord> written;
};

TEST_F(UpgradeICloudLayoutTest, MovingConvertsTheStoreWithNothingLost) {
    auto store = flatStore("iCloudLEGACY");
    // Checked first, so that the false expected after the upgrade shows a change and not a store
    // that never needed one.
    ASSERT_TRUE(Upgrade_iCloud2::contextNeedUpgrade(*store));
    // The second argument chooses the mode: true moves the documents and removes the old folders,
    // false copies them.
    EXPECT_TRUE(Upgrade_iCloud2::upgradeContext(store, true, recordingWriter()));

    EXPECT_EQ(itemCount(*store), 2u);
    EXPECT_EQ(readFile(newPath(*store, "ITEM1", FileTypeItemIcon)), "icon-1");
    EXPECT_EQ(readFile(newPath(*store, "ITEM1", FileTypeFileDocument)), "document-1");
    EXPECT_EQ(readFile(newPath(*store, "ITEM2", FileTypeFileDocument2)), "second-document-2");
    // The information files of the new tree are the records' forms.
    auto info = platform::PropertyList::readFile(newPath(*store, "ITEM1", FileTypeItemInfo));
    // The old file held the bare text "info-1", which has no "class" entry. Finding "ITEM" there
    // shows the file was made from the record, not carried over.
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["class"].stringOr(), "ITEM");
    EXPECT_TRUE(fs::exists(*file_structure::URLForCategoryInfo("CAT", *store)));
    for (int type : {FileTypeFileDocument, FileTypeFileDocument2, FileTypeItemIcon, FileTypeItemInfo})
        EXPECT_FALSE(fs::exists(legacyFolder(*store, type))) << type;

    EXPECT_FALSE(Upgrade_iCloud2::contextNeedUpgrade(*store));
    // The key record went to the writer as an earlier iCloud key file.
    ASSERT_EQ(written.count("OLD-DEVICE"), 1u);
    // The count asserted above matters here, since indexing the map with a missing device would
    // insert an empty record.
    EXPECT_EQ(written["OLD-DEVICE"].url, container / "iCloudKeys" / "OLD-DEVICE.plist");
    EXPECT_EQ(written["OLD-DEVICE"].encryptedKey, platform::toBytes("sealed-key"));
    EXPECT_EQ(written["OLD-DEVICE"].deviceType, "iPhone");
    EXPECT_TRUE(Upgrade_iCloud2::needWarningUserOfUpgradingOtherDevice());
}

TEST_F(UpgradeICloudLayoutTest, CopyingKeepsTheEarlierLayout) {
    auto store = flatStore("Default");
    EXPECT_TRUE(Upgrade_iCloud2::upgradeContext(store, false, recordingWriter()));
    EXPECT_EQ(readFile(newPath(*store, "ITEM1", FileTypeFileDocument)), "document-1");
    // The same content is now in both places, which sets copying apart from moving.
    EXPECT_EQ(readFile(legacyPath(*store, "ITEM1", FileTypeFileDocument)), "document-1");
    EXPECT_TRUE(fs::exists(legacyFolder(*store, FileTypeFileDocument)));
    // Not an iCloud Drive store: no key files, no warning.
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(Upgrade_iCloud2::needWarningUserOfUpgradingOtherDevice());
}

TEST_F(UpgradeICloudLayoutTest, ADocumentAlreadyInPlaceIsNotOverwritten) {
    auto store = flatStore("Default");
    // The new location is filled before the upgrade with content unlike the old "document-1", so
    // the reads below tell which one won.
    writeFile(newPath(*store, "ITEM1", FileTypeFileDocument), "newer");
    EXPECT_TRUE(Upgrade_iCloud2::upgradeContext(store, true, recordingWriter()));
    EXPECT_EQ(readFile(newPath(*store, "ITEM1", FileTypeFileDocument)), "newer");
    // The old document is removed even though it was not moved: the one already in place takes
    // precedence and "document-1" is dropped.
    EXPECT_FALSE(fs::exists(legacyPath(*store, "ITEM1", FileTypeFileDocument)));
}

TEST_F(UpgradeICloudLayoutTest, AFailingMoveLosesNothingAndIsFinishedByTheNextRun) {
    auto store = flatStore("iCloudLEGACY");
    // A file where ITEM1's folder must go: its documents cannot move.
    const fs::path blocker = newPath(*store, "ITEM1", FileTypeFileDocument).parent_path();
    // The blocker stands at the path of ITEM1's folder, so only its parent may be created as a
    // directory. With a plain file there, the folder for ITEM1 cannot be made.
    fs::create_directories(blocker.parent_path());
    writeFile(blocker, "in the way");

    EXPECT_FALSE(Upgrade_iCloud2::upgradeContext(store, true, recordingWriter()));
    EXPECT_EQ(itemCount(*store), 2u);
    EXPECT_EQ(readFile(legacyPath(*store, "ITEM1", FileTypeFileDocument)), "document-1");
    EXPECT_EQ(readFile(legacyPath(*store, "ITEM1", FileTypeItemIcon)), "icon-1");
    // One item's failure keeps all four old folders, including those that hold ITEM2's documents.
    // Whether ITEM2 was already converted is left open here; its document is checked only after
    // the second run.
    for (int type : {FileTypeFileDocument, FileTypeFileDocument2, FileTypeItemIcon, FileTypeItemInfo})
        EXPECT_TRUE(fs::exists(legacyFolder(*store, type))) << type;
    EXPECT_TRUE(Upgrade_iCloud2::contextNeedUpgrade(*store));
    bool reported = false;
    // Other reports may have been recorded as well, so the whole list is searched for a part of
    // the message.
    for (const auto& report : ErrorManagement::recordedReports())
        reported |= report.message.find("have not been upgraded") != std::string::npos;
    EXPECT_TRUE(reported);

    // With the obstacle gone, the same call must finish from whatever state the first run left,
    // without any repair by the caller.
    fs::remove(blocker);
    EXPECT_TRUE(Upgrade_iCloud2::upgradeContext(store, true, recordingWriter()));
    EXPECT_EQ(readFile(newPath(*store, "ITEM1", FileTypeFileDocument)), "document-1");
    EXPECT_EQ(readFile(newPath(*store, "ITEM2", FileTypeFileDocument2)), "second-document-2");
    EXPECT_FALSE(fs::exists(legacyFolder(*store, FileTypeFileDocument)));
    EXPECT_FALSE(Upgrade_iCloud2::contextNeedUpgrade(*store));
}

// The name has the iCloud prefix as in the moving test, but the store holds no records, so it is
// marked as upgraded without raising the warning about other devices.
TEST_F(UpgradeICloudLayoutTest, AnEmptyStoreIsMarkedWithoutWarning) {
    auto store = openStore("iCloudEMPTY");
    EXPECT_TRUE(Upgrade_iCloud2::upgradeContext(store, true, recordingWriter()));
    EXPECT_FALSE(Upgrade_iCloud2::contextNeedUpgrade(*store));
    EXPECT_FALSE(Upgrade_iCloud2::needWarningUserOfUpgradingOtherDevice());
    auto mark = platform::PropertyList::readFile(store->contextInfoPath());
    ASSERT_TRUE(mark);
    // The mark is a property list at the store's contextInfoPath, and its timeStamp must read back
    // as a date, not as text.
    EXPECT_TRUE((*mark)["timeStamp"].date());
    EXPECT_TRUE(Upgrade_iCloud2::isFileTypeMandatory(FileTypeFileDocument));
    EXPECT_FALSE(Upgrade_iCloud2::isFileTypeMandatory(FileTypeFileDocument2));
}

}  // namespace
}  // namespace kestrin::test
