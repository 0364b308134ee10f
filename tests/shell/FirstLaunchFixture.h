#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/log/DDFileLogger.h"
#include "shell/AppDelegateIOS.h"
#include "common/DoorNotifications.h"
#include "shell/DoorViewController.h"
#include "shell/RecordingServiceClient.h"
#include "shell/UIApplicationKestrin.h"
#include "tests/shell/DoorAppFixture.h"

namespace kestrin::test {

// The real app launched on a new device: no passcode, no installation. The
// door presents the first-launch workflow.
class FirstLaunchTest : public AppLaunchTest {
protected:
    // The workflow's navigation controller and its top screen.
    std::shared_ptr<platform::UINavigationController> workflow() const {
        return door ? std::dynamic_pointer_cast<platform::UINavigationController>(door->firstInstallationController())
                    : nullptr;
    }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        auto navigation = workflow();
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
    }
    // The alert shown now, if any.
    std::shared_ptr<platform::UIAlertController> alert() const {
        std::shared_ptr<platform::UIViewController> presenter = door;
        while (presenter && presenter->presentedViewController()) {
            auto presented = presenter->presentedViewController();
            if (auto found = std::dynamic_pointer_cast<platform::UIAlertController>(presented)) return found;
            presenter = presented;
        }
        return nullptr;
    }
    bool onScreen(const std::string& text) { return screenText().find(text) != std::string::npos; }
    void tapAndSettle(const std::string& target) {
        run("tap " + target);
        settle(1);
    }
    // Welcome, new user, explanation, up to the list of passcode types.
    void goToPasscodeTypes() {
        tapAndSettle("No, I am new to Kestrin");
        tapAndSettle("Set up your passcode");
    }
    // A PIN typed twice on the set-up screen.
    void typePinTwice(const std::string& pin) {
        for (int round = 0; round < 2; ++round) {
            for (char digit : pin) run(std::string("tap ") + digit);
            settle(1);
        }
    }
    // Two questions and answers on the definition screen.
    void defineQuestions() {
        for (const char* text : {"First pet?", "Rex", "Town of birth?", "Lyon"}) {
            run(std::string("type ") + text);
            run("return");
            settle(0.5);
        }
        settle(1);
    }
    std::filesystem::path firstLaunchPicture(const std::string& name) { return picture(name, "first-launch"); }
};

}  // namespace kestrin::test
