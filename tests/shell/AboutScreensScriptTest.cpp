#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitSingletons.h"
#include "shell/AboutController.h"
#include "shell/CreditsTableViewController.h"
#include "shell/OtherKestrinAppsViewController.h"
#include "shell/SupportWebViewController.h"
#include "tests/shell/HostedScreenFixture.h"

namespace kestrin::test {
namespace {

// The About screen, a help page and the other apps, each hosted in a test
// window and driven by a script through the terminal front end's runner, as
// the settings will open them.
class AboutScreensScriptTest : public HostedScreenTest {
protected:
    void SetUp() override {
        HostedScreenTest::SetUp();
        // A tall phone: every row of the About screen is on screen.
        platform::DeviceProfile profile;
        profile.screenHeight = 812;
        platform::DeviceProfile::setCurrent(profile);
        platform::UIKitSingletons::resetForTesting();
        CreditsTableViewController::registerStoryboard();
    }
    // Runs the script; answers the exit status, the printed screens in `printed`.
    int runScript(const std::string& name, const std::string& script, std::string* printed) {
        const auto file = root() / (name + ".script");
        std::ofstream(file) << script;
        std::ostringstream screens, errors;
        platform::TerminalPresenter runner{screens, errors};
        const int status = runner.runScript(file.string());
        *printed = screens.str() + errors.str();
        return status;
    }
};

TEST_F(AboutScreensScriptTest, ScriptsWalkThroughAboutHelpAndOtherApps) {
    const struct {
        const char* name;
        std::function<std::shared_ptr<platform::UIViewController>()> screen;
        std::string script;
        std::vector<std::string> expected;
    } runs[] = {
        {"about", [] { return std::make_shared<AboutController>(); },
         "# The About screen: credits and back, a page outside, the statistics not yet there.\n"
         "tap Credits\nback\ntap Facebook Page\ntap Usage Statistics\n",
         {"> tap Credits", "TriPin", "> back", "This is Kestrin, v. 1", "Report Bug", "> tap Usage Statistics"}},
        {"help",
         [] {
             auto page = std::make_shared<SupportWebViewController>();
             page->setWebURL("file:///no/such/help.html");
             return page;
         },
         // The page's download fails off the main thread whenever its worker
         // gets to it: the screen and its two buttons are what every print
         // shows, the page itself blank or the failure.
         "advance 1\nadvance 1\n", {"[\u25B6~] [\u25C0~]"}},
        {"other-apps", [] { return std::make_shared<OtherKestrinAppsViewController>(); }, "tap Open\n",
         {"Other Kestrin Apps", "Kestrin for Mac", "Kestrin for Android", "> tap Open"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        host(run.screen());
        std::string printed;
        EXPECT_EQ(runScript(run.name, run.script, &printed), 0) << printed;
        for (const auto& text : run.expected) EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
        window.reset();
        navigation.reset();
        settle(1);
    }
    const auto& opened = platform::UIApplication::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], AboutController::kFacebookPage);
    EXPECT_NE(opened[1].find("utm_campaign=other-apps"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::test
