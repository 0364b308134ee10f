/*
 * Covers how single values are encrypted for a device and how the settings decide whether a file
 * is encrypted. Keys are put into the vault's memory under a device name, and the same name given
 * to EncFileManagement selects the key on the way in and out. A missing key, an empty value or
 * damaged data gives no value instead of an error. The database test follows a title through a
 * save and a reopened store, and the last test fixes the lists of attribute names.
 */
#include <limits>

#include "crypto/NSMutableData+Crypto.h"
#include "platform/coredata/NSFetchRequest.h"
#include "store/ITEM.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

// Both keys are 32 bytes long, the size of an AES-256 key, and differ only in their first letter,
// so a nearly right key is tested too.
constexpr const char* kKeyA = "A-data-key-0123456789abcdefghijk";
constexpr const char* kKeyB = "B-data-key-0123456789abcdefghijk";

class AttributeEncryptionTest : public StoreFilesTest {
protected:
    // Fetched when the fixture object is built, which GoogleTest does anew for each test and
    // before SetUp. The shared pointer keeps the object alive to the end of the test.
    std::shared_ptr<EncFileManagement> files = Vault::app()->files();
};

TEST_F(AttributeEncryptionTest, AValueWrittenForADeviceReadsBackOnlyWithThatDevicesKey) {
    unlockWithKeys({{"DEV-A", kKeyA}, {"DEV-B", kKeyB}});
    auto cipher = files->encryptStringForDeviceRef("s3cr3t value", "DEV-A");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(platform::toString(*cipher).find("s3cr3t"), std::string::npos);
    // The text has 12 bytes, while the result fills whole AES blocks of 16.
    EXPECT_EQ(cipher->size() % 16, 0u);
    EXPECT_EQ(files->decryptDataWithDeviceRef(cipher, "DEV-A"), "s3cr3t value");

    // Another device's key, a device without key, a locked vault: nothing, no crash.
    EXPECT_EQ(files->decryptDataWithDeviceRef(cipher, "DEV-B"), std::nullopt);
    EXPECT_EQ(files->decryptDataWithDeviceRef(cipher, "DEV-UNKNOWN"), std::nullopt);
    EXPECT_EQ(files->encryptStringForDeviceRef("x", "DEV-UNKNOWN"), std::nullopt);
    // Locking removes the keys from memory, so the cipher that was readable a moment ago gives
    // nothing, and new values cannot be encrypted either.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    EXPECT_EQ(files->decryptDataWithDeviceRef(cipher, "DEV-A"), std::nullopt);
    EXPECT_EQ(files->encryptStringForDeviceRef("x", "DEV-A"), std::nullopt);
}

TEST_F(AttributeEncryptionTest, EmptyValuesAndTheClearDevice) {
    unlockWithKeys({{"DEV-A", kKeyA}});
    // An empty text and an absent one both give no data, so the two cannot be told apart once
    // stored.
    EXPECT_EQ(files->encryptStringForDeviceRef(std::string(), "DEV-A"), std::nullopt);
    EXPECT_EQ(files->encryptStringForDeviceRef(std::nullopt, "DEV-A"), std::nullopt);
    EXPECT_EQ(files->decryptDataWithDeviceRef(platform::Bytes{}, "DEV-A"), std::nullopt);
    EXPECT_EQ(files->decryptDataWithDeviceRef(std::nullopt, "DEV-A"), std::nullopt);
    // No device: stored as its UTF-8 bytes.
    EXPECT_EQ(files->encryptStringForDeviceRef("clear", std::nullopt), platform::toBytes("clear"));
    EXPECT_EQ(files->decryptDataWithDeviceRef(platform::toBytes("clear"), std::nullopt), "clear");
    // Neither 0xFF nor 0xFE can occur in UTF-8, so the bytes are refused and not returned as a
    // broken string.
    EXPECT_EQ(files->decryptDataWithDeviceRef(platform::Bytes{0xFF, 0xFE}, std::nullopt), std::nullopt);
    // Corrupted ciphertext: nothing.
    auto cipher = *files->encryptStringForDeviceRef("value", "DEV-A");
    // XOR with a nonzero value is sure to change the byte, whatever it was.
    cipher.back() ^= 0x5A;
    EXPECT_EQ(files->decryptDataWithDeviceRef(cipher, "DEV-A"), std::nullopt);
    // The configuration key works locked or not.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    auto config = files->encryptStringForDeviceRef("template", DataKeyFactory::kConfigurationDeviceID);
    ASSERT_TRUE(config);
    EXPECT_EQ(files->decryptDataWithDeviceRef(config, DataKeyFactory::kConfigurationDeviceID), "template");
}

TEST_F(AttributeEncryptionTest, TheDatabaseHoldsOnlyCiphertextForEncryptedAttributes) {
    unlockWithKeys({{"DEV-A", kKeyA}});
    // Unusual enough that finding it in the raw file could not be chance.
    const std::string title = "Distinctive-Title-7f3a9";
    {
        auto store = openStore("Cipher");
        auto item = std::dynamic_pointer_cast<ITEM>(store->moc()->insertNewObjectForEntityForName("ITEM"));
        item->setITEM_ID(std::string("ITEM-1"));
        // The device is stored in clear beside the cipher, because a later reader needs it to pick
        // the key.
        item->setENCRYPT_DEVICE(std::string("DEV-A"));
        item->setENC_ITEM_NAME(files->encryptStringForDeviceRef(title, "DEV-A"));
        ASSERT_TRUE(files->saveDBInContext(store->moc()));
        const std::string raw = readFile(store->dataBasePath());
        // Shows that the saved row has reached this very file; without it, the missing title below
        // would prove nothing.
        EXPECT_NE(raw.find("ITEM-1"), std::string::npos);  // the clear identifier is there
        EXPECT_EQ(raw.find(title), std::string::npos);     // the title is not
        // Also catches a title that was stored only in part.
        EXPECT_EQ(raw.find("Distinctive"), std::string::npos);
    }
    // Read back from the file by a new stack.
    ContextManagement::resetSharedInstance();
    // The first store and its item went out of scope above and the registry was reset, so the
    // values now have to come from the file.
    auto store = openStore("Cipher");
    auto found = store->moc()->executeFetchRequest(platform::NSFetchRequest("ITEM"));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    auto item = std::dynamic_pointer_cast<ITEM>(found->front());
    // The device name comes from the record itself, as it must for a reader that does not know who
    // wrote it.
    EXPECT_EQ(files->decryptDataWithDeviceRef(item->ENC_ITEM_NAME(), item->ENCRYPT_DEVICE()), title);
}

TEST_F(AttributeEncryptionTest, EveryFileIsEncryptedUnlessTheUserSetsALimitOrTurnsItOff) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // 1 TiB. The cast comes before the shift, since a 32-bit int cannot be shifted by 40.
    const int64_t huge = int64_t(1) << 40;
    EXPECT_EQ(files->fileLimitValue(), std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(files->AES256EncryptionActiveForFileSize(huge));
    // 20 x 1024 x 1024 bytes: encrypted while no limit is set, but no longer once the limit below
    // is exactly this size.
    EXPECT_TRUE(files->AES256EncryptionActiveForFileSize(20971520));

    struct Case {
        platform::Value stored;
        int64_t limit;
    };
    // The setting counts in MiB, the limit in bytes: 20 gives 20 x 1048576 = 20971520. Numbers in
    // text form are accepted, also after a blank. Negative values, other text and overflow mean no
    // limit, so a bad setting leads to more encryption, not less: 2^50 MiB would be 2^70 bytes,
    // beyond the 2^63 - 1 of int64_t.
    const std::vector<Case> cases = {
        {platform::Value(20), 20971520},
        {platform::Value("5"), 5 << 20},
        {platform::Value(" 7"), 7 << 20},
        {platform::Value(0), 0},
        {platform::Value(-3), std::numeric_limits<int64_t>::max()},
        {platform::Value("lots"), std::numeric_limits<int64_t>::max()},
        {platform::Value(int64_t(1) << 50), std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) {
        defaults->setObject(c.stored, EncFileManagement::kSettingEncryptionSizeLimitKey);
        EXPECT_EQ(files->fileLimitValue(), c.limit) << c.stored.stringOr("number");
    }
    defaults->setObject(platform::Value(20), EncFileManagement::kSettingEncryptionSizeLimitKey);
    EXPECT_FALSE(files->AES256EncryptionActiveForFileSize(20971520));  // exactly the limit: not encrypted
    EXPECT_TRUE(files->AES256EncryptionActiveForFileSize(20971519));
    defaults->setObject(platform::Value(0), EncFileManagement::kSettingEncryptionSizeLimitKey);
    // A file is encrypted only when it is smaller than the limit, and 0 is not smaller than 0, so
    // a limit of 0 turns encryption off even for an empty file.
    EXPECT_FALSE(files->AES256EncryptionActiveForFileSize(0));
    // The limit is removed first, so the switch set next is the only reason left for a 1-byte file
    // to stay unencrypted.
    defaults->removeObjectForKey(EncFileManagement::kSettingEncryptionSizeLimitKey);
    defaults->setBool(true, EncFileManagement::kNoAES256Key);
    EXPECT_FALSE(files->AES256EncryptionActiveForFileSize(1));
}

TEST_F(AttributeEncryptionTest, AttributeListsSplitByEncryption) {
    // Comparing vectors checks the order as well as the names, so reordering a list fails here
    // too.
    EXPECT_EQ(files->getCategoryField("ENCRYPTED_ONLY"),
              (std::vector<std::string>{"ENC_PASSWORD", "ENC_PASSWORD_TYPE", "ENC_SEC_ANSWER_1", "ENC_SEC_ANSWER_2",
                                        "ENC_SEC_QUESTION_1", "ENC_SEC_QUESTION_2"}));
    EXPECT_EQ(files->getItemField("ENCRYPTED_ONLY"), (std::vector<std::string>{"ENC_FILE_NAME", "ENC_ITEM_NAME"}));
    EXPECT_EQ(files->getFIELD_VALUE_Field("NOT_ENCRYPTED_ONLY"),
              (std::vector<std::string>{"DATE_CONTENT", "FIELD_NAME"}));
    // The middle number is the six encrypted names listed above; the full list has 20 entries.
    EXPECT_EQ(files->getCategoryField("ALL").size(), 9u + 6u + 5u);
    // A word that is not a known selector gives the full list, here 25 names, of which 2 are the
    // encrypted ones.
    EXPECT_EQ(files->getItemField("anything").size(), 6u + 2u + 17u);
}

}  // namespace
}  // namespace kestrin::test
