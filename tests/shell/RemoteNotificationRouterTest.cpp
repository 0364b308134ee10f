#include "platform/uikit/UIAlertController.h"
#include "shell/RemoteNotificationRouter.h"
#include "tests/shell/DoorAppFixture.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin::test {
namespace {

using platform::Value;
using Route = RemoteNotificationRouter::Route;

TEST_F(DoorAppTest, PushPayloadsAreShownOrHandedToTheSync) {
    launch();
    int cloudKitRuns = 0;
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kCloudkitPushNotification, nullptr, [&](const platform::NSNotification& n) {
            ++cloudKitRuns;
            EXPECT_TRUE(n.userInfo.dictionary());
        });
    struct Case {
        const char* name;
        Value payload;
        Route route;
        const char* title;
        const char* message;
    };
    const Value::Dictionary aps = {{"alert", Value("M")}};
    const std::vector<Case> cases = {
        {"push", Value(Value::Dictionary{{"type", Value("push")}, {"title", Value("T")}, {"aps", Value(aps)}}),
         Route::Alert, "T", "M"},
        {"push without alert",
         Value(Value::Dictionary{{"type", Value("push")}, {"title", Value("T")}, {"aps", Value(Value::Dictionary{})}}),
         Route::Alert, "T", ""},
        {"push with a title that is no text",
         Value(Value::Dictionary{{"type", Value("push")}, {"title", Value(42)}, {"aps", Value("not a dictionary")}}),
         Route::Alert, "", ""},
        {"no type", Value(Value::Dictionary{{"aps", Value(aps)}}), Route::CloudKit, nullptr, nullptr},
        {"another type", Value(Value::Dictionary{{"type", Value("sync")}}), Route::CloudKit, nullptr, nullptr},
        {"type that is no text", Value(Value::Dictionary{{"type", Value(1)}}), Route::CloudKit, nullptr, nullptr},
    };
    int expectedRuns = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::UIApplication::sharedApplication()->receiveRemoteNotification(c.payload);
        settle(1);
        if (c.route == Route::CloudKit) {
            EXPECT_EQ(cloudKitRuns, ++expectedRuns);
            continue;
        }
        auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(Utils::topViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title().value_or(""), c.title);
        EXPECT_EQ(alert->message().value_or(""), c.message);
        run("tap OK");
        settle(1);
    }
}

}  // namespace
}  // namespace kestrin::test
