/*
 * Checks where the router sends a URL handed to the app, and what happens to a file that comes
 * with one. The fixture replaces the handlers in the shared services with ones that record each
 * call in one list, and counts the import notifications. Some tests ask a router directly and
 * compare the returned route; others launch the app and use its "open" command, because the locked
 * or unlocked state of the vault decides whether an import is announced now or later.
 */
#include <fstream>

#include "platform/foundation/DeviceFolder.h"
#include "platform/log/DDLog.h"
#include "shell/OpenURLRouter.h"
#include "tests/shell/DoorAppFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using Route = OpenURLRouter::Route;

class OpenURLRouterTest : public DoorAppTest {
protected:
    // The handlers are replaced after the base class has made the services and before a test
    // launches the app, so routers made either way reach the recording ones.
    void SetUp() override {
        DoorAppTest::SetUp();
        const auto& awaiting = services->awaiting;
        awaiting->handleDropboxAccountLinking = [this](const std::string& url) { calls.push_back("dropbox:" + url); };
        awaiting->handleCrashClientURL = [this](const std::string& url) { calls.push_back("crash:" + url); };
        // Really moves the file, as the router's caller would expect of an import; this is what
        // empties the Inbox folder in the tests below.
        services->slots.moveFileInPrepareForImport = [this](const std::string& path, const std::string& name) {
            calls.push_back("import:" + name);
            fs::rename(path, platform::DeviceFolder::tmp() / name);
            return true;
        };
        // rfind with position 0 is a "starts with" test, so completion gets true for import links
        // alone. The other URLs sent here report false.
        awaiting->handleSharingLink = [this](const std::string& url, std::function<void(bool)> completion) {
            calls.push_back("sharing:" + url);
            completion(url.rfind("kestrin://sharing/import", 0) == 0);
        };
        imports = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            kImportSharedItemsNotification, nullptr, [this](const platform::NSNotification&) { ++importsPosted; });
    }
    // A router over the test's services, as the application delegate makes one.
    OpenURLRouter router() const { return OpenURLRouter(services, services->awaiting); }

    std::vector<std::string> calls;
    // Runs over the whole test and is not reset along with the calls.
    int importsPosted = 0;
    std::shared_ptr<platform::NotificationObserver> imports;
};

TEST_F(OpenURLRouterTest, URLsGoWhereTheirRuleSends) {
    const std::string dropbox = std::string("db-") + OpenURLRouter::kDropboxAppKey;
    std::string upper = dropbox;
    // The cast matters because toupper is undefined for a negative char.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string crash = std::string("ha") + OpenURLRouter::kCrashClientAppIdentifier;
    struct Case {
        std::string url;
        Route route;
        std::string call;
    };
    // Schemes match in either case, but the handler gets the URL as it was written. "hacker"
    // shares the first two letters of the crash client's scheme and still goes to sharing, so the
    // whole scheme has to match. A file URL whose file does not exist also ends up as a sharing
    // link. The route stays SharingLink even where completion reports false.
    const std::vector<Case> cases = {
        {"kestrin://", Route::Plain, ""},
        {dropbox + "://1/connect", Route::DropboxLinking, "dropbox:" + dropbox + "://1/connect"},
        {upper + "://1/connect", Route::DropboxLinking, "dropbox:" + upper + "://1/connect"},
        // The key elsewhere in a URL is no linking answer.
        {"https://example.com/" + dropbox, Route::SharingLink, "sharing:https://example.com/" + dropbox},
        {crash + "://auth", Route::CrashClient, "crash:" + crash + "://auth"},
        {"hacker://x", Route::SharingLink, "sharing:hacker://x"},
        {"kestrin://sharing/import?objectId=A1&mail=a@b.c", Route::SharingLink,
         "sharing:kestrin://sharing/import?objectId=A1&mail=a@b.c"},
        {"file:///no/such/file", Route::SharingLink, "sharing:file:///no/such/file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        calls.clear();
        EXPECT_EQ(router().openURL(c.url, "other.app"), c.route);
        EXPECT_EQ(calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    }
}

TEST_F(OpenURLRouterTest, AHandedFileWaitsForImportAndItsEmptyFolderGoes) {
    const fs::path inbox = platform::DeviceFolder::documents() / "Inbox";
    fs::create_directories(inbox);
    std::ofstream(inbox / "report 1.pdf") << "pdf";
    launch();
    // The space in the name has to survive the command and the routing: the slot must be given
    // "report 1.pdf" whole.
    run("open " + (inbox / "report 1.pdf").string());
    EXPECT_EQ(calls, std::vector<std::string>{"import:report 1.pdf"});
    EXPECT_TRUE(fs::exists(platform::DeviceFolder::tmp() / "report 1.pdf"));
    EXPECT_FALSE(fs::exists(inbox));
}

TEST_F(OpenURLRouterTest, HostileFileNamesAreRefused) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // Two dots in a row are refused even inside a name, as are control characters, a slash and an
    // empty name. The bytes of "é" are negative where char is signed, and must not be taken for
    // control characters.
    for (const Case& c : {Case{"report.pdf", true}, Case{"..", false}, Case{"a..b", false}, Case{"line\nbreak", false},
                          Case{"tab\there", false}, Case{"", false}, Case{"a/b", false}, Case{"été.txt", true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenURLRouter::isAcceptableFileName(c.name), c.accepted);
    }
    const fs::path folder = platform::DeviceFolder::documents() / "Inbox";
    fs::create_directories(folder);
    std::ofstream(folder / "x..pdf") << "pdf";
    EXPECT_EQ(router().openURL("file://" + (folder / "x..pdf").string(), ""), Route::FileRefused);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(fs::exists(folder / "x..pdf")) << "a refused file is left where it was";

    // An escaped NUL would make the file named and the file checked two
    // different ones; a link would bring in what it points to, never handed
    // over. Both are refused, offered to nothing, and left where they are.
    std::ofstream(folder / "secret.key") << "key";
    fs::create_symlink(folder / "secret.key", folder / "report.pdf");
    // fs::exists follows links, so this one looks like a missing file. A missing file would go on
    // as a sharing link, but a dangling link has to be refused.
    fs::create_symlink(folder / "nowhere", folder / "dangling.pdf");
    // In the first URL the part after the last slash is an acceptable name, while a C path would
    // end at the NUL and name secret.key. The localhost form names the same local file as the form
    // without a host.
    for (const std::string& url : {"file://" + (folder / "secret.key").string() + "%00/report.pdf",
                                   "file://" + (folder / "secret.key").string() + "%00",
                                   "file://" + (folder / "report.pdf").string(),
                                   "file://localhost" + (folder / "report.pdf").string(),
                                   "file://" + (folder / "dangling.pdf").string()}) {
        SCOPED_TRACE(url);
        calls.clear();
        EXPECT_EQ(router().openURL(url, ""), Route::FileRefused);
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_TRUE(fs::exists(folder / "secret.key"));
    // symlink_status looks at the link itself; for the dangling one fs::exists would be false even
    // though the link is still there.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "report.pdf")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "dangling.pdf")));
}

TEST_F(OpenURLRouterTest, ASharingLinkImportsAtOnceOnlyWhileTheVaultIsOpen) {
    launch();
    run("open kestrin://sharing/import?objectId=A1&mail=a@b.c");
    EXPECT_EQ(importsPosted, 0) << "locked: the link waits for the unlock";
    unlock();
    run("open kestrin://sharing/import?objectId=A1&mail=a@b.c&accessKey=K");
    // The unlock and the second link together give one post, not two.
    EXPECT_EQ(importsPosted, 1);
}

TEST_F(OpenURLRouterTest, AFileHandedOverWhileTheVaultIsOpenIsOfferedAtOnce) {
    int offers = 0;
    services->slots.promptImportOfWaitingFiles = [&](const std::shared_ptr<platform::UIViewController>&) {
        ++offers;
        return true;
    };
    const fs::path inbox = platform::DeviceFolder::documents() / "Inbox";
    fs::create_directories(inbox);
    std::ofstream(inbox / "locked.pdf") << "pdf";
    // This second file keeps the Inbox from being empty when the first is moved out, so the folder
    // stays and the file can be opened later.
    std::ofstream(inbox / "open.pdf") << "pdf";
    launch();
    run("open " + (inbox / "locked.pdf").string());
    EXPECT_EQ(importsPosted, 0) << "locked: the offer waits for the unlock";
    EXPECT_EQ(offers, 0);
    unlock();
    EXPECT_EQ(offers, 1) << "the unlock offers what waits";
    run("open " + (inbox / "open.pdf").string());
    // Lets the offer that follows the open command take place before it is counted.
    settle();
    EXPECT_EQ(importsPosted, 1);
    EXPECT_EQ(offers, 2) << "open: offered at once";
}

// Before the first installation has finished there is no vault to unlock: the
// door hears of the file at once (and offers a backup at the welcome).
TEST_F(OpenURLRouterTest, AFileHandedOverBeforeTheFirstInstallationIsAnnouncedAtOnce) {
    // With this flag false the app counts as not yet installed. The router is asked directly,
    // without a launch, and the post must have been made by the time openURL returns.
    setDefault(kIsNotFirstLaunchKey, false);
    const fs::path folder = platform::DeviceFolder::documents() / "Inbox";
    fs::create_directories(folder);
    std::ofstream(folder / "vault.vqbx") << "archive";
    EXPECT_EQ(router().openURL("file://" + (folder / "vault.vqbx").string(), ""), Route::FileImport);
    EXPECT_EQ(calls, std::vector<std::string>{"import:vault.vqbx"});
    EXPECT_EQ(importsPosted, 1);
}

TEST_F(OpenURLRouterTest, TheLogNeverShowsALinksQuery) {
    // Everything from the first "?" or "#" is replaced, so the mail address and access key stay
    // out of the log. A fragment gets the same "?<redacted>" ending as a query, and a URL with
    // neither is unchanged.
    EXPECT_EQ(OpenURLRouter::redactedForLog("kestrin://sharing/import?objectId=A1&mail=a@b.c&accessKey=K"),
              "kestrin://sharing/import?<redacted>");
    EXPECT_EQ(OpenURLRouter::redactedForLog("kestrin://x#frag"), "kestrin://x?<redacted>");
    EXPECT_EQ(OpenURLRouter::redactedForLog("kestrin://plain"), "kestrin://plain");
}

}  // namespace
}  // namespace kestrin::test
