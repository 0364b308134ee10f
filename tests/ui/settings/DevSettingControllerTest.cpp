/*
 * Checks the developer settings screen by hosting it, tapping its rows by title and looking at
 * what changed: a stored flag, posted notifications, or the top of the navigation stack. The
 * switch of the second section is operated through its control event, as a finger would do it.
 * What a tap opens depends on shared state set beforehand, namely the mail setting, the handler in
 * the tab's links and the registered storyboards, so that state is put in place before the tap.
 */
#include <gtest/gtest.h>

#include "items/SectionCategoryDataSource.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "items/CategoryInteractionController.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "ui/settings/DevSettingController.h"
#include "ui/settings/DevSettingObjectFactory.h"
#include "ui/settings/LocalizationViewController.h"
#include "ui/settings/SettingObject.h"
#include "tests/ui/settings/SettingsTabTestCase.h"

namespace kestrin {
namespace {

class DevSettingControllerTest : public test::SettingsTabTestCase {};

TEST_F(DevSettingControllerTest, TheDesignFlagIsStoredAndListsAreToldToReload) {
    auto screen = std::make_shared<DevSettingController>();
    auto navigation = host(screen);
    ASSERT_EQ(screen->contentSection().size(), 3u);
    EXPECT_EQ(screen->contentSection()[0].objectsList.front()->mainTitle(), "Additional Templates");
    EXPECT_EQ(screen->contentSection()[1].objectsList.front()->mainTitle(), "Display Config Data");
    EXPECT_EQ(screen->contentSection()[2].objectsList.front()->mainTitle(), "Utils Export");
    screenshot("developer-settings");

    std::vector<const void*> senders;
    // A null object filters out no sender, so a notification with the wrong sender is recorded too
    // and fails the comparison below.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kRefreshDBNotification, nullptr,
        [&](const platform::NSNotification& note) { senders.push_back(note.object); });
    // Row first, then section: this is the switch of the "Display Config Data" row.
    auto toggle = std::dynamic_pointer_cast<platform::UISwitch>(cellAt(*screen, 0, 1)->accessoryView());
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isOn());
    // The switch starts off, so on followed by off makes both passes a real change. Setting a
    // switch from code sends no action, which is why the event is sent by hand.
    for (const bool on : {true, false}) {
        toggle->setOn(on);
        toggle->sendActionsForControlEvents(platform::UIControlEventValueChanged);
        EXPECT_EQ(defaults()->boolForKey(SectionCategoryDataSource::kDesignModeActivatedKey), on);
    }
    // Two changes must give exactly two posts, both from the factory's object; a missing or an
    // extra post makes the lists differ in length.
    EXPECT_EQ(senders, (std::vector<const void*>{DevSettingObjectFactory::notificationObject(),
                                                 DevSettingObjectFactory::notificationObject()}));

    // The packs screen, with the suggestion row; no mail account: the alert only.
    bool noMailShown = false;
    SettingsTabLinks::sharedInstance()->displayErrorNoMailAvailable = [&] { noMailShown = true; };
    platform::MFMailComposeViewController::setCanSendMail(false);
    run("tap Additional Templates");
    auto packs = std::dynamic_pointer_cast<LocalizationViewController>(navigation->topViewController());
    ASSERT_TRUE(packs);
    EXPECT_TRUE(shows("Suggest other templates"));
    screenshot("additional-templates");
    run("tap Suggest other templates");
    EXPECT_TRUE(noMailShown);
    // Without a mail account the handler runs in place of the composer, so nothing may be
    // presented over the packs screen.
    EXPECT_FALSE(packs->presentedViewController());
    EXPECT_EQ(LocalizationViewController::cardsCount(1), "1 card");
    EXPECT_EQ(LocalizationViewController::cardsCount(2), "2 cards");
}

TEST_F(DevSettingControllerTest, UtilsExportPushesTheExportSceneOnlyWhenAStoryboardHoldsIt) {
    auto screen = std::make_shared<DevSettingController>();
    auto navigation = host(screen);
    run("tap Utils Export");
    // No storyboard holds the scene yet, so the tap leaves the screen on top of the stack.
    EXPECT_EQ(navigation->topViewController(), screen);

    auto exporter = std::make_shared<platform::UIViewController>();
    // The builder hands out the one exporter made above, which lets the check after the tap
    // compare pointers rather than types.
    platform::UIStoryboard::registerScene(DevSettingObjectFactory::kUtilExportStoryboard,
                                          DevSettingObjectFactory::kUtilExportScene,
                                          [&exporter](platform::UIStoryboard&) { return exporter; });
    run("tap Utils Export");
    EXPECT_EQ(navigation->topViewController(), exporter);
    // The registration is made on the class and outlives this screen; left in place, it would
    // still be there for a later test that expects no such scene.
    platform::UIStoryboard::unregisterStoryboard(DevSettingObjectFactory::kUtilExportStoryboard);
}

}  // namespace
}  // namespace kestrin
