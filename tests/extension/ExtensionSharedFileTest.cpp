// The app's shared file as the extension reads it: which web logins it keeps
// from a file it trusts for nothing, and the values a passcode opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "crypto/PasswordTypes.h"
#include "extension/ExtensionSharedFile.h"
#include "extension/ExtensionRequest.h"
#include "extension/ExtensionSharedGroupManager.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/extension/ExtensionSharedContainer.h"
#include "tests/support/DeepPropertyList.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using extension::ExtensionSharedFile;
using extension::ExtensionSharedGroupManager;

// A file with one key and the given entries of "items".
platform::Bytes fileWithItems(const std::string& items) {
    // The single key belongs to device DEV, so a record meant to be usable has to name DEV as its
    // deviceID.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>keys</key><dict><key>DEV</key><data>AAECAwQFBgcICQoLDA0ODw==</data></dict>"
        "<key>items</key><dict>" +
        items + "</dict></dict></plist>";
    return platform::Bytes(text.begin(), text.end());
}

std::string record(const std::string& identifier, const std::string& entries) {
    return "<key>" + identifier + "</key><dict>" + entries + "</dict>";
}

// An item that cannot be used is left out by itself and its neighbours stay. Only when nothing
// usable is left does parse give no file.
TEST(ExtensionSharedFile, KeepsEachLoginOnceInOrderAndLeavesOutWhatItCannotUse) {
    const std::string device = "<key>deviceID</key><string>DEV</string>";
    struct Case {
        const char* name;
        std::string items;
        std::vector<std::string> identifiers;  // kept, in order; empty: the file is unusable
        std::string titleOfFirst;              // the first kept login's title bytes ("" for none)
    };
    // The kept logins come back by identifier, not in file order: B listed before A is expected as
    // A, B. For the identifier given twice, the title byte tells the entries apart, and 0x02 from
    // the last one has to win. A title of the wrong type costs the login its title but not its
    // place.
    const std::vector<Case> cases = {
        {"listed out of order", record("B", device) + record("A", device), {"A", "B"}, ""},
        {"an identifier twice: the last entry wins",
         record("A", device + "<key>title</key><data>AQ==</data>") + record("B", device) +
             record("A", device + "<key>title</key><data>Ag==</data>"),
         {"A", "B"},
         "\x02"},
        {"an item that is no dictionary", "<key>A</key><string>x</string>" + record("B", device), {"B"}, ""},
        {"an item whose device is no text",
         record("A", "<key>deviceID</key><data>AQ==</data>") + record("B", device),
         {"B"},
         ""},
        {"a title that is text, not data", record("A", device + "<key>title</key><string>t</string>"), {"A"}, ""},
        {"an identifier that is not UTF-8", record("\xff", device), {}, ""},
        {"no item left", "<key>A</key><integer>1</integer>", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = ExtensionSharedFile::parse(fileWithItems(c.items));
        // An empty list stands for a refused file, so the case ends here; the checks below
        // dereference the result.
        if (c.identifiers.empty()) {
            EXPECT_FALSE(file);
            continue;
        }
        ASSERT_TRUE(file);
        std::vector<std::string> identifiers;
        for (const auto& item : file->items()) identifiers.emplace_back(item.identifier);
        EXPECT_EQ(identifiers, c.identifiers);
        const auto& title = file->items().front().title;
        // A missing title is compared as an empty string, which is how the table writes it.
        EXPECT_EQ(title ? std::string(title->begin(), title->end()) : std::string(), c.titleOfFirst);
        EXPECT_EQ(*file->items().front().deviceID, "DEV");
    }
}

// Keys are treated more strictly than items: the well-formed DEV entry beside OTHER does not save
// the file, and parse has to give nothing at all.
TEST(ExtensionSharedFile, AKeyThatIsNoDataMakesTheFileUnusable) {
    const std::string text =
        "<plist version=\"1.0\"><dict><key>keys</key><dict><key>DEV</key><data>AQ==</data>"
        "<key>OTHER</key><string>x</string></dict><key>items</key><dict><key>A</key><dict/></dict></dict></plist>";
    EXPECT_FALSE(ExtensionSharedFile::parse(platform::Bytes(text.begin(), text.end())));
}

// What another process hands the extension (the app's shared file, the
// host's request), nested 200,000 levels: every reader gives nothing, and the
// extension goes on.
TEST(ExtensionSharedFile, EveryReaderOfAFileNestedTooDeeplyGivesNothing) {
    const std::string deep = deepPropertyList();
    const platform::Bytes bytes(deep.begin(), deep.end());
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "deep-shared-file.plist";
    // Without the file on disk, the two readers that take a path would give nothing merely because
    // it is missing, and their cases would prove nothing.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, bytes));
    // Each reader is wrapped as a yes-or-no question, since their result types differ. The lambdas
    // capture bytes and file by reference, and both outlive the table.
    struct Case {
        const char* reader;
        std::function<bool()> givesNothing;
    };
    const Case cases[] = {
        {"the shared file's bytes", [&] { return !ExtensionSharedFile::parse(bytes); }},
        {"the shared file", [&] { return !ExtensionSharedFile::readFile(file); }},
        {"the host's request bytes", [&] { return !extension::ExtensionRequest::baseURIFromBytes(bytes); }},
        {"the host's request file", [&] { return !extension::ExtensionRequest::baseURIFromFile(file); }},
    };
    // EXPECT rather than ASSERT, so that one failing reader neither hides the others nor skips the
    // removal below.
    for (const auto& c : cases) EXPECT_TRUE(c.givesNothing()) << c.reader;
    std::filesystem::remove(file);
}

class ExtensionSharedValuesTest : public TestDevice {};

// Seals four logins, damages single values and unlocks once. Each damaged value has to come back
// as missing while the rest of its login stays readable.
TEST_F(ExtensionSharedValuesTest, EachValueOpensOnItsOwnAndAValueThatCannotOpenIsMissing) {
    ExtensionSharedContainer container("2468", PasswordTypes::kFourDigit);
    const std::string longTitle(5000, 't');  // past the values deciphered block by block
    container.addLogin("A", "Mail", "ann", "Pass-1", "https://mail.example.org");
    container.addLogin("B", longTitle, "bob", "Pass-2", "https://shop.example.org");
    // This title decrypts well, but its bytes are not UTF-8, so it is expected to be missing,
    // which also moves C to the front of the list.
    container.addLogin("C", std::string("\xff\xfe"), "carl", "Pass-3", "forum.example.org");
    container.addLogin("D", "Forum", "dora", "Pass-4", "x.example.org");
    // Has to follow addLogin, which would overwrite the damage. 16 bytes make one whole cipher
    // block, so this value gets as far as the padding check, while the 20 bytes below already fail
    // on their length.
    container.setRawValue("D", "login", platform::Value(platform::Bytes(16, 0x5a)));  // bad padding
    container.setRawValue("D", "url", platform::Value(platform::Bytes(20, 0x5a)));    // not whole blocks
    container.write();

    ExtensionSharedGroupManager manager(ExtensionSharedGroupManager::dataURLInSharedContext());
    // The list stays empty until a passcode is accepted, so nothing below could be checked if this
    // failed.
    ASSERT_TRUE(manager.isPasswordGood("2468"));
    struct Expected {
        std::string identifier;
        std::optional<std::string> title, login, url;
    };
    // By title; a login without a title comes first.
    const std::vector<Expected> expected = {
        {"C", std::nullopt, "carl", "forum.example.org"},
        {"D", "Forum", std::nullopt, std::nullopt},
        {"A", "Mail", "ann", "https://mail.example.org"},
        {"B", longTitle, "bob", "https://shop.example.org"},
    };
    const auto& logins = manager.allItems();
    // Stops before the loop and the fixed index 2 further down could run past a shorter list.
    ASSERT_EQ(logins.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].identifier);
        EXPECT_EQ(logins[i].identifier, expected[i].identifier);
        EXPECT_EQ(logins[i].title, expected[i].title);
        EXPECT_EQ(logins[i].login, expected[i].login);
        EXPECT_EQ(logins[i].url, expected[i].url);
    }
    // The password stays sealed until it is asked for, and opens with the same key.
    const auto& mail = logins[2];
    // Guards the dereference in the next line.
    ASSERT_TRUE(mail.encryptedPassword);
    EXPECT_EQ(manager.getValueFromEncryptedData(*mail.encryptedPassword, mail.deviceID), "Pass-1");
    manager.removeKeysFromMemory();
    // Uses freshly sealed bytes instead of mail, which refers into the manager's own list. The
    // device is the one whose key opened the password just before, so the missing key alone
    // explains the refusal.
    EXPECT_FALSE(manager.getValueFromEncryptedData(container.encryptWithDataKey("Pass-1"),
                                                   std::string(ExtensionSharedContainer::kDeviceID)));
}

}  // namespace
}  // namespace kestrin::test
