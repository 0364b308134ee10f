// The cloud container's file explorer, its actions and its detail, in a key
// window driven through the terminal front end, over a folder of the test's
// device (and, for downloads and evictions, a container kept by a sync agent
// of its own).
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "store/EncFileManagement.h"
#include "sync/icloud-dropbox/FileExplorerRoot.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/sync/SettinIcloud_FileExplorerDetail.h"
#include "ui/sync/SettingiCloud_FileActionsViewController.h"
#include "ui/sync/SettingiCloud_FileExplorer.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// Writes the text byte for byte and replaces earlier content. The stream closes at the end of its
// statement, so the file is complete when the explorer or the sync agent looks at it.
void writeExplorerText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::trunc) << text;
}

// The format is the caller's choice, so the tests can cover both XML and binary lists. A failed
// write ends only this helper, not the calling test.
void writePlist(const fs::path& path, const platform::Value& value, platform::PropertyList::Format format) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::PropertyList::writeFile(value, path, format));
}

// Fixture for an explorer that lists either the plain folder explored or the folder of a running
// sync agent. Scenes are registered in SetUp, a test fills its folder and calls open, and taps
// then push further screens onto navigation, where top() finds them. Tests with a container must
// call startContainer before they open it.
class FileExplorerScreensTest : public BrowseWindowBase<TestDevice> {
protected:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        explored = root() / "explored";
        fs::create_directories(explored);
        // The scenes get a lookup rather than an agent, because startContainer runs after SetUp.
        // Without a container the lookup gives null. Registration has to come before open, which
        // builds the explorer from the storyboard.
        SettingiCloud_FileExplorer::registerScenes([this] { return agent; });
    }
    // The navigation controller is released before the agent stops, so its screens are not left in
    // it over a stopped agent. Most tests start no agent, hence the check.
    void TearDown() override {
        navigation.reset();
        if (agent) agent->stop();
        agent.reset();
        BrowseWindowBase::TearDown();
    }

    // The explorer on the folder, at the root of a navigation controller in the key window.
    void open(const fs::path& folder) {
        auto storyboard = platform::UIStoryboard::storyboardWithName(SettingiCloud_FileExplorer::kStoryboardName);
        explorer = std::dynamic_pointer_cast<SettingiCloud_FileExplorer>(
            storyboard->instantiateViewControllerWithIdentifier(SettingiCloud_FileExplorer::kSceneIdentifier));
        ASSERT_TRUE(explorer);
        // The folder is set before the explorer is shown, so the first list it loads is already
        // that of the folder.
        explorer->setPathContent(folder);
        navigation = std::make_shared<platform::UINavigationController>(explorer);
        show(navigation);
        settle(1);
    }
    std::shared_ptr<platform::UIViewController> top() const { return navigation->topViewController(); }
    // Keeps the order of the list on screen, so comparing with a vector checks the sorting as well
    // as the content.
    std::vector<std::string> names(const SettingiCloud_FileExplorer& screen) const {
        std::vector<std::string> out;
        for (const auto& url : screen.urlFiles()) out.push_back(url.filename().string());
        return out;
    }
    // The position in urlFiles is also the row in the table's single section used here. An absent
    // name gives -1, which is no valid row, so callers make sure that the name is listed first.
    long rowOf(const SettingiCloud_FileExplorer& screen, const std::string& name) const {
        const auto& files = screen.urlFiles();
        for (size_t at = 0; at < files.size(); ++at)
            if (files[at].filename() == name) return static_cast<long>(at);
        return -1;
    }
    // Asks the navigation controller first and then the top screen, since either may present the
    // alert. Something presented that is not an alert gives null.
    std::shared_ptr<platform::UIAlertController> alert() const {
        auto shown = navigation->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(shown ? shown : top()->presentedViewController());
    }
    void picture(const std::string& file) {
        const fs::path folder = screenshotsFolder() / "ui-sync";
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
    }
    // A container of this device kept in step with a service folder of the test.
    void startContainer() {
        platform::UbiquitySyncAgent::Configuration configuration;
        configuration.localFolder = root() / "Library" / "Ubiquity" / "container";
        // The journal lies beside the container and not in it, so it does not turn up among the
        // container's own files.
        configuration.stateFolder = root() / "Library" / "Ubiquity" / "container.journal";
        configuration.serviceFolder = root() / "cloud-service";
        // The lambda holds its own reference to the flag, so it stays valid however long the agent
        // keeps it. The flag is atomic because the agent may read it while a test changes it.
        configuration.networkAvailable = [network = network] { return network->load(); };
        // A poll every 0.05 seconds, twenty a second, keeps the waits for uploads and evictions
        // short.
        configuration.pollSeconds = 0.05;
        platform::Error error;
        agent = platform::UbiquitySyncAgent::start(configuration, &error);
        ASSERT_TRUE(agent) << error.localizedDescription();
    }
    // A file counts as uploaded once it has a version above 0 and the local copy is at that same
    // version. Version 0 fails, and so does version 3 with a local version of 2. The result of
    // knownFiles is held in a variable so that the iterator stays valid.
    bool uploaded(const std::string& relative) const {
        const auto known = agent->knownFiles();
        const auto found = known->find(relative);
        return found != known->end() && found->second.entry.version > 0 &&
               found->second.entry.localVersion == found->second.entry.version;
    }

    fs::path explored;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<SettingiCloud_FileExplorer> explorer;
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
    // Starts as true, so files upload until a test switches it off.
    std::shared_ptr<std::atomic<bool>> network = std::make_shared<std::atomic<bool>>(true);
};

TEST_F(FileExplorerScreensTest, ATapOpensAFolderInANewExplorerAPropertyListInItsDetailAndNothingElse) {
    writeExplorerText(explored / "c_AA" / "i_BB" / "file", "encrypted bytes");
    writePlist(explored / "category-info.plist",
               platform::Value(platform::Value::Dictionary{{"CAT_NAME", "Banking"}, {"ORDER", 3}}),
               platform::PropertyList::Format::XML);
    writeExplorerText(explored / "icon", "picture bytes");
    writeExplorerText(explored / ".hidden", "never listed");
    open(explored);
    // Only the folder's direct entries are listed: c_AA stands for everything written below it,
    // and the dot file is left out.
    EXPECT_EQ(names(*explorer), (std::vector<std::string>{"c_AA", "category-info.plist", "icon"}));
    EXPECT_EQ(explorer->title().value_or(""), "explored");
    picture("file-explorer.png");

    struct Case {
        const char* row;
        const char* expectedTop;  // "explorer", "detail" or "same"
    };
    for (const Case& tap : {Case{"icon", "same"}, Case{"c_AA", "explorer"}, Case{"category-info.plist", "detail"}}) {
        SCOPED_TRACE(tap.row);
        // The folder and the property list each push a screen, so every round returns to the first
        // explorer, where the row to tap is visible.
        navigation->popToRootViewControllerAnimated(false);
        settle(1);
        runCommand(std::string("tap ") + tap.row, 1);
        const auto shown = top();
        if (std::string(tap.expectedTop) == "same") {
            EXPECT_EQ(shown, explorer);
        } else if (std::string(tap.expectedTop) == "explorer") {
            auto pushed = std::dynamic_pointer_cast<SettingiCloud_FileExplorer>(shown);
            ASSERT_TRUE(pushed);
            // The subfolder gets an explorer of its own, so going back finds the first list
            // unchanged.
            EXPECT_NE(pushed, explorer);
            EXPECT_EQ(pushed->pathContent(), explored / "c_AA");
            // The pushed explorer shares the root object of the first one, so moving into a
            // subfolder does not move the boundary that file access is measured against.
            EXPECT_EQ(pushed->explorerRoot(), explorer->explorerRoot());
            EXPECT_EQ(names(*pushed), std::vector<std::string>{"i_BB"});
            picture("file-explorer-subfolder.png");
        } else {
            auto detail = std::dynamic_pointer_cast<SettinIcloud_FileExplorerDetail>(shown);
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->fileURL(), explored / "category-info.plist");
        }
    }
}

TEST_F(FileExplorerScreensTest, TheDetailListsAPropertyListsKeysAndReadsNothingElse) {
    const fs::path outside = root() / "outside";
    writePlist(outside / "secret.plist", platform::Value(platform::Value::Dictionary{{"password", "hunter2"}}),
               platform::PropertyList::Format::XML);
    // Written in binary so that the XML text expected further down can only come from a
    // conversion, not from showing the raw bytes.
    writePlist(explored / "item-info.plist",
               platform::Value(platform::Value::Dictionary{
                   {"ENC_ITEM_NAME", "web login"},
                   {"FIELDS", platform::Value(platform::Value::Array{platform::Value("a"), platform::Value(2)})},
                   {"IS_FAVORITE", true}}),
               platform::PropertyList::Format::Binary);
    writeExplorerText(explored / "notes.plist", "<html><script>document.write('ran')</script></html>");
    writeExplorerText(explored / "file", "binary");
    // The link has the right extension and lies inside the explored folder, but its target is a
    // valid property list outside it. Only a check of where the link leads can keep that content
    // out.
    fs::create_symlink(outside / "secret.plist", explored / "link.plist");
    open(explored);

    struct Case {
        const char* file;
        std::vector<std::pair<std::string, std::string>> rows;
    };
    // The expected rows also fix how values are written: an array becomes a bracketed list with
    // one indented element a line, and true becomes "1". A .plist that cannot be used gives no
    // rows, whereas a file of another kind gives one row holding the cannot-read title.
    const Case cases[] = {
        {"item-info.plist",
         {{"ENC_ITEM_NAME", "web login"}, {"FIELDS", "(\n    a,\n    2\n)"}, {"IS_FAVORITE", "1"}}},
        // Not a property list: no rows, its text is never shown as a page.
        {"notes.plist", {}},
        // A link out of the explored folder is not followed.
        {"link.plist", {}},
        {"file", {{SettinIcloud_FileExplorerDetail::kCannotReadTitle, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Built directly instead of through a tap, since the explorer opens no detail for a plain
        // file such as "file". The URL and the root are both set before the push, as the content
        // is read for display.
        auto detail = std::make_shared<SettinIcloud_FileExplorerDetail>();
        detail->setFileURL(explored / c.file);
        detail->setExplorerRoot(explorer->explorerRoot());
        navigation->pushViewController(detail, false);
        settle(1);
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& row : detail->dataContent())
            rows.emplace_back(*row[SettinIcloud_FileExplorerDetail::kTitleKey].string(),
                              *row[SettinIcloud_FileExplorerDetail::kDescriptionKey].string());
        EXPECT_EQ(rows, c.rows);
        // Only item-info.plist expects three rows, so the count picks out the readable case. The
        // others must show the cannot-read title as their text.
        if (c.rows.size() == 3) {
            EXPECT_NE(detail->shownText().find("<key>ENC_ITEM_NAME</key>"), std::string::npos) << detail->shownText();
            picture("file-explorer-detail.png");
        } else {
            EXPECT_EQ(detail->shownText(), SettinIcloud_FileExplorerDetail::kCannotReadTitle);
        }
        // Checked in every case, both in the detail's text and in the window, so the linked file's
        // value cannot slip through by either way.
        EXPECT_EQ(detail->shownText().find("hunter2"), std::string::npos);
        EXPECT_EQ(windowText().find("hunter2"), std::string::npos);
        navigation->popViewControllerAnimated(false);
        settle(1);
    }
    // Shown or not, the file is left as it was.
    std::ifstream notes(explored / "notes.plist");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}),
              "<html><script>document.write('ran')</script></html>");
}

TEST_F(FileExplorerScreensTest, ASwipeDeleteLeavesTheListToTheWatcherAndNeverReachesOutside) {
    const fs::path outside = root() / "outside";
    writeExplorerText(outside / "kept", "outside the explored folder");
    writeExplorerText(explored / "old" / "file", "x");
    writeExplorerText(explored / "stale", "y");
    fs::create_directory_symlink(outside, explored / "elsewhere");
    open(explored);
    // An ASSERT, because the deletions below look up their rows by name and need all three to be
    // there.
    ASSERT_EQ(names(*explorer), (std::vector<std::string>{"elsewhere", "old", "stale"}));

    auto table = explorer->tableView();
    // Calls the table's delete handler directly, as a finished swipe would. The folder is not
    // empty, so the deletion has to be recursive.
    explorer->tableViewCommitEditingStyleForRowAtIndexPath(*table, platform::UITableViewCellEditingStyle::Delete,
                                                           platform::NSIndexPath::indexPathForRow(
                                                               rowOf(*explorer, "old"), 0));
    EXPECT_FALSE(fs::exists(explored / "old"));
    // Not reloaded by the deletion itself ...
    EXPECT_EQ(names(*explorer), (std::vector<std::string>{"elsewhere", "old", "stale"}));
    // ... but by the watcher's change call.
    EXPECT_TRUE(settleUntil([&] { return names(*explorer) == std::vector<std::string>{"elsewhere", "stale"}; }));

    // The link goes, never what it points to.
    explorer->tableViewCommitEditingStyleForRowAtIndexPath(*table, platform::UITableViewCellEditingStyle::Delete,
                                                           platform::NSIndexPath::indexPathForRow(
                                                               rowOf(*explorer, "elsewhere"), 0));
    // By now the list has been reloaded, so the row was looked up afresh; "elsewhere" had moved to
    // no other place only because "old" came after it.
    EXPECT_TRUE(settleUntil([&] { return names(*explorer) == std::vector<std::string>{"stale"}; }));
    // A recursive delete that followed the link would have emptied the target folder.
    EXPECT_TRUE(fs::exists(outside / "kept"));
    EXPECT_FALSE(explorer->lastFailure());
}

TEST_F(FileExplorerScreensTest, TheAddButtonCreatesOneTestFolderAndANewRandomOneEachTime) {
    open(explored);
    // Two rounds make four creations, but the second TEST meets the existing folder. One TEST and
    // two random names leave three entries; equal random names would leave only two.
    for (int round = 0; round < 2; ++round) {
        explorer->addButtonPressed();
        settle(1);
        ASSERT_TRUE(alert());
        if (round == 0) picture("file-explorer-add.png");
        runCommand(std::string("tap ") + SettingiCloud_FileExplorer::kCreateTestTitle, 1);
        explorer->addButtonPressed();
        settle(1);
        runCommand(std::string("tap ") + SettingiCloud_FileExplorer::kCreateRandomTitle, 1);
    }
    ASSERT_TRUE(settleUntil([&] { return explorer->urlFiles().size() == 3; }));
    const auto listed = names(*explorer);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "TEST"), 1);
    for (const auto& name : listed) EXPECT_TRUE(fs::is_directory(explored / name)) << name;
    // The mask keeps the nine read, write and execute bits and drops the special ones, so the
    // folder must be open to its owner and to nobody else (0700).
    EXPECT_EQ(fs::status(explored / "TEST").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(FileExplorerScreensTest, DownloadAndEvictChangeTheStatusAndAFailedActionKeepsTheScreen) {
    startContainer();
    const fs::path container = agent->containerURL();
    writeExplorerText(container / "Documents" / "report.txt", "uploaded text");
    agent->setNeedsSync();
    // Eviction needs a copy in the service, so the test goes no further before the upload is known
    // to be complete.
    ASSERT_TRUE(settleUntil([&] { return uploaded("Documents/report.txt"); }));
    open(container / "Documents");
    // Refreshes before reading, so each call, including those repeated by settleUntil, sees the
    // present status. It takes the first file, which is right only while report.txt is alone in
    // the folder; an empty list gives an empty text.
    const auto rowText = [&] {
        explorer->refreshData();
        const auto& files = explorer->urlFiles();
        return files.empty() ? std::string() : explorer->explorerRoot()->detailText(files.front());
    };
    EXPECT_NE(rowText().find("DownloadingStatus:Current"), std::string::npos) << rowText();
    EXPECT_NE(rowText().find("IsUploaded:YES"), std::string::npos) << rowText();

    // Takes a pointer to the accessor of the wanted cell, opens the actions of row 0 through its
    // accessory button and taps that cell by its label. It uses EXPECT and returns null on
    // failure, because an ASSERT cannot be used in a function that returns a value.
    const auto runAction = [&](const std::shared_ptr<platform::UITableViewCell>& (
                                   SettingiCloud_FileActionsViewController::*cell)() const) {
        explorer->tableViewAccessoryButtonTappedForRowWithIndexPath(*explorer->tableView(),
                                                                   platform::NSIndexPath::indexPathForRow(0, 0));
        settle(1);
        auto actions = std::dynamic_pointer_cast<SettingiCloud_FileActionsViewController>(top());
        EXPECT_TRUE(actions);
        if (!actions) return actions;
        const auto target = ((*actions).*cell)();
        runCommand("tap " + *target->textLabel()->text(), 1);
        return actions;
    };

    auto actions = runAction(&SettingiCloud_FileActionsViewController::evict);
    ASSERT_TRUE(actions);
    picture("file-explorer-actions.png");
    // The local file disappears first and the status is awaited separately, since the two need not
    // change at the same moment.
    EXPECT_TRUE(settleUntil([&] { return !fs::exists(container / "Documents" / "report.txt"); }));
    EXPECT_TRUE(settleUntil([&] { return rowText().find("DownloadingStatus:NotDownloaded") != std::string::npos; }))
        << rowText();
    // An evicted file has no local content but must stay in the list, or it could not be
    // downloaded again.
    EXPECT_EQ(names(*explorer), std::vector<std::string>{"report.txt"});
    // Returns to the explorer, because the next runAction expects the actions screen it opens to
    // be on top.
    navigation->popToRootViewControllerAnimated(false);
    settle(1);

    actions = runAction(&SettingiCloud_FileActionsViewController::forceDownload);
    ASSERT_TRUE(actions);
    EXPECT_TRUE(settleUntil([&] { return rowText().find("DownloadingStatus:Current") != std::string::npos; }))
        << rowText();
    EXPECT_FALSE(actions->lastFailure());
    navigation->popToRootViewControllerAnimated(false);
    settle(1);

    // A file not uploaded yet cannot be evicted: the screen says so and stays.
    *network = false;
    writeExplorerText(container / "Documents" / "draft.txt", "not sent");
    agent->setNeedsSync();
    ASSERT_TRUE(settleUntil([&] { return explorer->urlFiles().size() == 2; }));
    // The row is looked up by name because the folder now holds two files, while runAction is
    // fixed to row 0.
    explorer->tableViewAccessoryButtonTappedForRowWithIndexPath(
        *explorer->tableView(), platform::NSIndexPath::indexPathForRow(rowOf(*explorer, "draft.txt"), 0));
    settle(1);
    actions = std::dynamic_pointer_cast<SettingiCloud_FileActionsViewController>(top());
    ASSERT_TRUE(actions);
    runCommand("tap " + *actions->evict()->textLabel()->text(), 1);
    // No wait is needed beyond the tap's own, so the refusal has to be reported at once.
    EXPECT_TRUE(actions->lastFailure());
    EXPECT_EQ(top(), actions);
    EXPECT_TRUE(alert());
    // The draft exists nowhere else, so a refused eviction that still removed it would lose the
    // text.
    EXPECT_TRUE(fs::exists(container / "Documents" / "draft.txt"));
}

}  // namespace
}  // namespace kestrin::test
