/*
 * Delivers push payloads to the running application and checks where each one goes. A payload
 * whose type is the text "push" must appear as an alert, while the others must reach the sync
 * engine as a posted notification. An observer counts those notifications across the whole table.
 */
#include "platform/uikit/UIAlertController.h"
#include "shell/RemoteNotificationRouter.h"
#include "sync/cloudkit/SyncEngine.h"
#include "tests/shell/DoorAppFixture.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin::test {
namespace {

using platform::Value;
using RouterRoute = RemoteNotificationRouter::Route;

TEST_F(DoorAppTest, PushPayloadsAreShownOrHandedToTheSync) {
    launch();
    int cloudKitRuns = 0;
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        SyncEngine::kPushNotification, nullptr, [&](const platform::NSNotification& n) {
            ++cloudKitRuns;
            EXPECT_TRUE(n.userInfo.dictionary());
        });
    // Title and message are null in the sync rows, which leave the loop before these are read.
    struct Case {
        const char* name;
        Value payload;
        RouterRoute route;
        const char* title;
        const char* message;
    };
    const Value::Dictionary aps = {{"alert", Value("M")}};
    // For a push, a missing or wrongly typed field becomes an empty text and does not change the
    // route: the title 42 is shown as "".
    const std::vector<Case> cases = {
        {"push", Value(Value::Dictionary{{"type", Value("push")}, {"title", Value("T")}, {"aps", Value(aps)}}),
         RouterRoute::Alert, "T", "M"},
        {"push without alert",
         Value(Value::Dictionary{{"type", Value("push")}, {"title", Value("T")}, {"aps", Value(Value::Dictionary{})}}),
         RouterRoute::Alert, "T", ""},
        {"push with a title that is no text",
         Value(Value::Dictionary{{"type", Value("push")}, {"title", Value(42)}, {"aps", Value("not a dictionary")}}),
         RouterRoute::Alert, "", ""},
        {"no type", Value(Value::Dictionary{{"aps", Value(aps)}}), RouterRoute::CloudKit, nullptr, nullptr},
        {"another type", Value(Value::Dictionary{{"type", Value("sync")}}), RouterRoute::CloudKit, nullptr, nullptr},
        {"type that is no text", Value(Value::Dictionary{{"type", Value(1)}}), RouterRoute::CloudKit, nullptr, nullptr},
    };
    int expectedRuns = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::UIApplication::sharedApplication()->receiveRemoteNotification(c.payload);
        settle(1);
        if (c.route == RouterRoute::CloudKit) {
            // The count runs on across rows, so a push row that also posted would be noticed at
            // the next sync row.
            EXPECT_EQ(cloudKitRuns, ++expectedRuns);
            continue;
        }
        auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(Utils::topViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title().value_or(""), c.title);
        EXPECT_EQ(alert->message().value_or(""), c.message);
        // Closes the alert, so the next row cannot find this one on top.
        run("tap OK");
        settle(1);
    }
}

}  // namespace
}  // namespace kestrin::test
