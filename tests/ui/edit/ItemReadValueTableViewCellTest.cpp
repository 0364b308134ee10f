// The buttons of phone, e-mail and web-address rows in the detail, tapped as
// a person would, and the requests they leave behind.

#include <gtest/gtest.h>

#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIApplication.h"
#include "tests/ui/edit/ItemDetailFixture.h"
#include "ui/edit/ItemReadModeAction.h"

namespace kestrin::test {
namespace {

// Takes each value the whole way from a stored custom field to a button and its request. Spaces
// are dropped from a phone number and a leading plus is kept, so "+44 20 7946 0958" becomes
// "+442079460958". A value that does not fit its type is refused as a whole, not trimmed:
// "0612;reboot" does not become a call to 0612. A line break in an address could begin another
// mail header, so that value gets no Mail button either.
TEST_F(ItemDetailTest, ActionButtonsOfPhoneMailAndWebValuesMakeOnlyCheckedRequests) {
    struct Case {
        std::string type, value;
        std::string button;  // empty: none
        std::string request;  // the URL opened, the address mailed or the field browsed
    } cases[] = {
        {"Phone Number", "06 12 34 56 78", "Call", "telprompt://0612345678"},
        {"Phone Number", "+44 20 7946 0958", "Call", "telprompt://+442079460958"},
        {"Phone Number", "call me later", "", ""},
        {"Phone Number", "0612;reboot", "", ""},
        {"Email", "jdoe@example.com", "Mail", "jdoe@example.com"},
        {"Email", "jdoe at example", "", ""},
        {"Email", "a@example.com\r\nBcc: evil@example.org", "", ""},
        {"URL", "https://example.com/login", "Open", "custom_Site"},
        {"URL", "javascript:alert(1)", "", ""},
        {"URL", "file:///etc/passwd", "", ""},
    };
    // Mail, browser and phone are all made available up front, so a missing button can be put down
    // to the value alone.
    platform::MFMailComposeViewController::setCanSendMail(true);
    const auto browser = registerStandInBrowser();
    // The device's phone app takes the scheme that asks before calling.
    platform::UIApplication::sharedApplication()->setCanOpenURLScheme("telprompt", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + ": " + c.value);
        // The sent mails are shared by all cases and are cleared here. The opened URLs are not
        // cleared, so their number is noted and later compared with opened or opened + 1.
        platform::MFMailComposeViewController::clearSentMails();
        const size_t opened = platform::UIApplication::sharedApplication()->openedURLs().size();
        const std::string name = c.type == "URL" ? "custom_Site" : "custom_" + c.type;
        auto item = newItem(kWebLoginTemplate);
        addCustomField(*item, name, c.type, c.value);
        auto detail = open(item);
        auto row = rowNamed(*detail, name);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->accessoryView() != nullptr, !c.button.empty());
        if (c.button.empty()) {
            EXPECT_EQ(row->actionMode(), ReadValueActionPolicy::Mode::None);
            // Asking anyway makes no request.
            row->callCurrentPhoneNumber();
            row->sendAMailToCurrentAddress();
            row->browseURL();
            settle();
            EXPECT_EQ(platform::UIApplication::sharedApplication()->openedURLs().size(), opened);
            EXPECT_FALSE(detail->navigationController()->presentedViewController());
            EXPECT_TRUE(detail->privateBrowserRequests().empty());
        } else {
            runCommand("tap " + c.button, 0);
            if (c.button == "Call") {
                ASSERT_EQ(platform::UIApplication::sharedApplication()->openedURLs().size(), opened + 1);
                EXPECT_EQ(platform::UIApplication::sharedApplication()->openedURLs().back(), c.request);
            } else if (c.button == "Mail") {
                auto composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(
                    detail->navigationController()->presentedViewController());
                ASSERT_TRUE(composer);
                EXPECT_EQ(composer->mail().toRecipients, std::vector<std::string>{c.request});
                // Stands for the user pressing Send. Afterwards one mail must be recorded, its
                // file must exist and the composer must be gone.
                composer->userSent();
                settle(1);
                ASSERT_EQ(platform::MFMailComposeViewController::sentMails().size(), 1u);
                EXPECT_TRUE(std::filesystem::exists(platform::MFMailComposeViewController::sentMails().front().file));
                EXPECT_FALSE(detail->navigationController()->presentedViewController());
            } else {
                ASSERT_TRUE(*browser) << "the browser was opened";
                EXPECT_EQ(detail->navigationController()->presentedViewController(), *browser);
                detail->navigationController()->dismissViewControllerAnimated(false);
                settle();
                // Emptied so that this browser cannot satisfy the check in a later case.
                browser->reset();
            }
        }
        // Every case opens a detail of its own on a new item, so the current one is closed first.
        closeDetail();
    }
}

TEST_F(ItemDetailTest, WithoutABrowserInTheBuildNoControlOffersToOpenAWebAddress) {
    // The test depends on no browser being registered. One left over from another test would stop
    // it here and not in a confusing later check.
    ASSERT_FALSE(PrivateBrowserScreen::isAvailable());
    auto item = newItem(kWebLoginTemplate);
    ASSERT_TRUE(item->setValueForFieldName(std::string("https://example.com/login"), "Url"));
    addCustomField(*item, "custom_Site", "URL", "https://example.com/other");
    commit(*item);
    auto detail = open(item);
    // Both the template's own Url field and a custom field of type URL are covered, since each
    // could offer the button.
    for (const char* name : {"Url", "custom_Site"}) {
        SCOPED_TRACE(name);
        auto row = rowNamed(*detail, name);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->actionMode(), ReadValueActionPolicy::Mode::None);
        EXPECT_FALSE(row->accessoryView());
    }
    const std::string screen = windowText();
    EXPECT_EQ(screen.find("(Open)"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Safari"), std::string::npos) << screen;
    // The address can also be opened from the item's list of actions, so a row without a button is
    // not enough.
    for (const auto& action : detail->itemActions()) EXPECT_NE(action->actionName(), "Safari");
    closeDetail();

    // The same rows once the build has a browser.
    registerStandInBrowser();
    // The detail is opened anew after the registration. Nothing here shows that a detail already
    // open would pick up the browser.
    detail = open(item);
    EXPECT_EQ(rowNamed(*detail, "Url")->actionMode(), ReadValueActionPolicy::Mode::Browse);
    ASSERT_FALSE(detail->itemActions().empty());
    // With a browser present, Safari is not just listed but comes first.
    EXPECT_EQ(detail->itemActions().front()->actionName(), "Safari");
}

TEST_F(ItemDetailTest, ANumericPasswordIsMaskedLikeAPassword) {
    auto item = newItem(kWebLoginTemplate);
    addCustomField(*item, "custom_PIN", "Numeric Password", "4321");
    auto detail = open(item);
    auto row = rowNamed(*detail, "custom_PIN");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isSecureMode());
    // One bullet for each character: "4321" shows as four, and no digit is visible.
    EXPECT_EQ(row->subtitleField()->text(), "\u2022\u2022\u2022\u2022");
}

TEST_F(ItemDetailTest, MismatchedButtonListsLeaveTheAccessoryUnchanged) {
    auto detail = open(login);
    auto row = rowNamed(*detail, "Password");
    const auto before = row->accessoryView();
    // Two images but only one action cannot be paired. The call must answer false and leave the
    // very same accessory view in place, not a partly built one.
    EXPECT_FALSE(row->setAccessoryViewWithImageNamesAndActions({"a", "b"}, {"browseURL"}));
    EXPECT_EQ(row->accessoryView(), before);
}

}  // namespace
}  // namespace kestrin::test
