/*
 * Shows the secured-sharing flow with its outside services replaced by recorders, and captures
 * what is logged meanwhile. SetUp fills a set of services and registers it with the storyboard,
 * from which show() then builds the flow, so the form works on the vectors and objects the fixture
 * holds. A send goes nowhere: it is stored, and the test decides the outcome by calling the stored
 * progress function or posting a notification. The names of the flow's notifications collect in
 * `posted` in the order they arrive.
 */
#pragma once

#include <fstream>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/addressbook/ABAddressBook.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/log/DDLogger.h"
#include "platform/uikit/AutocompleteTextField.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "settings/PasteBaordManager.h"
#include "sharing/SharingAvailableTimeManager.h"
#include "sharing/SharingItems.h"
#include "sharing/SharingMailAddresses.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/sharing/SharingScreenFixture.h"
#include "ui/common/GeneralPasteBoardAccess.h"
#include "ui/sharing/HTAutocompleteContact.h"
#include "ui/sharing/SharingContactTableViewCell.h"
#include "ui/sharing/SharingSendSteps.h"
#include "ui/sharing/SharingStoryboard.h"
#include "ui/sharing/SharingTableController.h"

namespace kestrin::test {

// Every logged line, for checks of what the flow writes to the log.
class SharingFlowLog : public platform::DDLogger {
public:
    // Locked because the logger may be called from a logging thread while a test reads the text.
    // The newline keeps neighbouring messages apart, so a search cannot match across two of them.
    void logMessage(const platform::DDLogMessage& message) override {
        std::lock_guard lock(mutex_);
        text_ += message.message + "\n";
    }
    std::string all() {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        text_.clear();
    }
    // Whether a logged line holds the text (the log flushed first).
    bool holds(const std::string& text) {
        // The flush comes first, since lines still queued would be missed. It runs without the
        // mutex held: logMessage() takes that mutex to deliver the queued lines, so holding it
        // here would block both.
        platform::DDLog::flushLog();
        return all().find(text) != std::string::npos;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

// The secured-sharing flow presented over a door screen, with the address
// checks of the sharing service and a recorded send (the outcome is the
// test's to post). The access key is fixed.
class SharingFlowTest : public SharingScreenTest {
protected:
    // One call of the send service as the flow made it. `progress` is kept so that a test can
    // report progress later, at a moment it chooses.
    struct Send {
        std::vector<std::string> mails;
        std::string key;
        std::string body;
        std::function<void(double)> progress;
    };

    void SetUp() override {
        SharingScreenTest::SetUp();
        // The log is process-wide, so TearDown removes this logger again; it would otherwise go on
        // collecting lines from later tests.
        platform::DDLog::addLogger(log);
        defaults = platform::NSUserDefaults::standardUserDefaults();
        auto services = std::make_shared<SharingFlowServices>();
        // Runs the real address check but shows no alert. A refused list leaves its alert title in
        // `alerts` and returns nullopt; an accepted one returns the valid addresses and leaves
        // `alerts` as it was.
        services->checkReceiversMails = [this](const std::vector<std::string>& receivers,
                                               const std::optional<std::string>& sender, bool) {
            auto check = SharingMailAddresses::checkReceiversMails(receivers, sender);
            if (check.alertTitle) {
                alerts.push_back(*check.alertTitle);
                return std::optional<std::vector<std::string>>();
            }
            return std::optional(check.valid);
        };
        services->send = [this](const std::vector<std::string>& mails, const SharingFlowServices::Items&,
                                const std::string& key, const std::string& body, std::function<void(double)> progress) {
            sends.push_back({mails, key, body, std::move(progress)});
        };
        services->makeAccessKey = [] { return std::string("482913"); };
        services->defaults = defaults;
        // Built on the same defaults object that storeSender() writes to, so the flow and the
        // tests see one set of stored values.
        services->periods = std::make_shared<SharingAvailableTimeManager>(defaults);
        services->contacts = contacts;
        services->pasteBoard = std::make_shared<PasteBaordManager>(std::make_shared<GeneralPasteBoardAccess>());
        // Registered anew for each test, because the callbacks above capture this fixture and
        // write into its vectors.
        SharingStoryboard::registerStoryboard(services);
        auto& center = platform::NSNotificationCenter::defaultCenter();
        for (const char* name : {SharingSendSteps::kCloseActivityView, SharingSendSteps::kStartItemSharing,
                                 SharingSendSteps::kEndItemSharing})
            observers.push_back(center.addObserverForName(
                name, nullptr, [this](const platform::NSNotification& note) { posted.push_back(note.name); }));
    }
    void TearDown() override {
        observers.clear();
        platform::DDLog::removeLogger(log);
        SharingScreenTest::TearDown();
    }

    // The flow for `count` items, shown over the door.
    void show(std::size_t count = 2) {
        // Needs the registration from SetUp. A failed ASSERT in this helper returns from show()
        // only, not from the test that called it.
        flow = SharingStoryboard::securedSharingFlowForItems(SharingFlowServices::Items(count));
        ASSERT_TRUE(flow);
        form = std::dynamic_pointer_cast<SharingTableController>(flow->topViewController());
        ASSERT_TRUE(form);
        door = std::make_shared<platform::UIViewController>();
        window = showInWindow(door);
        door->presentViewController(flow, false);
        settle();
    }
    // Usable only after show(), which sets `form`; the chain of pointers is not checked here.
    platform::AutocompleteTextField& field() { return *form->toCell->textField; }
    // Types as the keyboard does.
    void type(const std::string& text) {
        // One insertion for each char, so the field reacts to every step as it would to key
        // presses. A character of several bytes would be split, so the text should be ASCII.
        for (const char c : text) field().insertText(std::string(1, c));
        settle();
    }
    void writeContacts(const std::string& text) {
        // An output stream creates the file but not its folder. Binary mode then keeps the line
        // endings exactly as the test wrote them.
        std::filesystem::create_directories(platform::ABAddressBook::folder());
        std::ofstream(platform::ABAddressBook::folder() / "contacts.vcf", std::ios::binary) << text;
    }
    void storeSender(const std::string& mail, const std::string& name = "Ann") {
        defaults->setObject(platform::Value(mail), SharingItems::kSenderMailKey);
        defaults->setObject(platform::Value(name), SharingItems::kSenderNameKey);
    }
    std::shared_ptr<platform::UIAlertController> alertOver(platform::UIViewController& screen) {
        return std::dynamic_pointer_cast<platform::UIAlertController>(screen.presentedViewController());
    }
    void postSuccess(const std::string& key) {
        // Passes the address of the caller's string as the notification's object; it stays valid
        // because the string outlives this call.
        platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingItems::kItemsSuccessfullyShared,
                                                                            &key);
        settle();
    }

    std::shared_ptr<SharingFlowLog> log = std::make_shared<SharingFlowLog>();
    std::shared_ptr<platform::NSUserDefaults> defaults;
    std::shared_ptr<HTAutocompleteContact> contacts = std::make_shared<HTAutocompleteContact>();
    // Titles of the alerts that the address check asked for, in order; an empty list means no
    // address was refused.
    std::vector<std::string> alerts;
    std::vector<Send> sends;
    std::vector<std::string> posted;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
    std::shared_ptr<platform::UINavigationController> flow;
    std::shared_ptr<SharingTableController> form;
    std::shared_ptr<platform::UIViewController> door;
    std::shared_ptr<platform::UIWindow> window;
};

}  // namespace kestrin::test
