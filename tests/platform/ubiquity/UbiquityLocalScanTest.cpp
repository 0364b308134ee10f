/*
 * Checks that UbiquityLocalScan::refresh, given the paths that changed, brings the result of an
 * earlier walk to what a new walk of the same container finds. The tests build a container on
 * disk, walk it, refresh the result path by path and compare it with a second walk through
 * differences. The walk is thus the reference, and the expected file counts check the walk itself.
 */
#include "platform/ubiquity/UbiquityLocalScan.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::UbiquityLocalScan;

// The members are public because the case lambdas reach them through a UbiquityLocalScanTest
// reference, which protected access from the test's derived class would not allow.
class UbiquityLocalScanTest : public TestDevice {
public:
    void write(const std::string& path, const std::string& text = "text") {
        const fs::path file = container / path;
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, platform::Bytes(text.begin(), text.end())));
    }
    // Compares two scans in both directions and names each path that disagrees; an empty result
    // means they are equal. With got {a, b} and want {b, c}, b being the same in both, it gives "
    // extra a missing c".
    static std::string differences(const UbiquityLocalScan::Files& got, const UbiquityLocalScan::Files& want) {
        std::string text;
        for (const auto& [path, file] : got) {
            const auto found = want.find(path);
            if (found == want.end()) text += " extra " + path;
            else if (!file.sameAs(found->second.modifiedNs, found->second.size, found->second.inode) ||
                     file.versions != found->second.versions ||
                     file.hasUnresolvedVersions != found->second.hasUnresolvedVersions)
                text += " differs " + path;
        }
        // The first loop sees only paths in got, so a file that the refresh failed to pick up
        // shows up only here.
        for (const auto& [path, file] : want)
            if (!got.count(path)) text += " missing " + path;
        return text;
    }

    fs::path container;
};

TEST_F(UbiquityLocalScanTest, RefreshingWhatChangedGivesWhatAWholeWalkGives) {
    struct Case {
        const char* what;
        std::function<void(UbiquityLocalScanTest&)> change;
        std::vector<std::string> reported;  // what the tree watcher names
    };
    const std::vector<Case> cases = {
        {"a file added", [](UbiquityLocalScanTest& t) { t.write("a/new"); }, {"a/new"}},
        {"a file edited", [](UbiquityLocalScanTest& t) { t.write("a/f1", "longer text"); }, {"a/f1"}},
        {"a file deleted", [](UbiquityLocalScanTest& t) { fs::remove(t.container / "a/f1"); }, {"a/f1"}},
        {"a file renamed into another folder",
         [](UbiquityLocalScanTest& t) { fs::rename(t.container / "a/f1", t.container / "b/g"); },
         {"a/f1", "b/g"}},
        {"a folder renamed", [](UbiquityLocalScanTest& t) { fs::rename(t.container / "a", t.container / "c"); }, {"a", "c"}},
        {"a folder added with files",
         [](UbiquityLocalScanTest& t) {
             // Only "n" is reported, so the refresh has to go down into the new folder to find
             // both n/m/x and n/y.
             t.write("n/m/x");
             t.write("n/y");
         },
         {"n"}},
        {"a folder deleted", [](UbiquityLocalScanTest& t) { fs::remove_all(t.container / "a"); }, {"a"}},
        {"a file replaced by a folder",
         [](UbiquityLocalScanTest& t) {
             // The file has to go first, since no folder can be made while a file holds the name.
             fs::remove(t.container / "a/f1");
             t.write("a/f1/inner");
         },
         {"a/f1"}},
        {"a conflict version kept beside a file",
         [](UbiquityLocalScanTest& t) { t.write("a/.f1.versions/3.conflict"); },
         {"a/.f1.versions", "a/.f1.versions/3.conflict"}},
        {"a version resolved", [](UbiquityLocalScanTest& t) { fs::remove(t.container / "a/.f2.versions/1.resolved"); },
         {"a/.f2.versions/1.resolved"}},
        {"a temporary file of an atomic write", [](UbiquityLocalScanTest& t) { t.write("a/.f1.tmp"); }, {"a/.f1.tmp"}},
        {"a root file edited", [](UbiquityLocalScanTest& t) { t.write("top", "other"); }, {"top"}},
        {"anything, the whole container reported",
         [](UbiquityLocalScanTest& t) {
             // Two changes in unrelated places, a removal at the root and a new file two folders
             // below b, have to be covered by a single report.
             fs::remove(t.container / "top");
             t.write("b/deep/er/z");
         },
         {""}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round gets its own folder, so that one case's changes cannot leak into the next.
        container = root() / ("container" + std::to_string(++round));
        for (const char* path : {"a/f1", "a/f2", "a/sub/f4", "a/.f2.versions/1.resolved", "b/f3", "top"})
            write(path);
        auto files = UbiquityLocalScan::walk(container);
        // Six files are written but five are expected: a/.f2.versions/1.resolved does not count as
        // a file of its own.
        ASSERT_EQ(files.size(), 5u);
        c.change(*this);
        // The reports are applied one by one to the same map. For the rename into b, the two calls
        // together must drop a/f1 and add b/g.
        for (const auto& path : c.reported) UbiquityLocalScan::refresh(container, path, files);
        EXPECT_EQ(differences(files, UbiquityLocalScan::walk(container)), "");
    }
}

TEST_F(UbiquityLocalScanTest, ARefreshThroughALinkOrOfAHiddenFolderFindsNothing) {
    container = root() / "container";
    write("a/f1");
    fs::create_directories(root() / "outside");
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(root() / "outside/secret", platform::Bytes{1}));
    fs::create_directory_symlink(root() / "outside", container / "link");
    write(".hidden/f");
    auto files = UbiquityLocalScan::walk(container);
    // Names both the link and a path through it, and both the hidden folder and a file in it,
    // since a refresh can start at any of them.
    for (const char* path : {"link", "link/secret", ".hidden", ".hidden/f"})
        UbiquityLocalScan::refresh(container, path, files);
    EXPECT_EQ(differences(files, UbiquityLocalScan::walk(container)), "");
    // Agreement with the walk would also hold if both had followed the link; the count shows that
    // a/f1 is the only file found.
    EXPECT_EQ(files.size(), 1u);
}

}  // namespace
}  // namespace kestrin::test
