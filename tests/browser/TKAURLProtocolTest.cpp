/*
 * Runs TKAURLProtocol against a local web server that asks for Basic authentication, with a
 * scripted dialog standing in for the user. Each load blocks on a thread of its own while the test
 * waits with settleUntil for a dialog, answers it by its index and then waits for the load's done
 * flag. A dialog can end by an answer, a cancel, a cancelled load or the end of the browser, and
 * the tests tell these apart by the result and the dismiss count. Session credentials and the
 * default persistence are shared by the process, so the fixture resets them around each test.
 */
#include "browser/TKAURLProtocol.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "browser/CredentialDialogPresenter.h"
#include "platform/webkit/NSHTTPCookieStorage.h"
#include "platform/webkit/NSURLCredentialStorage.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestDevice.h"
#include "tests/support/web/WebTestServer.h"

namespace kestrin::test {
namespace {

using platform::NSURLCredentialPersistence;

// Records the dialogs shown (main thread) and answers them when the test says.
class ScriptedDialog : public CredentialDialogPresenter {
public:
    // An entry stays in the list after its answer, so index 0 remains the first dialog for the
    // whole test. The callback is kept here so that the load goes on waiting until the test
    // chooses to call it.
    struct Shown {
        CredentialDialogRequest request;
        Answered answered;
        bool answeredAlready = false;
    };
    std::vector<Shown> shown;
    // Only counts calls. A dismissed dialog is not marked as answered, so open() still includes
    // it.
    int dismissed = 0;
    // Counts entries without an answer: after one answer and a second dialog, shown.size() is 2
    // and open() is 1.
    int open() const {
        int count = 0;
        for (const auto& s : shown) count += s.answeredAlready ? 0 : 1;
        return count;
    }
    void presentCredentialDialog(const CredentialDialogRequest& request, Answered answered) override {
        shown.push_back({request, std::move(answered)});
    }
    void dismissCredentialDialog() override { ++dismissed; }
    // The flag is set before the callback runs, so open() no longer counts this dialog when the
    // next one arrives. An index that was never shown makes at() throw.
    void answer(size_t index, const CredentialDialogAnswer& answer) {
        shown.at(index).answeredAlready = true;
        shown.at(index).answered(answer);
    }
};

// A page behind Basic authentication: realm by path, "ann" / "secret" lets in.
WebTestServer::Response membersPage(const WebTestServer::Request& request) {
    WebTestServer::Response response;
    response.headers["Content-Type"] = "text/html";
    // The login is checked before the path, so the same name and password open both realms.
    if (request.user == "ann" && request.password == "secret") {
        response.body = "welcome";
        return response;
    }
    response.status = 401;
    response.body = "denied";
    // Every path but "/staff" falls into "Members". Two paths of one server therefore give two
    // separate protection spaces.
    response.basicRealm = request.path == "/staff" ? "Staff" : "Members";
    return response;
}

class TKAURLProtocolTest : public TestDevice {
protected:
    // Credentials or a default persistence left by an earlier test could change whether a dialog
    // appears and what it preselects, so both are cleared before the hook is made.
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        TKAURLProtocol::resetDefaultPersistence();
        platform::NSURLCredentialStorage::sharedCredentialStorage().resetSession();
        hook = std::make_shared<TKAURLProtocol>(dialog, platform::NSHTTPCookieStorage::sharedHTTPCookieStorage(),
                                                platform::NSURLCredentialStorage::sharedCredentialStorage());
    }
    // The threads are joined first because they read the fixture's cancelled flag. A join waits
    // until loadRequest returns, so each test has to answer, cancel or end every challenge it
    // starts.
    void TearDown() override {
        for (auto& load : loads)
            if (load.joinable()) load.join();
        platform::NSURLCredentialStorage::sharedCredentialStorage().resetSession();
        TKAURLProtocol::resetDefaultPersistence();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    // Only done is atomic. The other members are plain and may be read by the test only after done
    // is true.
    struct Result {
        std::atomic<bool> done{false};
        bool ok = false;
        platform::WebResponse response;
        platform::Error error;
    };
    // Loads through the hook on a loading thread of its own.
    std::shared_ptr<Result> startLoad(const std::string& url) {
        auto result = std::make_shared<Result>();
        // The thread holds its own reference to the hook, but reaches cancelled through the
        // fixture, which must therefore outlive it.
        auto own = hook;
        loads.emplace_back([own, url, result, this] {
            platform::WebRequest request;
            request.url = url;
            result->ok = own->loadRequest(request, cancelled, &result->response, &result->error);
            // Set last, so that a test which sees done also sees the finished ok, response and
            // error.
            result->done = true;
        });
        return result;
    }
    static std::string body(const Result& result) {
        return std::string(result.response.body.begin(), result.response.body.end());
    }

    std::shared_ptr<ScriptedDialog> dialog = std::make_shared<ScriptedDialog>();
    std::shared_ptr<TKAURLProtocol> hook;
    // One flag for all loads of a test: setting it cancels each load still running.
    std::atomic<bool> cancelled{false};
    std::vector<std::thread> loads;
};

TEST_F(TKAURLProtocolTest, TakesUpPlainHttpRequestsOnlyAndNeverItsOwn) {
    struct Case {
        const char* url;
        bool marked;
        bool taken;
    };
    // The third row shows that the scheme is compared as written, so "HTTP" is not taken. The last
    // row differs from the first only in the marker.
    const Case cases[] = {
        {"http://site.example/a", false, true},
        {"https://site.example/a", false, false},
        {"HTTP://site.example/a", false, false},
        {"http://site.example/a", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        platform::WebRequest request;
        request.url = c.url;
        // The presence of the header decides, since even an empty value keeps the request from
        // being taken.
        if (c.marked) request.headers[TKAURLProtocol::kMarkerHeader] = "";
        EXPECT_EQ(hook->canInitWithRequest(request), c.taken);
    }
}

TEST_F(TKAURLProtocolTest, TheDialogAnswersTheChallengeAndTheChosenPersistenceBecomesTheNextDefault) {
    WebTestServer server(&membersPage);
    ASSERT_TRUE(server.isRunning());
    auto first = startLoad(server.url("/"));
    ASSERT_TRUE(settleUntil([&] { return dialog->open() == 1; }));
    EXPECT_EQ(dialog->shown[0].request.realm, "Members");
    EXPECT_EQ(dialog->shown[0].request.host, "127.0.0.1");
    EXPECT_EQ(dialog->shown[0].request.persistence, NSURLCredentialPersistence::ForSession);  // "Temporary" first
    // A wrong password: the server asks again and the dialog shows what was typed.
    dialog->answer(0, {true, "ann", "wrong", NSURLCredentialPersistence::Permanent});
    // Answering index 0 brought open() down to 0, so this wait can only be met by the second
    // dialog.
    ASSERT_TRUE(settleUntil([&] { return dialog->open() == 1; }));
    EXPECT_EQ(dialog->shown[1].request.user, "ann");
    EXPECT_EQ(dialog->shown[1].request.password, "wrong");
    // The choice made with the wrong password is already preselected, before any login has
    // succeeded.
    EXPECT_EQ(dialog->shown[1].request.persistence, NSURLCredentialPersistence::Permanent);
    dialog->answer(1, {true, "ann", "secret", NSURLCredentialPersistence::Permanent});
    ASSERT_TRUE(settleUntil([&] { return first->done.load(); }));
    ASSERT_TRUE(first->ok);
    EXPECT_EQ(body(*first), "welcome");
    // The hook's own request carries the marker.
    EXPECT_TRUE(server.requests().back().headers.count("x-tkaurlprotocol"));
    EXPECT_EQ(TKAURLProtocol::defaultPersistence(), NSURLCredentialPersistence::Permanent);
    // Kept permanently (in the keychain): a later run is not asked.
    platform::NSURLCredentialStorage::sharedCredentialStorage().resetSession();
    // The session was reset just above, so a credential found here must come from lasting storage.
    // Host, port, protocol and realm together select it.
    const auto kept = platform::NSURLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(
        {"127.0.0.1", server.port(), "http", "Members"});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->persistence, NSURLCredentialPersistence::Permanent);

    // Another realm preselects the last choice; a cancel shows the server's own page.
    auto staff = startLoad(server.url("/staff"));
    ASSERT_TRUE(settleUntil([&] { return dialog->open() == 1; }));
    EXPECT_EQ(dialog->shown[2].request.persistence, NSURLCredentialPersistence::Permanent);
    // An empty answer is a cancel. The load still succeeds and delivers the 401 page, unlike a
    // load cancelled through the flag, which fails.
    dialog->answer(2, {});
    ASSERT_TRUE(settleUntil([&] { return staff->done.load(); }));
    ASSERT_TRUE(staff->ok);
    EXPECT_EQ(staff->response.statusCode, 401);
    EXPECT_EQ(body(*staff), "denied");
    platform::NSURLCredentialStorage::sharedCredentialStorage().resetSession();
    EXPECT_FALSE(platform::NSURLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(
        {"127.0.0.1", server.port(), "http", "Staff"}));
    // A permanent credential survives resetSession, so TearDown would leave it behind for later
    // tests.
    platform::NSURLCredentialStorage::sharedCredentialStorage().removeCredentialForProtectionSpace(
        {"127.0.0.1", server.port(), "http", "Members"});
}

TEST_F(TKAURLProtocolTest, TwoChallengesAtOnceAreAskedOneAfterTheOther) {
    WebTestServer server(&membersPage);
    ASSERT_TRUE(server.isRunning());
    // Either thread may reach the server first, so the test does not expect a certain realm in the
    // first dialog and gives both the same login.
    auto members = startLoad(server.url("/"));
    auto staff = startLoad(server.url("/staff"));
    // Both servers' challenges have arrived; only one dialog is up.
    ASSERT_TRUE(settleUntil([&] { return dialog->open() == 1 && server.requestCount("/") + server.requestCount("/staff") == 2; }));
    EXPECT_EQ(dialog->shown.size(), 1u);
    dialog->answer(0, {true, "ann", "secret", NSURLCredentialPersistence::None});
    // The size is checked too, so that the wait ends on the second dialog and not on the first.
    ASSERT_TRUE(settleUntil([&] { return dialog->open() == 1 && dialog->shown.size() == 2; }));
    EXPECT_NE(dialog->shown[0].request.realm, dialog->shown[1].request.realm);
    // Each request keeps its own values: the second starts empty.
    EXPECT_EQ(dialog->shown[1].request.user, "");
    dialog->answer(1, {true, "ann", "secret", NSURLCredentialPersistence::None});
    ASSERT_TRUE(settleUntil([&] { return members->done.load() && staff->done.load(); }));
    EXPECT_EQ(body(*members), "welcome");
    EXPECT_EQ(body(*staff), "welcome");
}

TEST_F(TKAURLProtocolTest, ACancelledLoadTakesItsDialogAway) {
    WebTestServer server(&membersPage);
    ASSERT_TRUE(server.isRunning());
    auto load = startLoad(server.url("/"));
    ASSERT_TRUE(settleUntil([&] { return dialog->open() == 1; }));
    cancelled = true;
    // The dismissal and the end of the load are awaited together, because neither is assumed to
    // come first. Nobody answers the dialog here, so the flag alone has to release the waiting
    // load.
    ASSERT_TRUE(settleUntil([&] { return load->done.load() && dialog->dismissed == 1; }));
    EXPECT_FALSE(load->ok);
}

TEST_F(TKAURLProtocolTest, TheBrowsersEndAnswersTheDialogShownAndEveryLaterChallengeCancel) {
    // The dialog's answer never comes (its main queue has ended): the end of
    // the browser answers it "Cancel", and the load ends with the server's page.
    WebTestServer server(&membersPage);
    ASSERT_TRUE(server.isRunning());
    auto waiting = startLoad(server.url("/"));
    ASSERT_TRUE(settleUntil([&] { return dialog->open() == 1; }));
    hook->endChallenges();
    ASSERT_TRUE(settleUntil([&] { return waiting->done.load() && dialog->dismissed == 1; }));
    // Ending the challenges counts as a dialog cancel and not as a cancelled load, so ok is true
    // and the 401 page arrives.
    ASSERT_TRUE(waiting->ok);
    EXPECT_EQ(waiting->response.statusCode, 401);
    EXPECT_EQ(body(*waiting), "denied");

    // The hook stays ended: this challenge gets the server's page at once, and the dialog count
    // remains 1.
    auto later = startLoad(server.url("/staff"));
    ASSERT_TRUE(settleUntil([&] { return later->done.load(); }));
    EXPECT_EQ(later->response.statusCode, 401);
    EXPECT_EQ(dialog->shown.size(), 1u);
}

}  // namespace
}  // namespace kestrin::test
