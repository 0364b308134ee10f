/*
 * Prepares a vault with two shareable items and wraps the package operations so that tests can
 * call them like plain functions. SetUp creates the items, saves the store, then writes each
 * item's form and sealed files to its folder. writePackage and readPackage start an operation,
 * wait for its completion callback and hand back what it reported. Both use the same services,
 * salt and default access key, so a package from one opens in the other. Subclasses must call this
 * SetUp before using the items or services.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/ArchiveFolderFlight.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sharing/ImportExportUtil+VQIS.h"
#include "sharing/SharingPackageServices.h"
#include "store/CATEGORY.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM+File_Representation.h"
#include "tests/backup/BackupFixture.h"

namespace kestrin::test {

// The vault of the backup tests plus a category "Shared" of this device's
// items with sealed values and files: a standard card with an icon file, and
// a two-sided scan with both sides. The package operations run with the app's
// services, the critical errors recorded.
class SharingPackageTest : public BackupTest {
protected:
    static constexpr const char* kSharedCategory = "5A5A5A5A-0000-4000-8000-00000000005A";
    static constexpr const char* kCardID = "C0C0C0C0-1111-4111-8111-111111111111";
    static constexpr const char* kScanID = "5C5C5C5C-2222-4222-8222-222222222222";
    // Share keys are derived from this salt and the access key, so writing and reading must pass
    // the same pair.
    static constexpr const char* kSalt = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    static constexpr const char* kAccessKey = "482913";

    // The base SetUp comes first because the items are added to its vault.
    void SetUp() override {
        BackupTest::SetUp();
        addCategory(*local(), kSharedCategory, 9);
        card = addSharedItem(kCardID, std::nullopt, true);
        scan = addSharedItem(kScanID, "scanDoubleFace.jpg", false);
        save(*local());
        // Each form is written from the finished item, so the values set in addSharedItem must be
        // in place by now.
        for (const auto& item : {card, scan})
            writeForm(*local(), File_Representation::toDictionary(*item),
                      *file_structure::URLForItem(*item->ITEM_ID(), kSharedCategory, FileTypeItemInfo, *local()));
        writeSealed(kCardID, "icon", "card icon");
        // The names and contents match what addSharedItem declared: an icon for the card, two
        // sides for the scan. The front side is 700 * 1024 + 5 = 716,805 bytes, an odd size that
        // no even block length divides.
        writeSealed(kScanID, "file", noiseOfSize(700 * 1024 + 5, 3));
        writeSealed(kScanID, "file2", "back side");
        // Errors recorded during preparation are dropped, so a test sees those of its own
        // operations.
        errors.clear();
        services = SharingPackageServices::live();
        // The hook holds this fixture, and copies of services keep it: a test that alters a copy
        // still finds its errors in the same list.
        services.displayCriticalError = [this](const std::string& message) { errors.push_back(message); };
    }

    // Encrypts a copy in place, by default with this device's key. A failed encryption marks the
    // test as failed but does not stop it.
    static platform::Bytes sealed(const std::string& clear, const std::string& key = kThisKey) {
        platform::Bytes bytes(clear.begin(), clear.end());
        EXPECT_TRUE(Crypto::encryptWithBinaryKey(bytes, platform::toBytes(key)));
        return bytes;
    }
    // Takes the bytes by value because decryption works in place. Returns nullopt when decryption
    // fails, so a wrong key compares unequal to any expected text.
    static std::optional<std::string> opened(platform::Bytes bytes, std::span<const uint8_t> key) {
        if (!Crypto::decryptWithBinaryKey(bytes, key)) return std::nullopt;
        return std::string(bytes.begin(), bytes.end());
    }

    // Adds the database side of an item; its files are written later by SetUp. The title is "title
    // of " plus the id, which tests rely on to recognize the item after an import. The icon
    // argument sets a flag and creates no file.
    std::shared_ptr<ITEM> addSharedItem(const std::string& id, std::optional<std::string> fileName, bool icon) {
        auto item = addItem(*local(), id, kSharedCategory);
        // The values below are sealed with this device's key, so the item has to name this device
        // as the one that encrypted it.
        item->setENCRYPT_DEVICE(CryptoHelper::getDeviceID());
        item->setENC_ITEM_NAME(sealed("title of " + id));
        if (fileName) item->setENC_FILE_NAME(sealed(*fileName));
        item->setHAS_CUSTOM_BACKGROUND(icon);
        auto value = std::dynamic_pointer_cast<FIELD_VALUE>(
            local()->moc()->insertNewObjectForEntityForName(FIELD_VALUE::kEntityName));
        value->setFIELD_NAME("Password");
        value->setENC_STRING_CONTENT(sealed("secret of " + id));
        value->setENC_URL(platform::Bytes{});  // an empty value leaves the package
        item->addFIELD_VALUESObject(value);
        return item;
    }

    // The form file lies directly in the item's folder, so the parent of its path is where the
    // documents go.
    static std::filesystem::path itemFolder(const std::string& id) {
        return file_structure::URLForItem(id, kSharedCategory, FileTypeItemInfo, *local())->parent_path();
    }
    static void writeSealed(const std::string& id, const std::string& name, const std::string& clear) {
        const auto bytes = sealed(clear);
        writeFile(itemFolder(id) / name, std::string(bytes.begin(), bytes.end()));
    }

    // The controller of a category of the vault's default store.
    static std::shared_ptr<CategoryInteractionController> vaultCategory(const std::string& id) {
        // Returns null when no category has this id, so callers that depend on the category should
        // assert it first.
        for (const auto& record : local()->catICs())
            if (record->categoryId() == id) return CategoryInteractionController::CategoryInteractionControllerWithCat(record);
        return nullptr;
    }

    // Builds new controllers on each call, the card before the scan.
    std::vector<std::shared_ptr<ItemInterationController>> sharedItems() const {
        return {ItemInterationController::initWithItem(card), ItemInterationController::initWithItem(scan)};
    }

    // Separating done from ok tells an operation that ended in failure from one that never called
    // back.
    struct Written {
        bool done = false;
        bool ok = false;
        std::optional<std::filesystem::path> path;
        std::vector<double> progress;
    };
    Written writePackage(const std::vector<std::shared_ptr<ItemInterationController>>& items,
                         const std::string& accessKey = kAccessKey) const {
        Written written;
        // The callbacks write into the local result by reference, so the wait below has to come
        // before the return.
        VQIS::ImportExportUtil(services).prepareSharingForItems(
            items, kSalt, accessKey, [] { return false; }, [&](double p) { written.progress.push_back(p); },
            [&](bool ok, std::optional<std::filesystem::path> path) {
                written.done = true;
                written.ok = ok;
                written.path = std::move(path);
            });
        EXPECT_TRUE(settleUntil([&] { return written.done; }));
        // Work still queued on the main queue runs before the result is handed out.
        drainMainQueue();
        return written;
    }

    // Mirrors Written, except that the text is filled on failure too, so check ok before using it
    // as a category id.
    struct Read {
        bool done = false;
        bool ok = false;
        // The category made, or on failure the refusal.
        std::optional<std::string> category;
        std::vector<double> progress;
    };
    // Passing another access key than the one the package was written with exercises the refusal.
    Read readPackage(const std::filesystem::path& package, const std::string& accessKey = kAccessKey) const {
        const std::string bytes = readTextFile(package);
        Read read;
        VQIS::ImportExportUtil(services).restoreSharingFromData(
            platform::Bytes(bytes.begin(), bytes.end()), kSalt, accessKey, [] { return false; },
            [&](double p) { read.progress.push_back(p); },
            [&](bool ok, std::optional<std::string> category) {
                read.done = true;
                read.ok = ok;
                read.category = std::move(category);
            });
        EXPECT_TRUE(settleUntil([&] { return read.done; }));
        drainMainQueue();
        return read;
    }

    // The 48-byte "key" entry of a package whose share data key is `clear`.
    static platform::Bytes sealedShareKey(const std::string& clear, const std::string& accessKey = kAccessKey) {
        // Seals a data key of the test's choosing with the key derived from kSalt and the access
        // key, so a test can put together a package entry by hand.
        platform::Bytes bytes(clear.begin(), clear.end());
        const auto shareKey = VQIS::ImportExportUtil::sharingEncryptionKeyWithSaltWithPassword(kSalt, accessKey);
        EXPECT_TRUE(Crypto::encryptWithBinaryKey(bytes, shareKey.span()));
        return bytes;
    }
    // Wraps the sealed key as an XML property list with the single entry "key".
    static std::string keyPlist(const platform::Bytes& sealedKey) {
        const auto bytes = platform::PropertyList::write(
            platform::Value(platform::Value::Dictionary{{"key", platform::Value(sealedKey)}}),
            platform::PropertyList::Format::XML);
        return std::string(bytes.begin(), bytes.end());
    }

    // Both are created in SetUp and stay valid for the whole test.
    std::shared_ptr<ITEM> card, scan;
    std::vector<std::string> errors;
    // Declared after errors and therefore destroyed before the list its hook writes to.
    VQIS::ImportExportUtil::Services services;
};

}  // namespace kestrin::test
