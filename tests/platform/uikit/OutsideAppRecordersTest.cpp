/*
 * Plays the user's part in the system screens that lead out of an app, such as mail, messages,
 * sharing, document pickers, web pages and alerts. A test sets up a controller, often presents it
 * on the shared screen, drives it with calls such as userSent, userChose or userPicked, and then
 * checks what the delegate or handler was told and what was recorded. Those records are static
 * lists, files in the device folder or the pasteboard, so they can outlast a test. SetUp clears
 * the lists, and the exact counts expected below depend on that.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/MFMessageComposeViewController.h"
#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIDocumentInteractionController.h"
#include "platform/uikit/UIDocumentMenuViewController.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWebView.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquityDocuments.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

class OutsideAppRecordersTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        screen = std::make_shared<UIViewController>();
        // The screen is put in a window before any test presents on it. It is also where the older
        // alert view's controller is looked for, although that test never names a presenter.
        showInWindow(screen);
        MFMailComposeViewController::clearSentMails();
        MFMessageComposeViewController::clearSentMessages();
        UIActivityViewController::clearPerformedBuiltInActivities();
        UIDocumentInteractionController::clearRequests();
        // No application is installed to begin with. The open-in test relies on this for its
        // first, refused menu.
        UIDocumentInteractionController::setAvailableApplications({});
        UIPasteboard::resetGeneralPasteboard();
    }
    void TearDown() override {
        // The picker starts the cloud drive's agent for the device of its time.
        UbiquityContainer::stopSharedAgent();
        // The base class goes last, so the agent is no longer running when the rest of the set-up
        // is undone.
        UIKitTestCase::TearDown();
    }
    std::shared_ptr<UIViewController> screen;
};

// Adds up the URLs of every picker it is attached to. Tests that share one delegate between
// pickers therefore index into the whole history, not into the latest pick.
struct PickedURLs : UIDocumentPickerDelegate {
    std::vector<std::filesystem::path> urls;
    int cancelled = 0;
    void documentPickerDidPickDocumentAtURL(UIDocumentPickerViewController&, const std::filesystem::path& url) override {
        urls.push_back(url);
    }
    void documentPickerWasCancelled(UIDocumentPickerViewController&) override { ++cancelled; }
};

class MailDelegate : public MFMailComposeViewControllerDelegate {
public:
    // Empty until the composer reports its end, which keeps "not finished yet" apart from any real
    // result.
    std::optional<MFMailComposeResult> result;
    void mailComposeControllerDidFinishWithResultError(MFMailComposeViewController& composer, MFMailComposeResult r,
                                                       const std::optional<Error>&) override {
        result = r;
        // Closing the composer is left to the delegate. The mail test expects nothing to be
        // presented after sending, and this call is what brings that about.
        composer.dismissViewControllerAnimated(true);
    }
};

TEST_F(OutsideAppRecordersTest, SentMailBecomesAnEmlFileInTheOutbox) {
    auto composer = std::make_shared<MFMailComposeViewController>();
    auto delegate = std::make_shared<MailDelegate>();
    composer->setMailComposeDelegate(delegate);
    // The second address contains a line break. Written out as it stands, it would end the To
    // header and start a Bcc header of its own.
    composer->setToRecipients({"a@example.com", "b@example.com\r\nBcc: evil@example.com"});
    composer->setSubject("Backup é");
    composer->setMessageBody("<b>Hello</b>\nbye", true);
    // The quotes in the file name have to be escaped, because the name is itself written between
    // quotes in the attachment's header.
    composer->addAttachmentData(toBytes("abc"), "application/octet-stream", "backup \"1\".vqbx");
    screen->presentViewController(composer, true);
    composer->userSent();
    EXPECT_EQ(delegate->result, MFMailComposeResult::Sent);
    EXPECT_FALSE(screen->presentedViewController());
    ASSERT_EQ(MFMailComposeViewController::sentMails().size(), 1u);
    const auto file = MFMailComposeViewController::sentMails()[0].file;
    // Sending writes a file under the device's home folder, and the record keeps its path so that
    // the message can be read back.
    EXPECT_EQ(file.parent_path(), DeviceFolder::home() / "Outbox");
    const std::string eml = toString(*NSFileManager::contentsAtPath(file));
    // The carriage return and line feed are dropped and the rest is joined on, so the whole text
    // stays within the one To line.
    EXPECT_NE(eml.find("To: a@example.com, b@example.comBcc: evil@example.com\r\n"), std::string::npos);
    EXPECT_EQ(eml.find("\r\nBcc:"), std::string::npos);  // no header smuggled in
    // A header carries plain ASCII, so the é forces an encoded word. "Backup é" is 9 bytes in
    // UTF-8, since é takes two, and 9 bytes make 12 base64 characters with no padding.
    EXPECT_NE(eml.find("Subject: =?UTF-8?B?QmFja3VwIMOp?=\r\n"), std::string::npos);
    EXPECT_NE(eml.find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
    // The lone line feed of the body is written as CRLF, the line ending of mail.
    EXPECT_NE(eml.find("<b>Hello</b>\r\nbye"), std::string::npos);
    EXPECT_NE(eml.find("filename=\"backup \\\"1\\\".vqbx\""), std::string::npos);
    EXPECT_NE(eml.find("YWJj\r\n"), std::string::npos);  // "abc" in base64

    auto second = std::make_shared<MFMailComposeViewController>();
    second->setMailComposeDelegate(delegate);
    screen->presentViewController(second, true);
    // Cancelling still reports to the delegate, replacing the earlier Sent, but adds no mail: the
    // count stays at 1.
    second->userCancelled();
    EXPECT_EQ(delegate->result, MFMailComposeResult::Cancelled);
    EXPECT_EQ(MFMailComposeViewController::sentMails().size(), 1u);
}

TEST_F(OutsideAppRecordersTest, MessageComposerRecordsWhatWasSent) {
    struct Delegate : MFMessageComposeViewControllerDelegate {
        std::optional<MessageComposeResult> result;
        void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&, MessageComposeResult r) override {
            result = r;
        }
    };
    auto composer = std::make_shared<MFMessageComposeViewController>();
    auto delegate = std::make_shared<Delegate>();
    composer->setMessageComposeDelegate(delegate);
    composer->setRecipients({"+33600000000"});
    composer->setBody("Your code is 123456");
    composer->userSent();
    composer->userSent();  // one finish only
    EXPECT_EQ(delegate->result, MessageComposeResult::Sent);
    // A second entry here would mean that the repeated userSent had been taken as another message.
    ASSERT_EQ(MFMessageComposeViewController::sentMessages().size(), 1u);
    EXPECT_EQ(MFMessageComposeViewController::sentMessages()[0].body, "Your code is 123456");
}

class SecureShare : public UIActivity {
public:
    bool prepared = false;
    std::optional<std::string> activityType() const override { return std::string("com.kestrin.secure"); }
    std::optional<std::string> activityTitle() const override { return std::string("Secure sharing"); }
    bool canPerformWithActivityItems(const std::vector<std::any>& items) override { return !items.empty(); }
    void prepareWithActivityItems(const std::vector<std::any>&) override { prepared = true; }
    // Finishes within the call itself, so the sheet's completion handler has already run when
    // userChose returns and the test needs no waiting.
    void performActivity() override { activityDidFinish(true); }
};

TEST_F(OutsideAppRecordersTest, ActivitySheetRunsTheChosenActivity) {
    auto custom = std::make_shared<SecureShare>();
    auto sheet = std::make_shared<UIActivityViewController>(std::vector<std::any>{std::string("secret text")},
                                                            std::vector<std::shared_ptr<UIActivity>>{custom});
    // Excluded types vanish from the choices, which is why neither AirDrop nor Print is in the
    // list expected below.
    sheet->excludedActivityTypes = {UIActivityTypeAirDrop, UIActivityTypePrint};
    Log finished;
    // The log is captured by reference, which works because the handler runs during userChose,
    // while the log is still in scope. A missing activity type would be logged as "none".
    sheet->completionWithItemsHandler = [&](const std::optional<std::string>& type, bool completed,
                                            const std::vector<std::any>&, const std::optional<Error>&) {
        finished.push_back(type.value_or("none") + (completed ? " done" : " not done"));
    };
    // The app's own activity comes first under its title, followed by the built-in ones.
    EXPECT_EQ(sheet->choiceTitles(), (std::vector<std::string>{"Secure sharing", "Message", "Mail", "Copy", "Save Image"}));
    screen->presentViewController(sheet, true);
    EXPECT_TRUE(sheet->userChose("Secure sharing"));
    EXPECT_TRUE(custom->prepared);
    EXPECT_EQ(finished, (Log{"com.kestrin.secure done"}));
    // Neither the activity nor the handler dismisses anything, so the sheet has closed itself.
    EXPECT_FALSE(screen->presentedViewController());

    auto copy = std::make_shared<UIActivityViewController>(std::vector<std::any>{std::string("abc")},
                                                           std::vector<std::shared_ptr<UIActivity>>{});
    screen->presentViewController(copy, true);
    EXPECT_TRUE(copy->userChose("Copy"));
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), std::optional<std::string>("abc"));
    // Only built-in activities are recorded here. The custom one run earlier in this test has left
    // no entry.
    EXPECT_EQ(UIActivityViewController::performedBuiltInActivities(),
              (std::vector<std::string>{UIActivityTypeCopyToPasteboard}));
    // A title that is not among the choices is refused by the return value.
    EXPECT_FALSE(copy->userChose("Nothing"));
}

TEST_F(OutsideAppRecordersTest, DocumentPickerImportsACopyAndExportsIntoTheProvider) {
    const auto provider = UIDocumentPickerViewController::providerFolder();
    // The provider folder stands for the files outside the app. The test creates it itself and
    // puts in the one file that the picker should offer.
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(provider));
    ASSERT_TRUE(NSFileManager::writeAtomically(provider / "old.vqbx", toBytes("backup")));
    auto delegate = std::make_shared<PickedURLs>();
    auto picker = std::make_shared<UIDocumentPickerViewController>(std::vector<std::string>{"public.data"},
                                                                    UIDocumentPickerMode::Import);
    picker->setDelegate(delegate);
    screen->presentViewController(picker, true);
    EXPECT_EQ(picker->offeredNames(), (std::vector<std::string>{"old.vqbx"}));
    // A name that is not offered is refused without telling the delegate: after the successful
    // pick below it holds one URL, not two.
    EXPECT_FALSE(picker->userPicked("missing.vqbx"));
    EXPECT_TRUE(picker->userPicked("old.vqbx"));
    ASSERT_EQ(delegate->urls.size(), 1u);
    // Import hands over a copy in the app's own temporary Inbox rather than the path inside the
    // provider folder.
    EXPECT_EQ(delegate->urls[0], DeviceFolder::tmp() / "Inbox" / "old.vqbx");
    EXPECT_EQ(toString(*NSFileManager::contentsAtPath(delegate->urls[0])), "backup");
    // The delegate only stores URLs, so it is the picker that has dismissed itself, unlike the
    // mail composer.
    EXPECT_FALSE(screen->presentedViewController());

    const auto mine = DeviceFolder::documents() / "new.vqbx";
    ASSERT_TRUE(NSFileManager::writeAtomically(mine, toBytes("fresh")));
    // Export starts from a file instead of a list of types, and the name to pick is the file's
    // own. This picker is never presented, and picking works all the same.
    auto exporter = std::make_shared<UIDocumentPickerViewController>(mine, UIDocumentPickerMode::ExportToService);
    exporter->setDelegate(delegate);
    EXPECT_TRUE(exporter->userPicked("new.vqbx"));
    EXPECT_EQ(toString(*NSFileManager::contentsAtPath(provider / "new.vqbx")), "fresh");
    EXPECT_TRUE(NSFileManager::fileExistsAtPath(mine));  // exported, not moved

    auto menu = std::make_shared<UIDocumentMenuViewController>(std::vector<std::string>{"public.data"},
                                                               UIDocumentPickerMode::Import);
    bool optionRan = false;
    // Asking for the first place puts the option ahead of the built-in "Files". The flag is
    // captured by reference and set during userChose.
    menu->addOptionWithTitle("iTunes", nullptr, UIDocumentMenuOrder::First, [&] { optionRan = true; });
    EXPECT_EQ(menu->choiceTitles(), (std::vector<std::string>{"iTunes", "Files"}));
    EXPECT_TRUE(menu->userChose("iTunes"));
    EXPECT_TRUE(optionRan);
}

TEST_F(OutsideAppRecordersTest, AFileExportedToTheCloudDriveIsImportedOnAnotherDeviceOfTheAccount) {
    const auto deviceA = DeviceFolder::home();
    // A sibling of A's home folder, so the two devices share no local files and the export can
    // reach B only through the cloud service.
    const auto deviceB = deviceA.parent_path() / "device-b";
    const auto mine = DeviceFolder::documents() / "Kestrin.vqbd";
    ASSERT_TRUE(NSFileManager::writeAtomically(mine, toBytes("the vault of A")));
    auto delegate = std::make_shared<PickedURLs>();
    auto exporter = std::make_shared<UIDocumentPickerViewController>(mine, UIDocumentPickerMode::ExportToService);
    exporter->setDelegate(delegate);
    screen->presentViewController(exporter, true);
    // One file is offered under two names, one for each place it can go. The prefix tells the
    // cloud drive from the local provider folder.
    EXPECT_EQ(exporter->offeredNames(), (std::vector<std::string>{"iCloud Drive/Kestrin.vqbd", "Kestrin.vqbd"}));
    ASSERT_TRUE(exporter->userPicked("iCloud Drive/Kestrin.vqbd"));
    ASSERT_EQ(delegate->urls.size(), 1u);
    EXPECT_EQ(UIDocumentPickerViewController::locationNameOfURL(delegate->urls[0]), "iCloud Drive");
    // The export went to the chosen place only and left no copy in the local provider folder.
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(UIDocumentPickerViewController::providerFolder() / "Kestrin.vqbd"));
    // A's app ends: what waits goes up to the service.
    UbiquityContainer::stopSharedAgent();

    // From here on the device folders are those of B. The switch comes after A's agent has
    // stopped, because an agent belongs to the device it was started for.
    DeviceFolder::setHome(deviceB);
    auto importer = std::make_shared<UIDocumentPickerViewController>(std::vector<std::string>{"public.data"},
                                                                      UIDocumentPickerMode::Import);
    importer->setDelegate(delegate);
    screen->presentViewController(importer, true);
    ASSERT_TRUE(settleUntil([&] {
        // Asked again on each round, because the listing arrives from the service some time after
        // the picker is shown.
        const auto names = importer->offeredNames();
        return std::find(names.begin(), names.end(), "iCloud Drive/Kestrin.vqbd") != names.end();
    })) << "device B's picker never offered A's export";
    ASSERT_TRUE(importer->userPicked("iCloud Drive/Kestrin.vqbd"));
    // Not on B yet: it is downloaded first, then handed over.
    ASSERT_TRUE(settleUntil([&] { return delegate->urls.size() == 2; }));
    // Index 1, because the delegate is shared and index 0 still holds A's export. The Inbox is now
    // the one under B's home.
    EXPECT_EQ(delegate->urls[1], DeviceFolder::tmp() / "Inbox" / "Kestrin.vqbd");
    EXPECT_EQ(toString(*NSFileManager::contentsAtPath(delegate->urls[1])), "the vault of A");
    // The imported copy is an ordinary local file, so its location is "Files" even though it was
    // picked from iCloud Drive.
    EXPECT_EQ(UIDocumentPickerViewController::locationNameOfURL(delegate->urls[1]), "Files");
}

TEST_F(OutsideAppRecordersTest, WithoutACloudAccountThePickerOffersOnlyTheDevicesFiles) {
    // The current profile is copied, one field is changed and the whole is set again, so the other
    // settings of the device stay as they were.
    auto profile = DeviceProfile::current();
    profile.iCloudAccountAvailable = false;
    DeviceProfile::setCurrent(profile);
    const auto mine = DeviceFolder::documents() / "Kestrin.vqbd";
    ASSERT_TRUE(NSFileManager::writeAtomically(mine, toBytes("vault")));
    auto exporter = std::make_shared<UIDocumentPickerViewController>(mine, UIDocumentPickerMode::ExportToService);
    // With an account the same export offers two names, as in the test before. Here the cloud
    // entry is gone, and picking it by name fails too.
    EXPECT_EQ(exporter->offeredNames(), (std::vector<std::string>{"Kestrin.vqbd"}));
    EXPECT_FALSE(exporter->userPicked("iCloud Drive/Kestrin.vqbd"));
    platform::Error error;
    // The layer below the picker refuses as well, and gives its caller a code that names the
    // cause.
    EXPECT_FALSE(UbiquityDocuments::put(mine, "Kestrin.vqbd", &error));
    EXPECT_EQ(error.code, UbiquityErrorNoAccount);
}

TEST_F(OutsideAppRecordersTest, DocumentInteractionRecordsOpenInRequests) {
    // Nothing is written at this path. The name comes from its last part, and the test needs no
    // contents.
    auto file = DeviceFolder::tmp() / "card.pdf";
    auto interaction = UIDocumentInteractionController::interactionControllerWithURL(file);
    EXPECT_EQ(interaction->name(), "card.pdf");
    EXPECT_FALSE(interaction->presentOpenInMenuFromRect({}, nullptr, true));  // no app takes it
    UIDocumentInteractionController::setAvailableApplications({"Reader"});
    EXPECT_TRUE(interaction->presentOpenInMenuFromRect({}, nullptr, true));
    EXPECT_TRUE(interaction->userOpenInApplication("Reader"));
    // Three requests for the three calls above: the menu that found no application is recorded
    // too, so the sending comes last, at index 2.
    ASSERT_EQ(UIDocumentInteractionController::requests().size(), 3u);
    EXPECT_EQ(UIDocumentInteractionController::requests()[2].kind, "sent");
    EXPECT_EQ(UIDocumentInteractionController::requests()[2].application, "Reader");
    // Choosing an application also closes the menu.
    EXPECT_FALSE(interaction->isMenuShown());
}

TEST_F(OutsideAppRecordersTest, WebViewAsksBeforeLoadingAndReportsLater) {
    struct Browser : UIWebViewDelegate {
        Log log;
        bool webViewShouldStartLoadWithRequestNavigationType(UIWebView&, const uikit::NSURLRequest& r,
                                                             UIWebViewNavigationType) override {
            log.push_back("should " + r.URL);
            // Refuses any address containing "blocked", so one delegate serves for both the
            // allowed and the refused navigation.
            return r.URL.find("blocked") == std::string::npos;
        }
        void webViewDidStartLoad(UIWebView&) override { log.push_back("start"); }
        void webViewDidFinishLoad(UIWebView&) override { log.push_back("finish"); }
        void webViewDidFailLoadWithError(UIWebView&, const Error& e) override { log.push_back("fail " + std::to_string(e.code)); }
    };
    auto web = std::make_shared<UIWebView>(CGRect{{0, 0}, {320, 400}});
    auto browser = std::make_shared<Browser>();
    web->setDelegate(browser);
    // The delegate is asked within this call, and the view counts as loading at once. The start
    // and finish reports arrive only when settle lets the pending work run.
    web->loadRequest(uikit::NSURLRequest::requestWithURL("https://example.com/"));
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(browser->log, (Log{"should https://example.com/"}));
    settle();
    EXPECT_EQ(browser->log, (Log{"should https://example.com/", "start", "finish"}));
    EXPECT_FALSE(web->isLoading());
    // A clicked link passes through the same question as loadRequest. It is refused, so the
    // current request remains the earlier page while the decision is still recorded.
    web->simulateLinkClick("https://blocked.example.com/");
    EXPECT_EQ(web->request()->URL, "https://example.com/");
    ASSERT_EQ(web->navigationDecisions().size(), 2u);
    EXPECT_EQ(web->navigationDecisions()[1].type, UIWebViewNavigationType::LinkClicked);
    EXPECT_FALSE(web->navigationDecisions()[1].allowed);
    // The delegate allows this address, so the failure comes from the load itself. It is reported
    // later through the delegate, which is why the test settles first.
    web->loadRequest(uikit::NSURLRequest::requestWithURL("file:///no/such/file.pdf"));
    settle();
    EXPECT_EQ(browser->log.back(), "fail -1100");
    EXPECT_TRUE(web->canGoBack());
    // Scripts are answered by this function, which knows a single expression and returns an empty
    // string for others. Each script evaluated is also recorded.
    web->setJavaScriptResponder([](const std::string& s) { return s == "document.title" ? "Title" : ""; });
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Title");
    EXPECT_EQ(web->evaluatedScripts().size(), 1u);
}

TEST_F(OutsideAppRecordersTest, PasteboardCountsItsChanges) {
    auto board = UIPasteboard::generalPasteboard();
    // Only the difference is checked, so the test does not depend on where the count stands after
    // a reset.
    const long before = board->changeCount();
    board->setString("secret");
    EXPECT_EQ(board->string(), std::optional<std::string>("secret"));
    board->setString(std::nullopt);
    EXPECT_FALSE(board->hasStrings());
    // Setting the text is one change and clearing it is another, hence 2.
    EXPECT_EQ(board->changeCount(), before + 2);
}

TEST_F(OutsideAppRecordersTest, OlderAlertViewNumbersItsButtons) {
    struct Delegate : UIAlertViewDelegate {
        Log log;
        void alertViewClickedButtonAtIndex(UIAlertView&, long i) override { log.push_back("clicked " + std::to_string(i)); }
        void alertViewDidDismissWithButtonIndex(UIAlertView&, long i) override { log.push_back("dismissed " + std::to_string(i)); }
    };
    auto delegate = std::make_shared<Delegate>();
    auto alert = std::make_shared<UIAlertView>("Authentication required:", "\n \n", delegate, "Cancel",
                                               std::vector<std::string>{"OK"});
    // Set before show, because the style decides which text fields the alert gets: here two, with
    // the second one hiding its input.
    alert->alertViewStyle = UIAlertViewStyle::LoginAndPasswordInput;
    alert->show();
    // The older alert view appears as a UIAlertController on the screen, so the test can tap the
    // newer alert's actions and watch the older delegate.
    auto shown = std::dynamic_pointer_cast<UIAlertController>(screen->presentedViewController());
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->textFields().size(), 2u);
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
    alert->textFieldAtIndex(0)->setText("me");
    // The cancel button has index 0 and the others follow from 1, so this taps "OK". The click is
    // reported before the dismissal, both with that index.
    shown->actionTapped(shown->actions()[1]);
    EXPECT_EQ(delegate->log, (Log{"clicked 1", "dismissed 1"}));
    EXPECT_FALSE(alert->isVisible());
}

// An alert view shown and let go by its maker lives while its alert is on
// screen, and goes with it whether a button closed it or the screen went.
TEST_F(OutsideAppRecordersTest, AnOlderAlertViewGoesWithItsAlert) {
    struct Case {
        const char* name;
        // A plain function pointer. The lambdas below convert to it only because they capture
        // nothing, so the screen and the alert are passed in as arguments.
        void (*close)(UIViewController& screen, UIAlertController& shown);
    };
    const Case cases[] = {
        {"a button", [](UIViewController&, UIAlertController& shown) { shown.actionTapped(shown.actions()[0]); }},
        {"dismissed by the app", [](UIViewController& screen, UIAlertController&) {
             screen.dismissViewControllerAnimated(false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Weak pointers watch the alert view and its controller without keeping them alive. A
        // shared pointer here would make the checks on lifetime meaningless.
        std::weak_ptr<UIAlertView> weak;
        std::weak_ptr<UIViewController> weakShown;
        {
            // This is the test's only owning pointer to the alert view, and it ends with the
            // block. Whatever keeps the view alive after that belongs to the alert on screen.
            auto alert = std::make_shared<UIAlertView>("Unexpected Error", "The port is taken.", nullptr, "Dismiss",
                                                       std::vector<std::string>{"Retry"});
            alert->show();
            weak = alert;
            weakShown = screen->presentedViewController();
        }
        auto shown = std::dynamic_pointer_cast<UIAlertController>(weakShown.lock());
        ASSERT_TRUE(shown);
        ASSERT_FALSE(weak.expired()) << "released while on screen";
        EXPECT_TRUE(weak.lock()->isVisible());
        c.close(*screen, *shown);
        EXPECT_FALSE(screen->presentedViewController());
        // The test's own hold on the controller has to go before the two checks below, or the
        // controller would still be alive because of the test itself.
        shown.reset();
        EXPECT_TRUE(weakShown.expired());
        EXPECT_TRUE(weak.expired()) << "the alert view outlived its alert";
    }
}

}  // namespace
}  // namespace kestrin::test
