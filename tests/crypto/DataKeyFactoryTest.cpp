/*
 * Exercises the data key factory against real key files under the test device's root: saving,
 * loading, merging, re-encrypting and upgrading them, then using the loaded keys to decrypt
 * values. File tests mostly save two known keys, run one operation and read the file back under a
 * master key, comparing error codes and raw bytes where the operation should be refused. Memory
 * tests install a key map directly, and check that the single-value calls and ShortValueBatch
 * agree. The factory comes from Vault::app(), so the fixture clears its keys and its file writer
 * around each test.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/ShortValueBatch.h"
#include "crypto/DataKeyManagement.h"
#include "crypto/KeyFile.h"
#include "crypto/NSError+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "store/Vault.h"
#include "tests/crypto/CryptoTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::Error;
using platform::Value;
using KeyMap = DataKeyFactory::KeyMap;

// The IDs also differ in their last four characters, the part that the key status text shows.
constexpr const char* kDeviceA = "AAAAAAAA-0000-4000-8000-00000000000A";
constexpr const char* kDeviceB = "BBBBBBBB-0000-4000-8000-00000000000B";
constexpr const char* kDeviceC = "CCCCCCCC-0000-4000-8000-00000000000C";

// The same seed gives the same 32 bytes, so a test can rebuild a master key from its number alone.
SecureBytes masterKey(uint32_t seed) { return SecureBytes(test::patternBytes(32, seed)); }

// Gives each test a locked factory, a key file path with no file saved by the fixture, three data
// keys and two different master keys.
class DataKeyFactoryTest : public test::TestDevice {
protected:
    void SetUp() override {
        test::TestDevice::SetUp();
        factory = Vault::app()->dataKeys();
        factory->removeDataKeyFromMemory();
        // A null writer brings back normal file writing; a failing writer left by another test
        // would break every save here.
        factory->setKeyFileWriter(nullptr);
        path = root() / "UserKeys" / "keys";
        // Each data key is 32 characters of text. The older file forms store a key as text, so
        // these values can pass through both the old and the current form.
        keyA = SecureBytes::fromString("A-data-key-0123456789abcdefghijk");
        keyB = SecureBytes::fromString("B-data-key-0123456789abcdefghijk");
        keyC = SecureBytes::fromString("C-data-key-0123456789abcdefghijk");
        master = masterKey(1);
        otherMaster = masterKey(2);
    }
    void TearDown() override {
        factory->removeDataKeyFromMemory();
        factory->setKeyFileWriter(nullptr);
        test::TestDevice::TearDown();
    }

    // Builds a new map on each call, so a test can add a third key to its copy without changing
    // what later calls return.
    KeyMap twoKeys() const {
        KeyMap keys;
        keys.emplace(kDeviceA, keyA);
        keys.emplace(kDeviceB, keyB);
        return keys;
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on without a
    // key file.
    void saveTwoKeys() {
        Error error;
        ASSERT_TRUE(factory->saveDataKeys(twoKeys(), master, path, &error)) << error.code;
    }
    // A missing file reads as empty bytes, so a before and after comparison means something only
    // once a file has been saved.
    Bytes fileBytes(const fs::path& p) const { return platform::NSFileManager::contentsAtPath(p).value_or(Bytes{}); }

    std::shared_ptr<DataKeyFactory> factory;
    fs::path path;
    SecureBytes keyA, keyB, keyC, master, otherMaster;
};

TEST_F(DataKeyFactoryTest, CreateReloadAndRefuseAnotherMasterKey) {
    saveTwoKeys();

    // Stored form: binary values of 48 bytes, owner-only file, no "~temp" left.
    auto stored = KeyFile::readDictionary(path);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    for (const auto& [id, value] : *stored) {
        ASSERT_NE(value.data(), nullptr) << id;
        // A 32-byte key is a whole number of AES blocks, so padding adds a full block: 32 + 16 =
        // 48.
        EXPECT_EQ(value.data()->size(), 48u);
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(KeyFile::temporaryPath(path)));
    EXPECT_TRUE(factory->isDataKeyVersion3OrMoreAtPath(path));

    auto keys = factory->getDataKeysFromFileAtPath(path, master);
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, twoKeys());

    // Another master key: a NO, nothing loaded.
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, otherMaster), std::nullopt);
    EXPECT_FALSE(factory->loadDataKeyAtPath(path, otherMaster));
    // The failed load leaves the factory locked: a null pointer, not an empty map.
    EXPECT_EQ(factory->availableKeys(), nullptr);

    ASSERT_TRUE(factory->loadDataKeyAtPath(path, master));
    ASSERT_NE(factory->availableKeys(), nullptr);
    EXPECT_EQ(*factory->availableKeys(), twoKeys());
    EXPECT_EQ(factory->getDataKeyForDevice(kDeviceA), keyA);
    // Once keys are loaded, an unknown device gives nullopt, not some other device's key.
    EXPECT_EQ(factory->getDataKeyForDevice(kDeviceC), std::nullopt);
}

TEST_F(DataKeyFactoryTest, MissingFileAndMissingMasterKey) {
    auto keys = factory->getDataKeysFromFileAtPath(path, master);
    // With no file the read succeeds with zero keys, yet loading below still fails, so a missing
    // file never unlocks the factory.
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->empty());
    EXPECT_FALSE(factory->loadDataKeyAtPath(path, master));
    EXPECT_FALSE(factory->isDataKeyVersion3OrMoreAtPath(path));

    saveTwoKeys();
    // The file exists now, so only the empty master key can cause the refusal.
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, SecureBytes()), std::nullopt);
}

TEST_F(DataKeyFactoryTest, ConfigurationKeyIsAnsweredWhileLocked) {
    // SetUp dropped all keys, so this answer cannot come from a loaded key file.
    auto key = factory->getDataKeyForDevice(DataKeyFactory::kConfigurationDeviceID);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 30u);
}

TEST_F(DataKeyFactoryTest, SaveRefusesMissingInputAndKeepsTheFile) {
    saveTwoKeys();
    // The raw bytes are compared at the end, which would show even a rewrite holding the same keys
    // if its bytes differed.
    const Bytes before = fileBytes(path);
    Error error;
    EXPECT_FALSE(factory->saveDataKeys(twoKeys(), SecureBytes(), path, &error));
    // Code 6 stands for an empty master key, code 7 for an empty set of keys; neither refusal may
    // touch the file.
    EXPECT_EQ(error.code, 6);
    EXPECT_FALSE(factory->saveDataKeys(KeyMap{}, master, path, &error));
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(error.domain, "ZMErrorDomain");
    EXPECT_EQ(fileBytes(path), before);
}

// One way for a save to break off: the damage done to the files, then the code that saveDataKeys
// must report.
struct FailureCase {
    const char* name;
    // What the failing writer does to the files before it reports failure.
    std::function<void(const fs::path& path)> damage;
    // Code 8 means that the previous file was put back, code 9 that it could not be.
    long expectedCode;
};

TEST_F(DataKeyFactoryTest, InterruptedSaveKeepsThePreviousFile) {
    // The copy at temporaryPath decides the outcome. While it survives, the old file can be
    // restored even if the file itself is torn or gone, giving 8. The last case deletes both, so
    // nothing is left to restore and the code is 9.
    const FailureCase cases[] = {
        {"write fails", [](const fs::path&) {}, 8},
        {"torn write in place", [](const fs::path& p) { std::ofstream(p, std::ios::trunc) << "<pl"; }, 8},
        {"file removed", [](const fs::path& p) { fs::remove(p); }, 8},
        {"file and copy removed", [](const fs::path& p) { fs::remove(p); fs::remove(KeyFile::temporaryPath(p)); }, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round left its failing writer in place, and saveTwoKeys needs the normal
        // one to set up this round's old file.
        factory->setKeyFileWriter(nullptr);
        saveTwoKeys();
        const Bytes before = fileBytes(path);

        // The writer captures the case by reference. The cases array lives until the test body
        // ends, and TearDown removes the writer without calling it.
        factory->setKeyFileWriter([&c](const fs::path& p, const Bytes&, Error* error) {
            c.damage(p);
            // The writer reports a disk-full POSIX error, but the caller must see the factory's
            // own domain and code, as checked below.
            return platform::fail(error, platform::NSFileManager::posixError(ENOSPC, p));
        });
        KeyMap three = twoKeys();
        three.emplace(kDeviceC, keyC);
        Error error;
        EXPECT_FALSE(factory->saveDataKeys(three, master, path, &error));
        EXPECT_EQ(error.domain, "ZMErrorDomain");
        EXPECT_EQ(error.code, c.expectedCode);
        // In the code 9 case the old file is gone for good, so there are no former contents to
        // compare.
        if (c.expectedCode == 8) {
            EXPECT_EQ(error.userInfo["errorMessage"].stringOr(),
                      "Error savingDataKey at path:" + path.string() + " : old key will be restored");
            EXPECT_EQ(fileBytes(path), before);
            EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), twoKeys());
        }
        // The copy must be gone after every outcome, whether it was used for restoring or deleted
        // by the damage itself.
        EXPECT_FALSE(fs::exists(KeyFile::temporaryPath(path)));
        // The next round then starts with a first save instead of replacing this round's file.
        // Removing a file that is already gone is not an error.
        fs::remove(path);
    }
}

TEST_F(DataKeyFactoryTest, FirstSaveThatFailsReportsCode9AndLeftoverCopyIsReplaced) {
    // No file exists yet, so a failing write has no old version to bring back: code 9, and no
    // partial file at the path.
    factory->setKeyFileWriter([](const fs::path& p, const Bytes&, Error* error) {
        return platform::fail(error, platform::NSFileManager::posixError(EIO, p));
    });
    Error error;
    EXPECT_FALSE(factory->saveDataKeys(twoKeys(), master, path, &error));
    EXPECT_EQ(error.code, 9);
    EXPECT_FALSE(fs::exists(path));

    // A copy left by a stopped save is replaced, not mistaken for the file.
    factory->setKeyFileWriter(nullptr);
    saveTwoKeys();
    // The single byte is no readable key file. If the save took this copy for the old version, the
    // two keys would be lost.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(KeyFile::temporaryPath(path), Bytes{'x'}));
    ASSERT_TRUE(factory->saveDataKeys(twoKeys(), master, path, &error));
    EXPECT_FALSE(fs::exists(KeyFile::temporaryPath(path)));
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), twoKeys());
}

TEST_F(DataKeyFactoryTest, AddingAKeyToAFile) {
    Error error;
    // Checks in order: key, device, readable keys, conflict.
    EXPECT_FALSE(factory->addDataKeyForDeviceAtFileWithMasterKeyError(SecureBytes(), "", path, master, &error));
    // Both the key and the device are empty here, and code 12 shows that the key is checked first.
    EXPECT_EQ(error.code, 12);
    EXPECT_FALSE(factory->addDataKeyForDeviceAtFileWithMasterKeyError(keyC, "", path, master, &error));
    EXPECT_EQ(error.code, 13);
    EXPECT_FALSE(factory->addDataKeyForDeviceAtFileWithMasterKeyError(keyC, kDeviceC, path, master, &error));
    EXPECT_EQ(error.code, 20);  // no key file

    saveTwoKeys();
    // The file exists this time but cannot be read under this master key. The code is the same as
    // for a missing file, so callers cannot tell the two apart by code.
    EXPECT_FALSE(factory->addDataKeyForDeviceAtFileWithMasterKeyError(keyC, kDeviceC, path, otherMaster, &error));
    EXPECT_EQ(error.code, 20);  // unreadable under that key
    EXPECT_FALSE(factory->addDataKeyForDeviceAtFileWithMasterKeyError(keyC, kDeviceA, path, master, &error));
    EXPECT_EQ(error.code, 10);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the rest of the message is left open.
    EXPECT_EQ(error.userInfo["errorMessage"].stringOr().rfind(std::string("New Key for device") + kDeviceA, 0), 0u);
    // None of the refused calls above changed the file.
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), twoKeys());

    // The same key again is accepted; a new device is added.
    EXPECT_TRUE(factory->addDataKeyForDeviceAtFileWithMasterKeyError(keyA, kDeviceA, path, master, &error));
    EXPECT_TRUE(factory->addDataKeyForDeviceAtFileWithMasterKeyError(keyC, kDeviceC, path, master, &error));
    KeyMap three = twoKeys();
    three.emplace(kDeviceC, keyC);
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), three);
}

TEST_F(DataKeyFactoryTest, MergingKeys) {
    Error error;
    // A value that no refusal checked here uses, so the next check can tell "error left alone"
    // from "error set".
    error.code = -1;
    EXPECT_FALSE(factory->mergeDataKeyAtPath(path, master, KeyMap{}, &error));
    EXPECT_EQ(error.code, -1);  // no error for nothing to merge
    // Here there are keys to merge, so the empty master key is what gets reported, with the same
    // code as in saveDataKeys.
    EXPECT_FALSE(factory->mergeDataKeyAtPath(path, SecureBytes(), twoKeys(), &error));
    EXPECT_EQ(error.code, 6);

    // A missing target counts as empty.
    ASSERT_TRUE(factory->mergeDataKeyAtPath(path, master, twoKeys(), &error));
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), twoKeys());

    // An incoming device without a key: code 11, nothing saved.
    KeyMap incoming;
    incoming.emplace(kDeviceC, keyC);
    incoming.emplace(kDeviceB, SecureBytes());
    // Device C's key in this map is valid and new, yet it must not be saved either: one empty key
    // rejects the whole merge.
    const Bytes before = fileBytes(path);
    EXPECT_FALSE(factory->mergeDataKeyAtPath(path, master, incoming, &error));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.userInfo["errorMessage"].stringOr(), std::string("key linked to device:") + kDeviceB + " is not readable");
    EXPECT_EQ(fileBytes(path), before);

    // A different key for a known device is not taken: code 10, the current key
    // stays and the other incoming keys are merged.
    incoming.clear();
    incoming.emplace(kDeviceA, keyC);
    incoming.emplace(kDeviceB, keyB);
    incoming.emplace(kDeviceC, keyC);
    // False does not mean that nothing was written. The conflict on device A is reported, but the
    // file grows from two keys to three, so a caller must not take this result as an unchanged
    // file.
    EXPECT_FALSE(factory->mergeDataKeyAtPath(path, master, incoming, &error));
    EXPECT_EQ(error.code, 10);
    KeyMap expected = twoKeys();
    expected.emplace(kDeviceC, keyC);
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), expected);

    // A target this master key cannot read is left alone.
    const Bytes merged = fileBytes(path);
    // An unreadable target is not treated like a missing one. Counting it as empty would overwrite
    // keys that are still good under their own master key.
    EXPECT_FALSE(factory->mergeDataKeyAtPath(path, otherMaster, incoming, &error));
    EXPECT_EQ(fileBytes(path), merged);
}

TEST_F(DataKeyFactoryTest, MergingAnotherKeyFile) {
    const fs::path other = root() / "restore" / "keys";
    KeyMap incoming;
    incoming.emplace(kDeviceC, keyC);
    Error error;
    // The two files are protected by different master keys, so the merge must open this one with
    // its own key and store its data key again under the target's.
    ASSERT_TRUE(factory->saveDataKeys(incoming, otherMaster, other, &error));
    saveTwoKeys();

    ASSERT_TRUE(factory->mergeDataKeyAtPathProtectedWithWithDataKeyAtPathProtectedWithError(path, master, other,
                                                                                           otherMaster, &error));
    KeyMap expected = twoKeys();
    expected.emplace(kDeviceC, keyC);
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), expected);

    // Read with the wrong key the other file gives nothing to merge.
    EXPECT_FALSE(factory->mergeDataKeyAtPathProtectedWithWithDataKeyAtPathProtectedWithError(path, master, other,
                                                                                            master, &error));
}

TEST_F(DataKeyFactoryTest, ChangingTheMasterKey) {
    saveTwoKeys();
    Error error;
    EXPECT_FALSE(factory->changeDataKeyEncryptionAtPath(path, SecureBytes(), otherMaster, &error));
    // An empty old key gets its own code here, unlike the empty master key in saveDataKeys, which
    // gives 6.
    EXPECT_EQ(error.code, 11);
    EXPECT_FALSE(factory->changeDataKeyEncryptionAtPath(path, otherMaster, master, &error));
    // This is also the code for saving an empty set of keys. The call must stop there, since going
    // on would replace the file with one that holds no keys.
    EXPECT_EQ(error.code, 7);  // the wrong old key reads nothing
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), twoKeys());

    ASSERT_TRUE(factory->changeDataKeyEncryptionAtPath(path, master, otherMaster, &error));
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, otherMaster), twoKeys());
    // The old master key stops working at once: the file is encrypted anew, not readable under
    // both keys.
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), std::nullopt);
}

TEST_F(DataKeyFactoryTest, FileWithTextAndBinaryValuesIsReadAndUpgradedBySaving) {
    // The older form of a value: Base64 text of the key's text encrypted under
    // the (binary) master key.
    Bytes encryptedB = test::bytesOf(keyB.toString());
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(encryptedB, master));
    Bytes encryptedA = test::bytesOf(keyA.toString());
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(encryptedA, master));
    Value::Dictionary mixed;
    // Device A gets the current binary form and device B the older text form, so a reader must
    // decide value by value and not once for the file.
    mixed.emplace(kDeviceA, Value(encryptedA));
    mixed.emplace(kDeviceB, Value(Vault::app()->cipher()->DEPRECATED_base64EncodeData(encryptedB)));
    // The test writes this file itself, past the factory, so it must make the folder first.
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::PropertyList::writeFile(Value(mixed), path, platform::PropertyList::Format::XML));

    // A single text value is enough to make the whole file count as older than version 3.
    EXPECT_FALSE(factory->isDataKeyVersion3OrMoreAtPath(path));
    auto keys = factory->getDataKeysFromFileAtPath(path, master);
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, twoKeys());

    Error error;
    // Saving writes all values in binary form, which is the whole upgrade: the same keys, read and
    // then saved under the same master key.
    ASSERT_TRUE(factory->saveDataKeys(*keys, master, path, &error));
    EXPECT_TRUE(factory->isDataKeyVersion3OrMoreAtPath(path));
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), twoKeys());
}

TEST_F(DataKeyFactoryTest, LegacyKeyFileIsUpgradedToTheCurrentForm) {
    const std::string legacyMaster = "legacy-text-master-key-012345678";
    Error error;
    // The legacy form is protected by a text master key, where the current form takes 32 binary
    // bytes.
    ASSERT_TRUE(DataKeyManagement().DEPRECATED_saveDataKeys(twoKeys(), legacyMaster, path, &error));
    EXPECT_FALSE(factory->isDataKeyVersion3OrMoreAtPath(path));
    // The ordinary read does not fall back to the legacy form, so such a file must go through the
    // upgrade call below first.
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), std::nullopt);

    EXPECT_FALSE(factory->changeDataKeyEncryptionAtPathFromOldStringMasterKeyToNewMasterKeyError(path, "", master, &error));
    // An empty text key is refused with the same code as an empty binary old key in
    // changeDataKeyEncryptionAtPath.
    EXPECT_EQ(error.code, 11);
    ASSERT_TRUE(factory->changeDataKeyEncryptionAtPathFromOldStringMasterKeyToNewMasterKeyError(path, legacyMaster,
                                                                                               master, &error));
    EXPECT_TRUE(factory->isDataKeyVersion3OrMoreAtPath(path));
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), twoKeys());
}

TEST_F(DataKeyFactoryTest, MergingALegacyKeyFile) {
    const fs::path legacy = root() / "backup" / "keys";
    // The legacy file's key is the SHA-256 of a password handed over as text, not as raw bytes.
    const std::string legacyKey = Vault::app()->cipher()->sha256("backup password");
    KeyMap incoming;
    incoming.emplace(kDeviceC, keyC);
    Error error;
    ASSERT_TRUE(DataKeyManagement().DEPRECATED_saveDataKeys(incoming, legacyKey, legacy, &error));
    saveTwoKeys();
    // Only the source is in the legacy form. The target is opened and saved under its binary
    // master key, so the merged result stays in the current form.
    ASSERT_TRUE(factory->mergeDataKeyAtPathProtectedWithWithDataKeyAtPathProtectedWithOldStringKeyError(
        path, master, legacy, legacyKey, &error));
    KeyMap expected = twoKeys();
    expected.emplace(kDeviceC, keyC);
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master), expected);
}

TEST_F(DataKeyFactoryTest, KeysInMemoryAreSnapshots) {
    auto initial = std::make_shared<KeyMap>(twoKeys());
    factory->setAvailableKeys(initial);
    // Holds the map as it is now; the checks below show that later changes to the factory do not
    // reach it.
    DataKeyFactory::Keys held = factory->availableKeys();

    factory->addDataKey(keyC, kDeviceA);  // never replaces
    // An empty key and an empty device ID are both ignored without an error, so the count stays at
    // 2.
    factory->addDataKey(SecureBytes(), kDeviceC);
    factory->addDataKey(keyC, "");
    EXPECT_EQ(factory->getDataKeyForDevice(kDeviceA), keyA);
    EXPECT_EQ(factory->availableKeys()->size(), 2u);

    // The factory must put a new map in place instead of editing the current one, since readers
    // may still hold it: the factory now knows three keys while `held` has two.
    factory->addDataKey(keyC, kDeviceC);
    EXPECT_EQ(factory->getDataKeyForDevice(kDeviceC), keyC);
    EXPECT_EQ(held->size(), 2u);  // the earlier snapshot is unchanged

    factory->removeDataKeyFromMemory();
    EXPECT_EQ(factory->availableKeys(), nullptr);
    EXPECT_EQ(held->at(kDeviceA), keyA);  // a holder keeps its keys until it lets go

    factory->addDataKey(keyC, kDeviceC);  // locked: nothing to add to
    EXPECT_EQ(factory->availableKeys(), nullptr);
}

TEST_F(DataKeyFactoryTest, DecryptionWithADevicesKeyFollowsTheUnlockedKeys) {
    // Values encrypted with each key, of lengths around the block size and
    // past the short-value limit; each must read back as the one-shot
    // decryption gives it.
    auto sealed = [](const SecureBytes& key, std::size_t length) {
        // The length is also the seed, so the expected clear bytes can be rebuilt from the length
        // alone.
        Bytes data = test::patternBytes(length, static_cast<uint32_t>(length));
        EXPECT_TRUE(Crypto::encryptWithBinaryKey(data, key.span()));
        return data;
    };
    // The text form reads the stored bytes in place and must agree with the
    // in-place form on every value, success or failure.
    auto opened = [&](Bytes data, const std::string& device) -> std::optional<Bytes> {
        const Bytes before = data;
        std::string text = "untouched";
        const bool asText = factory->decryptTextWithDataKeyForDevice(data, device, text);
        EXPECT_EQ(data, before) << "the text form leaves the stored bytes as they are";
        if (factory->decryptWithDataKeyForDevice(data, device)) {
            EXPECT_TRUE(asText);
            EXPECT_EQ(Bytes(text.begin(), text.end()), data);
            return data;
        }
        EXPECT_FALSE(asText);
        EXPECT_EQ(text, "untouched") << "a failed decryption leaves the text as it was";
        EXPECT_EQ(data, before) << "a failed decryption leaves the buffer as it was";
        return std::nullopt;
    };
    EXPECT_FALSE(opened(sealed(keyA, 10), kDeviceA));  // locked
    factory->setAvailableKeys(std::make_shared<KeyMap>(twoKeys()));
    // Padding always adds at least one byte, so 15 bytes encrypt to 16 but 16 bytes to 32. In the
    // same way 4079 gives 4080 and 4080 gives 4096, one block apart at the upper edge.
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u, 4079u, 4080u, 5000u}) {
        for (int round = 0; round < 2; ++round) {  // the second round uses the prepared ciphers
            // Keys A and B alternate within each round, so a prepared cipher used for the wrong
            // device would show up as a mismatch.
            EXPECT_EQ(opened(sealed(keyA, length), kDeviceA), test::patternBytes(length, static_cast<uint32_t>(length)))
                << length;
            EXPECT_EQ(opened(sealed(keyB, length), kDeviceB), test::patternBytes(length, static_cast<uint32_t>(length)))
                << length;
        }
    }
    EXPECT_FALSE(opened(sealed(keyB, 40), kDeviceC));  // no key for the device
    EXPECT_FALSE(opened(Bytes(15, 1), kDeviceA));       // not whole blocks
    // Even an empty value encrypts to 16 bytes, so an empty buffer is never valid stored data.
    EXPECT_FALSE(opened(Bytes(), kDeviceA));
    // Data of another key almost never has valid padding under this one.
    int wrongKeyRead = 0;
    // A random last block ends in valid padding about once in 256 tries, mostly as a single byte
    // 1. Over 64 values that is about 0.25 expected hits, so fewer than 4 leaves ample room for
    // chance.
    for (std::size_t length = 1; length <= 64; ++length) wrongKeyRead += opened(sealed(keyB, length), kDeviceA) ? 1 : 0;
    EXPECT_LT(wrongKeyRead, 4);
    EXPECT_EQ(opened(sealed(keyA, 50), kDeviceA), test::patternBytes(50, 50));  // a failure spoils nothing

    // New keys replace the prepared ones at once; dropped keys decrypt nothing.
    KeyMap swapped;
    // The device ID stays the same while its key changes, so a prepared cipher looked up by device
    // alone would decrypt with the old key.
    swapped.emplace(kDeviceA, keyC);
    factory->setAvailableKeys(std::make_shared<KeyMap>(swapped));
    EXPECT_EQ(opened(sealed(keyC, 33), kDeviceA), test::patternBytes(33, 33));
    factory->removeDataKeyFromMemory();
    EXPECT_FALSE(opened(sealed(keyC, 33), kDeviceA));

    // The configuration key answers while locked, as it does for encryption.
    const auto configuration = factory->getDataKeyForDevice(DataKeyFactory::kConfigurationDeviceID);
    ASSERT_TRUE(configuration);
    EXPECT_EQ(opened(sealed(*configuration, 20), DataKeyFactory::kConfigurationDeviceID), test::patternBytes(20, 20));
}

// Values deciphered together read back as each one decrypted on its own
// does, whatever their length, their key or their fault.
TEST_F(DataKeyFactoryTest, ABatchOfValuesReadsAsEachValueAlone) {
    auto sealed = [](const SecureBytes& key, std::size_t length) {
        // The seed is the length plus 1 here, which is why the 20-byte value at the end is
        // compared with seed 21.
        Bytes data = test::patternBytes(length, static_cast<uint32_t>(length) + 1);
        EXPECT_TRUE(Crypto::encryptWithBinaryKey(data, key.span()));
        return data;
    };
    Bytes badPadding = sealed(keyA, 40);
    // Changing one byte of the last encrypted block scrambles that whole block when it is
    // decrypted, padding included. The test fixes no outcome for it, only that the batch and the
    // single call agree.
    badPadding.back() ^= 0x5A;
    const std::vector<Bytes> values = {sealed(keyA, 1),    sealed(keyA, 16),   sealed(keyA, 100), sealed(keyA, 5000),
                                       sealed(keyB, 30),   badPadding,         Bytes(15, 3),      Bytes(),
                                       sealed(keyA, 4079), sealed(keyA, 4080), sealed(keyA, 0)};
    // Reads all values both ways for one device and returns how many could be read, so that the
    // caller can rule out agreement by failure alone.
    auto check = [&](const std::string& device, const char* when) -> size_t {
        ShortValueBatch batch(device, *factory);
        for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(batch.add(values[i]), i);
        // Values are added first, deciphered together here, and only then read by the index that
        // add returned.
        batch.decrypt();
        size_t read = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            std::string alone;
            const bool ok = factory->decryptTextWithDataKeyForDevice(values[i], device, alone);
            const auto together = batch.clearValue(i);
            EXPECT_EQ(together.has_value(), ok) << when << ", value " << i;
            if (ok && together) {
                EXPECT_EQ(*together, alone) << when << ", value " << i;
                ++read;
            }
        }
        // An index past the last value gives nothing instead of reading beyond the batch.
        EXPECT_FALSE(batch.clearValue(values.size()));
        return read;
    };
    EXPECT_EQ(check(kDeviceA, "locked"), 0u);
    factory->setAvailableKeys(std::make_shared<KeyMap>(twoKeys()));
    // Seven values are sealed with key A: lengths 1, 16, 100, 5000, 4079, 4080 and 0. The bound is
    // "at least" because the value under key B or the damaged one may, rarely, pass the padding
    // check.
    EXPECT_GE(check(kDeviceA, "unlocked"), 7u);
    check(kDeviceB, "another device");
    // The factory is unlocked but has no key for this device, so both ways must refuse every
    // value.
    check(kDeviceC, "a device without a key");
    const auto configuration = factory->getDataKeyForDevice(DataKeyFactory::kConfigurationDeviceID);
    ASSERT_TRUE(configuration);
    // The ID is answered from the configuration key, not from the loaded map, so this covers a
    // separate way for the batch to find its key.
    ShortValueBatch batch(DataKeyFactory::kConfigurationDeviceID, *factory);
    batch.add(sealed(*configuration, 20));
    batch.decrypt();
    ASSERT_TRUE(batch.clearValue(0));
    const Bytes expected = test::patternBytes(20, 21);
    EXPECT_EQ(*batch.clearValue(0), std::string(expected.begin(), expected.end()));
}

// A cleared batch forgets its values and reads new ones from index 0 as a
// fresh batch does, values deciphered in bulk, alone and faulty alike.
TEST_F(DataKeyFactoryTest, AClearedBatchReadsNewValuesAsAFreshOne) {
    factory->setAvailableKeys(std::make_shared<KeyMap>(twoKeys()));
    auto sealed = [](const SecureBytes& key, std::size_t length) {
        Bytes data = test::patternBytes(length, static_cast<uint32_t>(length) + 7);
        EXPECT_TRUE(Crypto::encryptWithBinaryKey(data, key.span()));
        return data;
    };
    ShortValueBatch batch(kDeviceA, *factory);
    for (std::size_t round = 0; round < 3; ++round) {
        // Two lengths grow with the round (1, 2, 3 and 100, 101, 102), so a result left over from
        // an earlier round would not match. The rest mix a long value, another key and a partial
        // block.
        const std::vector<Bytes> values = {sealed(keyA, 1 + round), sealed(keyA, 16), sealed(keyA, 100 + round),
                                           sealed(keyA, 5000), sealed(keyB, 30), Bytes(15, 3)};
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(batch.add(values[i]), i);
        EXPECT_EQ(batch.count(), values.size());
        batch.decrypt();
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::string alone;
            const bool ok = factory->decryptTextWithDataKeyForDevice(values[i], kDeviceA, alone);
            const auto together = batch.clearValue(i);
            // Stops the test on a mismatch, since the next check reads `together` and needs it to
            // hold a value.
            ASSERT_EQ(together.has_value(), ok) << "round " << round << ", value " << i;
            if (ok) {
                EXPECT_EQ(*together, alone) << "round " << round << ", value " << i;
            }
        }
        batch.clear();
        EXPECT_EQ(batch.count(), 0u);
        // Index 0 was valid a moment ago; after clear it must not return the old clear text.
        EXPECT_FALSE(batch.clearValue(0));
    }
}

TEST_F(DataKeyFactoryTest, NewDataKeysArePrintableRandomText) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        SecureBytes key = factory->generateRandomKey();
        ASSERT_EQ(key.size(), 32u);
        for (uint8_t c : key.span()) {
            // 0x21 to 0x7e is printable ASCII without the space, so a key can be turned into text
            // and back without loss, as the text-based file forms need.
            EXPECT_GE(c, 0x21);
            EXPECT_LE(c, 0x7e);
        }
        seen.insert(key.toString());
    }
    // A set drops duplicates, so 200 entries mean that no key came up twice.
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(DataKeyFactoryTest, ExportedKeysReadBackOnlyWithTheirKey) {
    // exportKeys takes no key map; it exports what is in memory, so the keys must be installed
    // first.
    factory->setAvailableKeys(std::make_shared<KeyMap>(twoKeys()));
    const SecureBytes backupKey = masterKey(9);
    auto exported = factory->exportKeys(backupKey);
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(DataKeyFactory::decryptKeys(exported, backupKey), twoKeys());

    // Mixed with an entry under another key: that one is dropped alone.
    auto foreign = DataKeyFactory::encryptKeys(KeyMap{{kDeviceC, keyC}}, masterKey(10));
    // The foreign entry uses device C because insert keeps existing entries: under device A or B
    // it would be skipped and the test would prove nothing.
    exported.insert(foreign.begin(), foreign.end());
    EXPECT_EQ(DataKeyFactory::decryptKeys(exported, backupKey), twoKeys());
}

TEST_F(DataKeyFactoryTest, MainKeyFileQueriesAndStatus) {
    // The queries below take no path and look at the main key file, so saveTwoKeys must write
    // there instead of to the fixture's usual path.
    path = DataKeyFactory::mainKeyFilePath();
    EXPECT_FALSE(factory->isKeyPresentIsRAWKeyFileForDeviceID(kDeviceA));
    EXPECT_TRUE(factory->getAllEncryptedDataKeys().empty());
    saveTwoKeys();
    // The factory is still locked, so this answer comes from the file and needs no master key.
    EXPECT_TRUE(factory->isKeyPresentIsRAWKeyFileForDeviceID(kDeviceA));
    EXPECT_FALSE(factory->isKeyPresentIsRAWKeyFileForDeviceID(kDeviceC));
    EXPECT_EQ(factory->getAllEncryptedDataKeys().size(), 2u);

    // The first number counts the keys in memory, the second those in the file. Before loading
    // they differ: 0 and 2.
    EXPECT_EQ(factory->keyStatus(), "0 keys for deviceID ()\n2 local keys");
    ASSERT_TRUE(factory->loadDataKeyAtPath(path, master));
    // Loading changes only the first line. Each device appears by the last four characters of its
    // ID, so the one ending in 000A shows as XXX_000A.
    EXPECT_EQ(factory->keyStatus(), "2 keys for deviceID ( XXX_000A  XXX_000B )\n2 local keys");
}

// Uses plain TEST because isDataConsistent is called without a factory, so no test device is
// needed.
TEST(DataKeyFactoryConsistency, UTF8Table) {
    struct Case {
        Bytes bytes;
        bool valid;
    };
    // The invalid cases each break UTF-8 in a different way, including sequences whose bytes have
    // the right lead and continuation pattern but encode a forbidden value. Empty data counts as
    // valid.
    const Case cases[] = {
        {{}, true},
        {test::bytesOf("plain ASCII"), true},
        {{0xC3, 0xA9}, true},                  // é
        {{0xF0, 0x9F, 0x94, 0x91}, true},      // a key emoji
        {{0xC0, 0x80}, false},                 // overlong zero
        {{0xE0, 0x80, 0xAF}, false},           // overlong
        {{0xED, 0xA0, 0x80}, false},           // surrogate
        {{0xF4, 0x90, 0x80, 0x80}, false},     // past U+10FFFF
        {{0xC3}, false},                       // truncated
        {{0x80}, false},                       // stray continuation
        {{0xFF}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(DataKeyFactory::isDataConsistent(c.bytes), c.valid);
}

}  // namespace
}  // namespace kestrin
