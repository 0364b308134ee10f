/*
 * Exercises a keychain that stores its items in one sealed file in the simulated device's library
 * folder. An item is identified by service, account and access group, and a query may leave fields
 * unset to match any value. Some tests use only the keychain calls, while others read or damage
 * the file directly to check how it is stored and what a broken one leads to. The expected counts
 * rely on each test starting with an empty keychain.
 */
#include "platform/security/Keychain.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/security/SealedFile.h"
#include "tests/support/TestDevice.h"

using namespace platform;

namespace {

class KeychainTest : public kestrin::test::TestDevice {
protected:
    static KeychainItem item(const std::string& service, const std::string& account, const std::string& data,
                             const std::string& group = "") {
        KeychainItem i;
        i.service = service;
        i.account = account;
        i.accessGroup = group;
        i.data = toBytes(data);
        return i;
    }
    static std::filesystem::path file() { return DeviceFolder::library() / "Keychains" / "keychain.db"; }
};

TEST_F(KeychainTest, AddReadReplaceAndDeleteByServiceAndAccount) {
    EXPECT_EQ(Keychain::SecItemAdd(item("Kestrin.Security", "keyPassword", "p1")), errSecSuccess);
    // A duplicate add must leave the stored item alone: the read below still finds p1.
    EXPECT_EQ(Keychain::SecItemAdd(item("Kestrin.Security", "keyPassword", "p2")), errSecDuplicateItem);
    EXPECT_EQ(Keychain::SecItemAdd(item("Kestrin.Security", "keyFirstQuestion", "q1")), errSecSuccess);

    KeychainItem found;
    // The braces fill service, account and group in that order, and {} leaves a field unset.
    ASSERT_EQ(Keychain::SecItemCopyMatching({"Kestrin.Security", "keyPassword", {}}, &found), errSecSuccess);
    EXPECT_EQ(found.data, toBytes("p1"));

    EXPECT_EQ(Keychain::addOrReplace(item("Kestrin.Security", "keyPassword", "p3")), errSecSuccess);
    ASSERT_EQ(Keychain::SecItemCopyMatching({"Kestrin.Security", "keyPassword", {}}, &found), errSecSuccess);
    EXPECT_EQ(found.data, toBytes("p3"));

    EXPECT_EQ(Keychain::SecItemUpdate({"Kestrin.Security", "keyFirstQuestion", {}}, toBytes("q2")), errSecSuccess);
    EXPECT_EQ(Keychain::SecItemUpdate({"nothing", {}, {}}, toBytes("x")), errSecItemNotFound);

    // Only the service is given, so this removes both items at once and the second delete finds
    // nothing.
    EXPECT_EQ(Keychain::SecItemDelete({"Kestrin.Security", {}, {}}), errSecSuccess);
    EXPECT_EQ(Keychain::SecItemCopyMatching({"Kestrin.Security", {}, {}}, &found), errSecItemNotFound);
    EXPECT_EQ(Keychain::SecItemDelete({"Kestrin.Security", {}, {}}), errSecItemNotFound);
}

TEST_F(KeychainTest, AccessGroupsSeparateItemsAndAnUnsetGroupMatchesAny) {
    ASSERT_EQ(Keychain::SecItemAdd(item("kestrin", "", "app", "group.a")), errSecSuccess);
    // Service and account equal those of the item above, so the group alone keeps this from being
    // a duplicate.
    ASSERT_EQ(Keychain::SecItemAdd(item("kestrin", "", "other", "group.b")), errSecSuccess);
    KeychainItem found;
    ASSERT_EQ(Keychain::SecItemCopyMatching({"kestrin", {}, "group.b"}, &found), errSecSuccess);
    EXPECT_EQ(found.data, toBytes("other"));
    std::vector<KeychainItem> all;
    ASSERT_EQ(Keychain::SecItemCopyAllMatching({"kestrin", {}, {}}, &all), errSecSuccess);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(Keychain::SecItemDelete({"kestrin", {}, {}}), errSecSuccess);  // any group
    EXPECT_EQ(Keychain::SecItemCopyAllMatching({"kestrin", {}, {}}, &all), errSecItemNotFound);
}

TEST_F(KeychainTest, ItemsPersistSealedAndProtected) {
    ASSERT_EQ(Keychain::SecItemAdd(item("Kestrin.Security", "keyPassword", "top secret passcode")), errSecSuccess);
    auto raw = NSFileManager::contentsAtPath(file());
    ASSERT_TRUE(raw);
    const std::string stored = toString(*raw);
    // The file is read past the keychain. Neither the secret nor the service name may show, so the
    // names have to be sealed along with the data.
    EXPECT_EQ(stored.find("top secret"), std::string::npos);
    EXPECT_EQ(stored.find("Kestrin.Security"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(KeychainTest, ATamperedFileIsAnErrorNotACrashAndIsNotOverwritten) {
    ASSERT_EQ(Keychain::SecItemAdd(item("s", "a", "v")), errSecSuccess);
    // One bit is flipped in the middle byte and the file is written back, which the seal must
    // detect.
    auto raw = NSFileManager::contentsAtPath(file());
    ASSERT_TRUE(raw);
    (*raw)[raw->size() / 2] ^= 0x01;
    ASSERT_TRUE(NSFileManager::writeAtomically(file(), *raw));
    KeychainItem found;
    EXPECT_EQ(Keychain::SecItemCopyMatching({"s", {}, {}}, &found), errSecDecode);
    // An add must not take an unreadable file for an empty keychain, or it would replace the
    // stored items with just the new one.
    EXPECT_EQ(Keychain::SecItemAdd(item("s", "b", "v")), errSecDecode);
    EXPECT_EQ(NSFileManager::contentsAtPath(file()), raw);
}

TEST_F(KeychainTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            // Accounts run from 0-0 to 3-9, so no two adds clash and 4 times 10 items must remain.
            // If two writers could start from the same stored contents, the later write would drop
            // the other's item.
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(Keychain::SecItemAdd(item("s", std::to_string(t) + "-" + std::to_string(i), "v")), errSecSuccess);
        });
    for (auto& w : writers) w.join();
    std::vector<KeychainItem> all;
    ASSERT_EQ(Keychain::SecItemCopyAllMatching({"s", {}, {}}, &all), errSecSuccess);
    EXPECT_EQ(all.size(), 40u);
}

TEST_F(KeychainTest, EmptyNamesAreRefused) {
    // Service and account are both empty here; an empty account beside a service is accepted, as
    // the access group test shows.
    EXPECT_EQ(Keychain::SecItemAdd(item("", "", "v")), errSecParam);
    EXPECT_EQ(Keychain::addOrReplace(item("", "", "v")), errSecParam);
}

}  // namespace
