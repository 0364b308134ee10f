#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/ExtensionItems.h"
#include "platform/foundation/PropertyList.h"
#include "shell/ExtensionSharedFileText.h"

namespace kestrin::test {

namespace {

ExtensionItems::Entry entry(const std::string& id, const std::string& login, size_t urlSize = 5) {
    ExtensionItems::Entry e;
    e.itemID = id;
    e.title = platform::Bytes{'t', 0, 0xff};
    e.deviceID = "DEV & <1>";
    e.url = platform::Bytes(urlSize, 0x5a);
    e.login = platform::Bytes(login.begin(), login.end());
    e.loginName = "user";
    e.thumbnailPath = "/cache/c_X/i_" + id + "/thumnailListMode";
    return e;
}

// What the library writes for the dictionary the records are set in, in the
// order they are added (a later record of an identifier replaces the earlier).
platform::Bytes libraryDocument(const platform::Value::Dictionary& keys,
                                const std::vector<ExtensionItems::Entry>& entries) {
    platform::Value items = platform::Value::Dictionary{};
    for (const auto& e : entries) items.set(e.itemID, ExtensionItems::recordOf(e));
    platform::Value::Dictionary root;
    root.emplace("items", std::move(items));
    root.emplace("keys", platform::Value(keys));
    return platform::PropertyList::writeWithLibrary(platform::Value(std::move(root)), platform::PropertyList::Format::XML);
}

}  // namespace

// Whatever order the records come in, with identifiers met twice, escaped
// identifiers, records past the text's first room and an expected size far
// off either way, the text is the library's document of the same dictionary.
TEST(ExtensionSharedFileTextTest, TheTextIsTheLibrarysDocumentWhateverTheOrderOfTheRecords) {
    platform::Value::Dictionary keys;
    keys.emplace("DEV-A", platform::Value(platform::Bytes(48, 0x11)));
    keys.emplace("DEV-B", platform::Value(platform::Bytes(48, 0x22)));
    struct Case {
        const char* name;
        std::vector<ExtensionItems::Entry> entries;
        size_t expected;
        size_t count;
    };
    const std::vector<Case> cases = {
        {"in order", {entry("A", "alice"), entry("B", "bob"), entry("C", "carol")}, 0, 3},
        {"one record", {entry("only", "x")}, 100u << 20, 1},
        {"out of order", {entry("C", "carol"), entry("A", "alice"), entry("B", "bob")}, 10, 3},
        {"two stores, same identifier: the later one kept",
         {entry("A", "alice"), entry("B", "bob"), entry("A", "alice-2"), entry("B", "bob-2"), entry("A", "alice-3")},
         0,
         2},
        {"an identifier repeated in order", {entry("A", "first"), entry("A", "second")}, 0, 1},
        {"escaped identifiers sort by their text", {entry("b&<", "one"), entry("a>", "two"), entry("a", "three")}, 0, 3},
        {"records past the first room, out of order",
         {entry("Z", "big", 900 * 1024), entry("M", "bigger", 700 * 1024), entry("Z", "last", 10)},
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExtensionSharedFileText text(keys, c.expected);
        for (const auto& e : c.entries) text.add(e);
        EXPECT_EQ(text.count(), c.count);
        EXPECT_EQ(text.finish(), libraryDocument(keys, c.entries));
    }
}

}  // namespace kestrin::test
