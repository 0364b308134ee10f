#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "items/ExtensionItems.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "shell/ExtensionSharedFileText.h"
#include "shell/ExtensionSharedFileTextFeeder.h"
#include "tests/support/TestDevice.h"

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
// The files a text is written to are made in a fresh device folder.
class ExtensionSharedFileTextTest : public TestDevice {
protected:
    std::filesystem::path newFile() { return root() / ("data-" + std::to_string(files_++)); }
    // The key file of two devices.
    static platform::Value::Dictionary twoKeys() {
        platform::Value::Dictionary keys;
        keys.emplace("DEV-A", platform::Value(platform::Bytes(48, 0x11)));
        keys.emplace("DEV-B", platform::Value(platform::Bytes(48, 0x22)));
        return keys;
    }

    // The file a text written every `flush` bytes leaves once `fill` has
    // given it its records and it has been finished, checking its count.
    platform::Bytes writtenFile(const platform::Value::Dictionary& keys, size_t expected, size_t flush, size_t count,
                                const std::function<void(ExtensionSharedFileText&)>& fill) {
        const auto path = newFile();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        if (fd < 0) return {};
        {
            ExtensionSharedFileText text(keys, expected, fd, flush);
            fill(text);
            EXPECT_EQ(text.count(), count);
            EXPECT_TRUE(text.finishToFile());
        }
        ::close(fd);
        return platform::NSFileManager::contentsAtPath(path).value_or(platform::Bytes{});
    }

private:
    int files_ = 0;
};

TEST_F(ExtensionSharedFileTextTest, TheTextIsTheLibrarysDocumentWhateverTheOrderOfTheRecords) {
    const platform::Value::Dictionary keys = twoKeys();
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
        // Written to a file as it grows (after every record, every few
        // records, or once at the end), a record out of order coming after
        // some were written: the file is the same document.
        for (const size_t flush : {size_t{1}, size_t{600}, ExtensionSharedFileText::kFlushBytes}) {
            SCOPED_TRACE("written every " + std::to_string(flush) + " bytes");
            EXPECT_EQ(writtenFile(keys, c.expected, flush, c.count,
                                  [&](ExtensionSharedFileText& streamed) {
                                      for (const auto& e : c.entries) streamed.add(e);
                                  }),
                      libraryDocument(keys, c.entries));
        }
    }
}

// Records handed to the text through the feeder's thread make the file the
// records added directly make: many records, more than the batches the
// feeder lets wait at once, in order or breaking it after parts were
// written, identifiers met twice; and a feeder let go without
// finish has put every record in the text all the same.
TEST_F(ExtensionSharedFileTextTest, RecordsFedThroughTheFeedersThreadMakeTheSameFile) {
    const platform::Value::Dictionary keys = twoKeys();
    const size_t many = ExtensionSharedFileTextFeeder::kBatchRecords * (ExtensionSharedFileTextFeeder::kMostBatchesWaiting + 3) + 5;
    std::vector<ExtensionItems::Entry> inOrder;
    for (size_t i = 0; i < many; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "ID-%06zu", i);
        inOrder.push_back(entry(id, "login-" + std::to_string(i)));
    }
    std::vector<ExtensionItems::Entry> brokenLate = inOrder;
    brokenLate.push_back(entry("ID-000007", "again"));
    brokenLate.push_back(entry("A-FIRST", "last but first"));
    const struct {
        const char* name;
        std::vector<ExtensionItems::Entry> entries;
        size_t count;
        bool finished;
    } cases[] = {
        {"many records in order", inOrder, many, true},
        {"the order broken after parts were written", brokenLate, many + 1, true},
        {"identifiers met twice", {entry("B", "bob"), entry("A", "alice"), entry("B", "bob-2")}, 2, true},
        {"let go without finish", inOrder, many, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const size_t flush : {size_t{4096}, ExtensionSharedFileText::kFlushBytes}) {
            SCOPED_TRACE("written every " + std::to_string(flush) + " bytes");
            EXPECT_EQ(writtenFile(keys, 0, flush, c.count,
                                  [&](ExtensionSharedFileText& text) {
                                      ExtensionSharedFileTextFeeder feeder(text);
                                      for (const auto& e : c.entries) feeder.add(e);
                                      if (c.finished) feeder.finish();
                                  }),
                      libraryDocument(keys, c.entries));
        }
    }
}

// A file the text cannot be written to (or read back from) fails the text,
// whether the failure comes while it grows, at its end, or when a record out
// of order takes the written part back.
TEST_F(ExtensionSharedFileTextTest, AFileThatCannotBeWrittenOrReadBackFailsTheText) {
    const platform::Value::Dictionary keys = twoKeys();
    struct Case {
        const char* name;
        std::vector<ExtensionItems::Entry> entries;
        size_t flush;
        int access;
    };
    const std::vector<Case> cases = {
        {"not writable, failing at the end", {entry("A", "alice")}, ExtensionSharedFileText::kFlushBytes, O_RDONLY},
        {"not writable, failing as it grows", {entry("A", "alice"), entry("B", "bob")}, 1, O_RDONLY},
        {"not readable, failing to take back", {entry("B", "bob"), entry("C", "carol"), entry("A", "alice")}, 1,
         O_WRONLY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = newFile();
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, platform::Bytes{'x'}));
        const int fd = ::open(path.c_str(), c.access | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        {
            ExtensionSharedFileText text(keys, 0, fd, c.flush);
            for (const auto& e : c.entries) text.add(e);
            text.count();
            EXPECT_FALSE(text.finishToFile());
        }
        ::close(fd);
        if (c.access == O_RDONLY) {
            EXPECT_EQ(platform::NSFileManager::contentsAtPath(path), platform::Bytes{'x'});
        }
    }
}

}  // namespace kestrin::test
