// What a file explorer may touch: only the folder it was opened on and what
// lies below it, whatever path, name or link it is handed.
#include "sync/icloud-dropbox/FileExplorerRoot.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "store/ErrorManagement.h"
#include "tests/support/TestDevice.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// Lays out real files on disk and runs a FileExplorerRoot over them, checking both what each call
// answers and what the disk holds afterwards. The fixture's SetUp builds two sibling folders, one
// to explore and one out of bounds, and joins them by symbolic links. Each test then opens its own
// explorer on the first folder. The tests cover ways out of that folder, the names a new folder
// may have, and which property lists are shown in detail.
void writeRootText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed when the statement ends and the text
    // can be read back at once.
    std::ofstream(path, std::ios::trunc) << text;
}

class FileExplorerRootTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        base = root() / "explored";
        outside = root() / "outside";
        writeRootText(base / "folder" / "inside.txt", "inside");
        writeRootText(outside / "secret.txt", "outside");
        // A well-formed dictionary, so a refusal to show it through the link cannot be put down to
        // its content.
        ASSERT_TRUE(platform::PropertyList::writeFile(
            platform::Value(platform::Value::Dictionary{{"password", "hunter2"}}), outside / "secret.plist",
            platform::PropertyList::Format::XML));
        // Both links have paths that lie below the explored folder while their targets do not, so
        // comparing path text alone would let them through.
        fs::create_directory_symlink(outside, base / "link-to-outside");
        fs::create_symlink(outside / "secret.plist", base / "secret.plist");
        // Cleared last, because a test reads the first recorded report and must find one that its
        // own calls made.
        ErrorManagement::clearRecordedReports();
    }

    fs::path base, outside;
};

TEST_F(FileExplorerRootTest, NothingOutsideTheRootIsListedReadRemovedOrCreated) {
    const FileExplorerRoot explorer(base, nullptr);
    struct Case {
        const char* name;
        fs::path path;
    };
    // The second path climbs from folder to base, then to root(), and so ends in the outside
    // folder although it begins with base.
    const Case cases[] = {
        {"parent", base / ".."},
        {"dot-dot inside the path", base / "folder" / ".." / ".." / "outside"},
        {"absolute elsewhere", outside},
        {"a link to a folder outside", base / "link-to-outside"},
        {"through a link", base / "link-to-outside" / "secret.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(explorer.resolvedInside(c.path));
        EXPECT_FALSE(explorer.urlFiles(c.path));
        EXPECT_FALSE(explorer.propertyListRows(c.path / "secret.plist"));
        // Declared inside the loop, so a message left by an earlier case cannot satisfy the check
        // below.
        std::string failure;
        EXPECT_FALSE(explorer.createFolder(c.path, "made", &failure));
        EXPECT_EQ(failure, FileExplorerRoot::kOutsideRootMessage);
        EXPECT_FALSE(fs::exists(outside / "made"));
        EXPECT_FALSE(explorer.exportToFileSharing(c.path / "secret.txt"));
    }
    // The listing that failed was shown as "urlFiles".
    const auto reports = ErrorManagement::recordedReports();
    ASSERT_FALSE(reports.empty());
    // The first report has to come from the first case's urlFiles, so the resolvedInside call
    // before it must not record one with another context.
    EXPECT_EQ(reports.front().context, FileExplorerRoot::kListingErrorContext);

    // A link to a property list outside is never read.
    EXPECT_FALSE(explorer.propertyListRows(base / "secret.plist"));
    EXPECT_FALSE(explorer.propertyListText(base / "secret.plist"));

    // Removing a link removes the link; removing what lies behind it, or the root, is refused.
    std::string failure;
    EXPECT_FALSE(explorer.removeItem(base / "link-to-outside" / "secret.txt", &failure));
    EXPECT_FALSE(explorer.removeItem(base, &failure));
    // This path resolves to the root itself, which must be refused however it is spelled.
    EXPECT_FALSE(explorer.removeItem(base / "folder" / "..", &failure));
    EXPECT_TRUE(fs::exists(base));
    EXPECT_TRUE(explorer.removeItem(base / "link-to-outside", &failure)) << failure;
    // symlink_status looks at the link itself; a plain exists would follow it to its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "link-to-outside")));
    EXPECT_TRUE(fs::exists(outside / "secret.txt"));
}

TEST_F(FileExplorerRootTest, AFolderNameIsOnePlainName) {
    const FileExplorerRoot explorer(base, nullptr);
    for (const char* name : {"", ".", "..", "a/b", "../escape"}) {
        SCOPED_TRACE(name);
        std::string failure;
        EXPECT_FALSE(explorer.createFolder(base, name, &failure));
        // The parent here is the root, which is allowed, so the refusal must be about the name and
        // not the place.
        EXPECT_EQ(failure, FileExplorerRoot::kBadFolderNameMessage);
    }
    // Where "../escape" would have landed: one level above base.
    EXPECT_FALSE(fs::exists(root() / "escape"));
    EXPECT_TRUE(explorer.createFolder(base / "folder", "TEST"));
    // Asking again for a folder that already exists counts as success.
    EXPECT_TRUE(explorer.createFolder(base / "folder", "TEST"));
    EXPECT_TRUE(fs::is_directory(base / "folder" / "TEST"));
    // An eviction outside the cloud container does nothing and says nothing.
    std::string failure;
    EXPECT_FALSE(explorer.evict(base / "folder" / "inside.txt", &failure));
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(fs::exists(base / "folder" / "inside.txt"));
}

TEST_F(FileExplorerRootTest, APropertyListDetailIsBoundedAndHasADictionaryRoot) {
    const FileExplorerRoot explorer(base, nullptr);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
        bool readable;
    };
    // Returns a writer that keeps its own copy of the value, since the parameter is gone by the
    // time the loop runs it.
    const auto plist = [](platform::Value value) {
        return [value](const fs::path& path) {
            ASSERT_TRUE(platform::PropertyList::writeFile(value, path, platform::PropertyList::Format::Binary));
        };
    };
    const Case cases[] = {
        {"a dictionary", plist(platform::Value(platform::Value::Dictionary{{"a", 1}})), true},
        {"an array root", plist(platform::Value(platform::Value::Array{platform::Value(1)})), false},
        {"not a property list", [](const fs::path& path) { writeRootText(path, "{ not: a plist"); }, false},
        {"over the bound",
         [](const fs::path& path) {
             // One byte more than the limit, the smallest size that is over it.
             writeRootText(path, std::string(PropertyListRows::kMaxFileBytes + 1, ' '));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = base / "case.plist";
        // Each case overwrites the same file, so only its content differs between cases.
        c.write(file);
        EXPECT_EQ(explorer.propertyListRows(file).has_value(), c.readable);
        EXPECT_EQ(explorer.propertyListText(file).has_value(), c.readable);
    }
}

}  // namespace
}  // namespace kestrin::test
