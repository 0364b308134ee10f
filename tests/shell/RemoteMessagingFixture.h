/*
 * Sets up the surroundings for tests of the remote messages: a local HTTP server, a window with a
 * root controller, a chosen locale and a resource folder that claims a chosen build. A test sets
 * the answer with serve, fetches it with download and then lets the manager act on it, while the
 * names of the settings notifications collect in a list. The answer is shared between the test and
 * the server's handler and is guarded by a mutex. Locale, resource path and singletons belong to
 * the whole process, so they are put back or reset when a test ends.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "shell/RemoteMessagingManager.h"
#include "shell/ShellSingletons.h"
#include "tests/shell/ShellScreenTestCase.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestPaths.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/settings/SettingsTabLinks.h"

namespace kestrin::test {

// The maker's message document served by a local server whose answer the
// test sets; the app's address points at it. A screen in a window presents
// what the messages show, driven through the terminal presenter; the running
// build and the device's language are the test's. Pictures go to
// "screenshots/shell".
class RemoteMessagingTest : public ShellScreenTestCase {
protected:
    // The one path the server answers with the test's body; it is also the key under which
    // requests are counted.
    static constexpr const char* kPath = "/vi3radevaz/internal_messages/kestrin.json";

    void SetUp() override {
        UIKitTestCase::SetUp();
        // Must be read before setBuild replaces the resource path: setBuild copies from this
        // folder and TearDown returns to it.
        shippedResources = platform::NSBundle::mainBundle().resourcePath();
        ShellSingletons::resetForTesting();
        platform::NSLocale::setCurrentLocaleIdentifier("en_US");
        setBuild("1040", "3.0.0");
        ASSERT_TRUE(server.isRunning());
        pointAtServer();
        root = std::make_shared<platform::UIViewController>();
        root->setTitle(std::string("Home"));
        window = showInWindow(root);
        settle(1);
        // With a null sender the observer hears the name from any object. The names are appended
        // in the order of posting, which tests compare exactly.
        for (const char* name : {SettingsTabLinks::kRemoteNotificationAddedNotification,
                                 SettingsTabLinks::kRemoteNotificationCleanedNotification}) {
            observers.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this](const platform::NSNotification& n) { posted.push_back(n.name); }));
        }
    }
    void TearDown() override {
        // The callbacks write into this fixture, so they are dropped before anything else is taken
        // down.
        observers.clear();
        window.reset();
        root.reset();
        ShellSingletons::resetForTesting();
        platform::NSLocale::setCurrentLocaleIdentifier(std::nullopt);
        platform::NSBundle::setResourcePath(shippedResources);
        UIKitTestCase::TearDown();
    }

    // Needed again whenever a test has put another address under the key.
    void pointAtServer() {
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->setObject(platform::Value(server.url(kPath)), RemoteMessagingManager::kJSONURLKey);
        defaults->synchronize();
    }
    // The app as another build: the shipped resources with an Info file of
    // that build and version.
    void setBuild(const std::string& build, const std::string& version) {
        // One folder per pair, such as "resources-1040-3.0.0". If it exists already it is used as
        // it is, so going back to an earlier build costs nothing.
        const std::filesystem::path folder = TestDevice::root() / ("resources-" + build + "-" + version);
        if (!std::filesystem::exists(folder)) {
            std::filesystem::create_directories(folder);
            for (const auto& entry : std::filesystem::directory_iterator(shippedResources)) {
                // Info.plist is not linked, because it is written below with other values and a
                // link would lead back to the shipped file.
                if (entry.path().filename() != "Info.plist") {
                    std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
                }
            }
            auto info = platform::PropertyList::readFile(shippedResources / "Info.plist");
            // A failed ASSERT leaves this helper at once, so the resource path stays on the
            // previous folder. These macros also need the helper to return void.
            ASSERT_TRUE(info);
            info->set("CFBundleVersion", platform::Value(build));
            info->set("CFBundleShortVersionString", platform::Value(version));
            ASSERT_TRUE(platform::PropertyList::writeFile(*info, folder / "Info.plist",
                                                          platform::PropertyList::Format::XML));
        }
        platform::NSBundle::setResourcePath(folder);
    }
    // What the server answers from now on.
    void serve(const std::string& body, int status = 200) {
        // Body and status change under one lock, so a request cannot see the new body with the old
        // status.
        std::lock_guard lock(mutex);
        answerBody = body;
        answerStatus = status;
    }

    // Starts as a failure, so a completion that did not arrive cannot pass for a success.
    struct Result {
        bool done = false;
        bool success = false;
        bool beta = false;
    };
    // Downloads and waits for the completion.
    Result download() {
        // The completion holds its own share of the result. If it arrives after the wait has given
        // up, it still writes to live memory and not to a finished stack frame.
        auto result = std::make_shared<Result>();
        RemoteMessagingManager::sharedInstance()->downloadRemoteDictionaryWithCompletion([result](bool ok, bool beta) {
            result->done = true;
            result->success = ok;
            result->beta = beta;
        });
        // EXPECT and not ASSERT, since the function returns a value. After a timeout the caller
        // gets a result with done still false.
        EXPECT_TRUE(waitFor([&] { return result->done; }));
        return *result;
    }
    // A new process on the same device: no document in memory, the defaults
    // read again from disk.
    void restart() {
        // The window, the root controller and the server live on; what must survive in the manager
        // has to come from the stored defaults.
        ShellSingletons::resetForTesting();
        platform::NSUserDefaults::resetSharedInstances();
        pointAtServer();
    }


    // The resource folder in use before the first setBuild.
    std::filesystem::path shippedResources;
    std::mutex mutex;
    // An object without a build, which the document parser refuses: a test has to call serve
    // before a download can succeed.
    std::string answerBody = "{}";
    int answerStatus = 200;
    // Declared after the mutex and the answer fields, which its handler uses: members are built in
    // order and destroyed in reverse, so these outlive the server.
    LocalHTTPServer server{[this](const LocalHTTPServer::Request& request) {
        LocalHTTPServer::Response response;
        std::lock_guard lock(mutex);
        // A wrong address shows up as a 404 and not as the test's document.
        if (request.path != kPath) {
            response.status = 404;
            return response;
        }
        response.status = answerStatus;
        response.headers["Content-Type"] = "application/json";
        response.body = answerBody;
        return response;
    }};
    std::shared_ptr<platform::UIViewController> root;
    std::shared_ptr<platform::UIWindow> window;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
    std::vector<std::string> posted;
};

}  // namespace kestrin::test
