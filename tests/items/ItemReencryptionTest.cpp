// Moving items from one data key to another: every value and document reads
// back with the new key only, each item moves whole or not at all, and a run
// can be repeated after a partial one without sealing anything twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "crypto/NSMutableData+Crypto.h"
#include "items/ItemEncryptionUpgrade.h"
#include "items/ItemReencryption.h"
#include "platform/foundation/ParallelSync.h"
#include "store/ITEM+File_Representation.h"
#include "store/NSManagedObject+Encryption.h"
#include "store/StoreDataModel.h"
#include "store/Vault.h"
#include "tests/items/ItemCommitFixture.h"
#include "tests/support/RunSQL.h"
#include "tests/support/StoreStack.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

std::span<const uint8_t> keySpan(const std::string& key) {
    return {reinterpret_cast<const uint8_t*>(key.data()), key.size()};
}

class ItemReencryptionTest : public ItemCommitTest {
protected:
    const std::string oldKey = kThisDeviceKey;
    const std::string newKey = "NEWKEYNEWKEYNEWKEYNEWKEYNEWKEY12";
    const std::string foreignKey = "FOREIGNFOREIGNFOREIGNFOREIGNFORE";

    // An item as it was made, to compare with what it reads back.
    struct Sample {
        std::shared_ptr<ItemInterationController> ic;
        std::string id;
        std::string title;
        std::optional<std::string> user;
        std::optional<std::string> document;
    };

    static void useKey(const std::string& key) { unlockWithKeys({{CryptoHelper::getDeviceID(), key}}); }

    // A committed item: a web login with a user name, or a document item.
    Sample makeItem(size_t index, bool withDocument) {
        Sample sample;
        sample.title = "Item " + std::to_string(index);
        if (withDocument) {
            sample.document = "document " + std::to_string(index) + std::string(3000 + index, 'x');
            auto source = incomingFile("doc" + std::to_string(index) + ".txt", *sample.document);
            sample.ic = ItemICFactory().createNewItemICWithFileURL(source, "doc.txt", categoryIC());
        } else {
            sample.ic = newItem();
            sample.user = "user" + std::to_string(index) + "@example.org";
        }
        EXPECT_TRUE(sample.ic);
        if (!sample.ic) return sample;
        EXPECT_TRUE(sample.ic->setTitle(sample.title));
        if (sample.user) {
            EXPECT_TRUE(sample.ic->getFieldInteractionControllerForFieldName("Username")->setValue(*sample.user));
        }
        EXPECT_TRUE(sample.ic->commitChangesWithChangeNotification(false));
        sample.id = sample.ic->itemID().value_or("");
        return sample;
    }

    std::vector<Sample> makeVault(size_t count, size_t documentEvery) {
        std::vector<Sample> vault;
        for (size_t i = 0; i < count; ++i) vault.push_back(makeItem(i, i % documentEvery == 0));
        return vault;
    }

    static std::vector<std::shared_ptr<ItemInterationController>> controllers(const std::vector<Sample>& vault) {
        std::vector<std::shared_ptr<ItemInterationController>> out;
        for (const auto& sample : vault) out.push_back(sample.ic);
        return out;
    }

    static std::optional<std::string> opened(std::optional<platform::Bytes> sealed, const std::string& key) {
        if (!sealed || !Crypto::decryptWithBinaryKey(*sealed, keySpan(key))) return std::nullopt;
        return std::string(sealed->begin(), sealed->end());
    }

    // Everything the item holds reads back with this key (the one in use): in
    // memory, in the store file the next launch opens (read through `store`),
    // in its information file and its document.
    ::testing::AssertionResult readsWithKeyInUse(const Sample& sample, const std::string& key,
                                                 platform::NSManagedObjectContext& store) {
        if (sample.ic->title() != sample.title) return ::testing::AssertionFailure() << sample.id << ": title";
        if (sample.user &&
            sample.ic->getFieldInteractionControllerForFieldName("Username")->value() != sample.user)
            return ::testing::AssertionFailure() << sample.id << ": user name";
        auto stored = storedItem(store, sample.id);
        if (!stored || opened(stored->ENC_ITEM_NAME(), key) != sample.title)
            return ::testing::AssertionFailure() << sample.id << ": stored title";
        auto info = platform::PropertyList::read(readFile(*sample.ic->urlForFileType(FileTypeItemInfo)));
        const platform::Bytes* sealedName = info ? (*info)["ENC_ITEM_NAME"].data() : nullptr;
        if (!sealedName || opened(*sealedName, key) != sample.title)
            return ::testing::AssertionFailure() << sample.id << ": information file";
        if (sample.document &&
            opened(readFile(*sample.ic->urlForFileType(FileTypeFileDocument)), key) != sample.document)
            return ::testing::AssertionFailure() << sample.id << ": document";
        return ::testing::AssertionSuccess();
    }

    // Nothing of the item opens with this key (the one in use).
    ::testing::AssertionResult opensNotWithKeyInUse(const Sample& sample, const std::string& key) {
        if (sample.ic->title() == sample.title)
            return ::testing::AssertionFailure() << sample.id << ": the title still opens with the other key";
        if (sample.document &&
            opened(readFile(*sample.ic->urlForFileType(FileTypeFileDocument)), key) == sample.document)
            return ::testing::AssertionFailure() << sample.id << ": the document still opens with the other key";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult readsBackWith(const Sample& sample, const std::string& key) {
        useKey(key);
        auto stack = storeReader();
        return readsWithKeyInUse(sample, key, *stack.context);
    }

    ::testing::AssertionResult readsBackOnlyWith(const Sample& sample, const std::string& key,
                                                 const std::string& otherKey) {
        auto result = readsBackWith(sample, key);
        if (!result) return result;
        useKey(otherKey);
        return opensNotWithKeyInUse(sample, otherKey);
    }

    // readsBackOnlyWith for every item of the vault, with one change of key
    // and one reading of the store file for all of them.
    void expectVaultReadsBackOnlyWith(const std::vector<Sample>& vault, const std::string& key,
                                      const std::string& otherKey) {
        useKey(key);
        auto stack = storeReader();
        for (const auto& sample : vault) EXPECT_TRUE(readsWithKeyInUse(sample, key, *stack.context));
        useKey(otherKey);
        for (const auto& sample : vault) EXPECT_TRUE(opensNotWithKeyInUse(sample, otherKey));
    }

    // The store file as the next launch opens it.
    static Stack storeReader() { return openStack(local()->dataBasePath(), StoreDataModel::makeUserKestrin()); }

    static std::shared_ptr<ITEM> storedItem(platform::NSManagedObjectContext& store, const std::string& id) {
        platform::NSFetchRequest request(ITEM::kEntityName);
        request.setPredicate(platform::NSPredicate::predicateWithFormat("ITEM_ID == %@", {platform::Value(id)}));
        auto rows = store.executeFetchRequest(request);
        if (!rows || rows->size() != 1) return nullptr;
        return std::dynamic_pointer_cast<ITEM>(rows->front());
    }

    // Runs a statement on the store file through a connection of its own.
    static void sql(const std::string& statement) { runSQL(local()->dataBasePath(), statement); }

    // Every item row's sealed name in the store file `database`, read
    // through a connection of its own (from any thread), by primary key.
    static std::map<int64_t, std::string> sealedNames(const fs::path& database) {
        std::map<int64_t, std::string> names;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT Z_PK, \"ENC_ITEM_NAME\" FROM \"ITEM\"", -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 1));
                    names[sqlite3_column_int64(st, 0)] =
                        std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
                }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return names;
    }

    // Moves the vault from the old key to the new one while the swap of its
    // `failingSwap`th document fails, as a full disk would.
    ItemReencryption::Outcome reencryptFailingDocumentSwap(const std::vector<Sample>& vault, int failingSwap) {
        int documentSwaps = 0;
        platform::NSFileManager::setFaultBeforeRename([&](const fs::path& target) {
            return target.filename() == "file" && ++documentSwaps == failingSwap ? ENOSPC : 0;
        });
        useKey(oldKey);
        auto outcome = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        return outcome;
    }

    // No new content waiting and no previous content kept anywhere in the
    // store's folder: a run leaves only the files in place.
    static bool noTemporaryFiles() {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(local()->directoryPath(), ec), end; !ec && it != end;
             it.increment(ec))
            if (it->path().filename().string().find(platform::NSFileManager::kAtomicWriteSuffix) != std::string::npos)
                return false;
        return !ec;
    }
};

TEST_F(ItemReencryptionTest, AVaultMovesToTheNewKeyWhole) {
    const auto vault = makeVault(300, 5);
    useKey(oldKey);
    const auto outcome = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
    EXPECT_TRUE(outcome.succeeded()) << outcome.error.localizedDescription();
    EXPECT_EQ(outcome.reencrypted, vault.size());
    EXPECT_EQ(outcome.untouched, 0u);
    EXPECT_TRUE(outcome.leftAsIs.empty());
    expectVaultReadsBackOnlyWith(vault, newKey, oldKey);
    EXPECT_TRUE(noTemporaryFiles());
}

TEST_F(ItemReencryptionTest, AFailureHalfWayLeavesThatItemUnderTheOldKeyAndARetryFinishes) {
    const auto vault = makeVault(40, 2);
    const auto outcome = reencryptFailingDocumentSwap(vault, 10);

    ASSERT_EQ(outcome.failed.size(), 1u);
    EXPECT_EQ(outcome.error.code, ENOSPC);
    EXPECT_EQ(outcome.reencrypted, vault.size() - 1);
    const std::string failed = outcome.failed.front();
    for (const auto& sample : vault)
        EXPECT_TRUE(readsBackOnlyWith(sample, sample.id == failed ? oldKey : newKey,
                                      sample.id == failed ? newKey : oldKey));
    EXPECT_TRUE(noTemporaryFiles());

    // The caller runs again over the whole vault: only the failed item moves,
    // the others are recognised as done and left alone.
    useKey(oldKey);
    const auto retry = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
    EXPECT_TRUE(retry.succeeded());
    EXPECT_EQ(retry.reencrypted, 1u);
    EXPECT_EQ(retry.untouched, vault.size() - 1);
    expectVaultReadsBackOnlyWith(vault, newKey, oldKey);
}

TEST_F(ItemReencryptionTest, TheCachesOfTheMovedItemsGoAndThoseOfAFailedItemStay) {
    const auto vault = makeVault(8, 2);
    std::vector<fs::path> caches;
    for (const auto& sample : vault) {
        auto cache = sample.ic->urlForItemCacheDir();
        ASSERT_TRUE(cache);
        fs::create_directories(*cache);
        std::ofstream(*cache / "thumbnail") << "sealed with the old key";
        caches.push_back(*cache);
    }
    // The item whose document swap fails keeps everything.
    const auto outcome = reencryptFailingDocumentSwap(vault, 2);

    ASSERT_EQ(outcome.failed.size(), 1u);
    for (size_t i = 0; i < vault.size(); ++i)
        EXPECT_EQ(fs::exists(caches[i]), vault[i].id == outcome.failed.front()) << vault[i].id;
}

TEST_F(ItemReencryptionTest, AnInjectedFailureAtAnyStepLeavesEveryItemReadableWithTheOldKey) {
    // The files of a run are written, made durable and put in place
    // together: a failure to put in place every file, or every file of one
    // kind, moves none of the items it hits.
    struct Case {
        const char* step;
        std::function<bool(const fs::path&)> fails;
        bool onlyDocumentItems;  // the items that fail: those with a document, or all
    };
    const std::vector<Case> cases = {
        {"every file is put in place", [](const fs::path&) { return true; }, false},
        {"the information files are put in place",
         [](const fs::path& target) { return target.filename() == "item-info.plist"; }, false},
        {"the documents are put in place", [](const fs::path& target) { return target.filename() == "file"; },
         true},
    };
    const auto vault = makeVault(12, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        platform::NSFileManager::setFaultBeforeRename(
            [&c](const fs::path& target) { return c.fails(target) ? EIO : 0; });
        useKey(oldKey);
        const auto outcome = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        EXPECT_FALSE(outcome.succeeded());
        EXPECT_EQ(outcome.reencrypted + outcome.failed.size(), vault.size());
        for (const auto& sample : vault) {
            const bool failed =
                std::find(outcome.failed.begin(), outcome.failed.end(), sample.id) != outcome.failed.end();
            EXPECT_EQ(failed, !c.onlyDocumentItems || sample.document.has_value()) << sample.id;
            EXPECT_TRUE(readsBackOnlyWith(sample, failed ? oldKey : newKey, failed ? newKey : oldKey));
        }
        EXPECT_TRUE(noTemporaryFiles());
        // Once the disk works, a second run moves what is left.
        useKey(oldKey);
        const auto retry = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
        EXPECT_TRUE(retry.succeeded()) << retry.error.localizedDescription();
        EXPECT_EQ(retry.reencrypted, outcome.failed.size());
        expectVaultReadsBackOnlyWith(vault, newKey, oldKey);
        // Back to the old key for the next case.
        useKey(newKey);
        ASSERT_TRUE(ItemReencryption::reencryptItems(controllers(vault), keySpan(newKey), keySpan(oldKey)).succeeded());
    }
}

TEST_F(ItemReencryptionTest, ARunStoppedAtEachStepLeavesEveryItemWholeUnderOneKey) {
    // Each step of a run refused in turn: before the transaction every item
    // stays under the old key, files and rows; once the files are in place
    // and the rows stored, every item is under the new one.
    struct Case {
        const char* step;
        std::function<void()> inject;
        std::function<void()> clear;
        bool moved;
    };
    const std::vector<Case> cases = {
        {"nothing is refused", [] {}, [] {}, true},
        {"the information files are not put in place",
         [] {
             platform::NSFileManager::setFaultBeforeRename(
                 [](const fs::path& target) { return target.filename() == "item-info.plist" ? EIO : 0; });
         },
         [] { platform::NSFileManager::setFaultBeforeRename(nullptr); }, false},
        {"the transaction is refused",
         [] { sql("CREATE TRIGGER refuse_all BEFORE UPDATE ON \"ITEM\" BEGIN SELECT RAISE(ABORT, 'injected'); END"); },
         [] { sql("DROP TRIGGER refuse_all"); }, false},
        {"the folders are not synced after the renames",
         [] { platform::ParallelSync::setFolderSyncHook([](const fs::path&) { return EIO; }); },
         [] { platform::ParallelSync::setFolderSyncHook(nullptr); }, true},
    };
    const auto vault = makeVault(12, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        c.inject();
        useKey(oldKey);
        const auto outcome = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
        c.clear();
        EXPECT_EQ(outcome.succeeded(), c.moved);
        EXPECT_EQ(outcome.reencrypted, c.moved ? vault.size() : 0u);
        expectVaultReadsBackOnlyWith(vault, c.moved ? newKey : oldKey, c.moved ? oldKey : newKey);
        EXPECT_TRUE(noTemporaryFiles());
        if (!c.moved) continue;
        useKey(newKey);
        ASSERT_TRUE(ItemReencryption::reencryptItems(controllers(vault), keySpan(newKey), keySpan(oldKey)).succeeded());
    }
}

TEST_F(ItemReencryptionTest, TheSharedContextHoldsTheNewValuesAsSaved) {
    // The shared context holds every item's rows in memory; one item also
    // has an unsaved change of its own there.
    const auto vault = makeVault(12, 4);
    useKey(oldKey);
    for (const auto& sample : vault) ASSERT_EQ(sample.ic->title(), sample.title);
    auto edited = vault[1].ic->dbItem();
    ASSERT_TRUE(edited);
    edited->setDESCRIPTION(std::string("unsaved note"));
    const auto outcome = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
    ASSERT_TRUE(outcome.succeeded()) << outcome.error.localizedDescription();

    // Only the item's own change is pending: the new values are saved ones.
    auto context = local()->moc();
    const auto updated = context->updatedObjects();
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated.front(), edited);
    EXPECT_EQ(edited->DESCRIPTION(), "unsaved note");
    expectVaultReadsBackOnlyWith(vault, newKey, oldKey);
    // A rollback drops that change and brings back no value under the old key.
    context->rollback();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(edited->DESCRIPTION(), std::nullopt);
    expectVaultReadsBackOnlyWith(vault, newKey, oldKey);
}

TEST_F(ItemReencryptionTest, TheWholeStoreMovesInOneTransaction) {
    // More items than one query fetches; the store refuses the change of the
    // last item's row, so its one transaction fails: every item, not only the
    // last run of them, stays under the old key, its files put back.
    const auto vault = makeVault(ItemReencryption::kItemsPerFetch + 44, 100);
    sql("CREATE TRIGGER refuse_last BEFORE UPDATE ON \"ITEM\" WHEN NEW.\"ITEM_ID\" = '" + vault.back().id +
        "' BEGIN SELECT RAISE(ABORT, 'injected'); END");
    useKey(oldKey);
    const auto outcome = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.reencrypted, 0u);
    EXPECT_EQ(outcome.failed.size(), vault.size());
    expectVaultReadsBackOnlyWith(vault, oldKey, newKey);
    EXPECT_TRUE(noTemporaryFiles());

    sql("DROP TRIGGER refuse_last");
    useKey(oldKey);
    const auto retry = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
    EXPECT_TRUE(retry.succeeded()) << retry.error.localizedDescription();
    EXPECT_EQ(retry.reencrypted, vault.size());
    expectVaultReadsBackOnlyWith(vault, newKey, oldKey);
    EXPECT_TRUE(noTemporaryFiles());
}

TEST_F(ItemReencryptionTest, NoRowIsStoredUnderTheNewKeyBeforeEveryFileIsInPlace) {
    // Each time a file is put in place or a folder synced, the store file (as
    // another connection reads it) still holds every item's row as it was:
    // a crash there leaves the rows under the old key.
    const auto vault = makeVault(12, 3);
    const fs::path database = local()->dataBasePath();
    const auto before = sealedNames(database);
    std::mutex mutex;
    bool looked = false, rowsAhead = false;
    auto look = [&](const fs::path&) {
        const bool same = sealedNames(database) == before;
        std::lock_guard lock(mutex);
        looked = true;
        rowsAhead = rowsAhead || !same;
        return 0;
    };
    platform::NSFileManager::setFaultBeforeRename(look);
    platform::ParallelSync::setFolderSyncHook(look);
    useKey(oldKey);
    const auto outcome = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    platform::ParallelSync::setFolderSyncHook(nullptr);
    EXPECT_TRUE(outcome.succeeded()) << outcome.error.localizedDescription();
    EXPECT_TRUE(looked);
    EXPECT_FALSE(rowsAhead);
    EXPECT_NE(sealedNames(database), before);
    expectVaultReadsBackOnlyWith(vault, newKey, oldKey);
}

TEST_F(ItemReencryptionTest, FieldValuesThatCannotBeReadMoveNoItem) {
    // The items' rows read, their field values do not: no item moves with
    // its title alone; each is reported and stays whole under the old key.
    const auto vault = makeVault(6, 3);
    sql("ALTER TABLE \"FIELD_VALUE\" RENAME TO \"FIELD_VALUE_AWAY\"");
    useKey(oldKey);
    const auto outcome = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
    sql("ALTER TABLE \"FIELD_VALUE_AWAY\" RENAME TO \"FIELD_VALUE\"");
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.reencrypted, 0u);
    EXPECT_EQ(outcome.failed.size(), vault.size());
    expectVaultReadsBackOnlyWith(vault, oldKey, newKey);
    EXPECT_TRUE(noTemporaryFiles());

    useKey(oldKey);
    const auto retry = ItemReencryption::reencryptItems(controllers(vault), keySpan(oldKey), keySpan(newKey));
    EXPECT_TRUE(retry.succeeded()) << retry.error.localizedDescription();
    EXPECT_EQ(retry.reencrypted, vault.size());
    expectVaultReadsBackOnlyWith(vault, newKey, oldKey);
}

TEST_F(ItemReencryptionTest, ValuesTheOldKeyDoesNotOpenAreLeftAndReported) {
    // One value of the item was sealed with another key.
    auto mixed = makeItem(1, false);
    useKey(foreignKey);
    ASSERT_TRUE(mixed.ic->getFieldInteractionControllerForFieldName("Username")->setValue(std::string("other")));
    mixed.ic->commitChangesWithChangeNotification(false);
    const auto foreignValue = mixed.ic->getFieldInteractionControllerForFieldName("Username")->fieldValue();
    const auto sealedForeign = foreignValue->ENC_STRING_CONTENT();
    // Every value of this item was sealed with another key.
    useKey(foreignKey);
    auto foreign = makeItem(2, true);
    const auto foreignInfo = readFile(*foreign.ic->urlForFileType(FileTypeItemInfo));
    const auto foreignDocument = readFile(*foreign.ic->urlForFileType(FileTypeFileDocument));

    useKey(oldKey);
    const auto outcome = ItemReencryption::reencryptItems({mixed.ic, foreign.ic}, keySpan(oldKey), keySpan(newKey));
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.reencrypted, 1u);
    EXPECT_EQ(outcome.untouched, 1u);
    // The foreign value is listed (with any empty text the item holds); only the mixed item has entries.
    EXPECT_NE(std::find(outcome.leftAsIs.begin(), outcome.leftAsIs.end(), mixed.id + " ENC_STRING_CONTENT"),
              outcome.leftAsIs.end());
    for (const auto& entry : outcome.leftAsIs) EXPECT_EQ(entry.rfind(mixed.id, 0), 0u) << entry;

    useKey(newKey);
    EXPECT_EQ(mixed.ic->title(), mixed.title);
    EXPECT_EQ(foreignValue->ENC_STRING_CONTENT(), sealedForeign) << "never wrapped a second time";
    EXPECT_EQ(opened(foreignValue->ENC_STRING_CONTENT(), foreignKey), "other");
    EXPECT_EQ(readFile(*foreign.ic->urlForFileType(FileTypeItemInfo)), foreignInfo) << "nothing written";
    EXPECT_EQ(readFile(*foreign.ic->urlForFileType(FileTypeFileDocument)), foreignDocument);
    EXPECT_TRUE(readsBackWith(foreign, foreignKey));
}

TEST_F(ItemReencryptionTest, OneAttributeMovesOnlyWhenTheOldKeyOpensItToText) {
    auto sample = makeItem(1, false);
    auto row = sample.ic->getFieldInteractionControllerForFieldName("Username")->fieldValue();
    ASSERT_TRUE(row);
    auto sealed = [](platform::Bytes clear, const std::string& key) {
        EXPECT_TRUE(Crypto::encryptWithBinaryKey(clear, keySpan(key)));
        return clear;
    };
    using Result = Encryption::ObjectReencryption;
    struct Case {
        const char* what;
        std::optional<platform::Bytes> stored;
        Result expected;
    };
    const platform::Bytes text{'a', 'd', 'a'};
    const std::vector<Case> cases = {
        {"no value", std::nullopt, Result::Empty},
        {"text under the old key", sealed(text, oldKey), Result::Reencrypted},
        {"text under another key", sealed(text, foreignKey), Result::LeftAsIs},
        {"bytes that are not text", sealed({0xff, 0xfe, 0x00, 0xc3}, oldKey), Result::LeftAsIs},
        {"an empty text", sealed({}, oldKey), Result::LeftAsIs},
        {"damaged", platform::Bytes{1, 2, 3, 4, 5}, Result::LeftAsIs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        row->setENC_STRING_CONTENT(c.stored);
        EXPECT_EQ(Encryption::reencryptObjectForKey(*row, "ENC_STRING_CONTENT", keySpan(oldKey), keySpan(newKey)),
                  c.expected);
        if (c.expected == Result::Reencrypted)
            EXPECT_EQ(opened(row->ENC_STRING_CONTENT(), newKey), "ada");
        else
            EXPECT_EQ(row->ENC_STRING_CONTENT(), c.stored);
    }
}


TEST_F(ItemReencryptionTest, StoresOfEarlierVersionsMoveToTheCurrentKeyFormWhenTheyStart) {
    // A key with a zero byte: the old form stops at it, the current one does not.
    const std::string key = std::string("ABC") + '\0' + "DEFGHIJKLMNOPQRSTUVWXYZ01234";
    ASSERT_EQ(key.size(), 32u);
    const std::string oldForm = std::string("ABC") + std::string(29, '\0');
    useKey(oldForm);
    auto written = makeItem(1, true);  // sealed by an earlier version
    unlockWithKeys({{CryptoHelper::getDeviceID(), key}});
    const auto device = CryptoHelper::getDeviceID();
    ASSERT_EQ(ItemEncryptionUpgrade::oldKeyForDeviceID(device, *Vault::app()->dataKeys()),
              std::optional<ItemEncryptionUpgrade::KeyForm>([&] {
                  ItemEncryptionUpgrade::KeyForm form{};
                  std::copy(oldForm.begin(), oldForm.end(), form.begin());
                  return form;
              }()));

    // No flag: nothing to do.
    EXPECT_FALSE(ItemEncryptionUpgrade::needUpgradeItemEncryptionToVersion3ForContext(*local()));
    platform::Value properties(platform::Value::Dictionary{});
    properties.set(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, platform::Value(false));
    ASSERT_TRUE(file_structure::writeDictToFile(local()->contextInfoPath(), properties));
    ASSERT_TRUE(ItemEncryptionUpgrade::needUpgradeItemEncryptionToVersion3ForContext(*local()));

    ItemEncryptionUpgrade().storeDidStart(local());
    EXPECT_FALSE(ItemEncryptionUpgrade::needUpgradeItemEncryptionToVersion3ForContext(*local()));
    EXPECT_TRUE(readsBackOnlyWith(written, key, oldForm));
}

}  // namespace
}  // namespace kestrin::test
