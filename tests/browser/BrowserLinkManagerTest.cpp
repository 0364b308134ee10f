/*
 * Checks which text BrowserLinkManager hands to its copy callback when an address is opened, and
 * how the stored choice maps to an index. A switch turns copying on, and a separate option picks
 * the login or the password.
 */
#include "browser/BrowserLinkManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

class BrowserLinkManagerTest : public TestDevice {};

TEST_F(BrowserLinkManagerTest, CopiesWhatTheOptionsSayWhenAnAddressIsOpened) {
    struct Case {
        std::optional<bool> copyOption;
        std::optional<std::string> option;
        int index;
        std::vector<std::string> copied;
    };
    // An unset switch copies nothing, though the unset choice already reads as index 1, the
    // password. An unknown choice such as "other" has index -1 and copies the login.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1, {}},
        {true, std::nullopt, 1, {"pw"}},
        {true, "loginCopy", 0, {"ann"}},
        {true, "passCopy", 1, {"pw"}},
        {true, "other", -1, {"ann"}},
        {false, "passCopy", 1, {}},
    };
    for (const auto& c : cases) {
        // Each row starts from fresh defaults, so an unset option is really absent and not left
        // from the row before.
        resetDeviceSharedState();
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->removeObjectForKey(BrowserLinkManager::kCopyOptionKey);
        defaults->removeObjectForKey(BrowserLinkManager::kCopyOptionOnURLOpeningKey);
        std::vector<std::string> copied;
        BrowserLinkManager manager(defaults, [&](const std::string& text) { copied.push_back(text); });
        if (c.copyOption) manager.setIsCopyOptionActivated(*c.copyOption);
        if (c.option) manager.setCopyOptionOnURLOpening(*c.option);
        EXPECT_EQ(manager.copyOptionOnURLOpeningIndex(), c.index);
        manager.openURL("http://site.example/", "pw", "ann");
        EXPECT_EQ(copied, c.copied);
    }
    std::vector<std::string> copied;
    BrowserLinkManager manager(platform::NSUserDefaults::standardUserDefaults(), nullptr);
    manager.setCopyOptionOnURLOpeningIndex(0);
    EXPECT_EQ(manager.copyOptionOnURLOpening(), "loginCopy");
    // There are two options, so index 5 matches none and the earlier choice stays.
    manager.setCopyOptionOnURLOpeningIndex(5);
    EXPECT_EQ(manager.copyOptionOnURLOpening(), "loginCopy");
    const auto options = BrowserLinkManager::openURLWithCopyOptionAvailable();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].value, "loginCopy");
    EXPECT_EQ(options[1].value, "passCopy");
}

}  // namespace
}  // namespace kestrin::test
