/*
 * Puts small screens in a window, sends a TerminalPresenter the text commands a person would type,
 * and checks the drawn lines, the error texts and the state of the controls behind them. A command
 * goes through run() to the presenter, which acts on the views; lines() then asks for the screen
 * again, so each check sees the result of the commands before it. Printed output and script errors
 * land in two string streams that tests read and empty. A screen has to be shown, or the demo app
 * launched, before commands can find anything, and commands within a test build on one another.
 * The application object, the main queue and the pasteboard are reached through shared accessors,
 * not owned by a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/Clock.h"
#include "platform/net/Reachability.h"
#include "tests/platform/terminal/DemoScreenTree.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/CABasicAnimation.h"
#include "platform/uikit/CAKeyframeAnimation.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIPickerViewDataSource.h"
#include "platform/uikit/UIPickerViewDelegate.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITouch.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Lines = std::vector<std::string>;

// A form screen with one of each control, and a pad that records raw touches.
class FormController : public UIViewController, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    // Positions in the pad's own coordinates, one for each move event. The touch-down is not
    // recorded, so a stroke of three points leaves two entries here.
    std::vector<CGPoint> strokePoints;
    // How each stroke on the pad ended: "ended" (lifted) or "cancelled".
    std::vector<std::string> strokeEnds;
    // These three are null until viewDidLoad has run, so a test shows the form in a window before
    // it reads them.
    std::shared_ptr<UISegmentedControl> segments;
    std::shared_ptr<UISwitch> toggle;
    std::shared_ptr<UIPickerView> picker;

    FormController() { setTitle("Form"); }
    // The frames decide what shares a drawn line: label and field both sit at y 80, caption and
    // switch at y 120, which gives "Secret [(Code)]" and "Remember <off>". Moving a control to
    // another y can therefore change the expected lines in several tests.
    void viewDidLoad() override {
        auto root = view();
        auto label = std::make_shared<UILabel>(CGRect{{20, 80}, {100, 30}});
        label->setText("Secret");
        root->addSubview(label);
        auto field = std::make_shared<UITextField>(CGRect{{120, 80}, {200, 30}});
        field->setSecureTextEntry(true);
        field->setPlaceholder("Code");
        root->addSubview(field);
        auto caption = std::make_shared<UILabel>(CGRect{{20, 120}, {100, 30}});
        caption->setText("Remember");
        root->addSubview(caption);
        toggle = std::make_shared<UISwitch>(CGRect{{120, 120}, {51, 31}});
        root->addSubview(toggle);
        segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"List", "Cards"});
        segments->setSelectedSegmentIndex(0);
        segments->setFrame({{20, 160}, {200, 30}});
        root->addSubview(segments);
        picker = std::make_shared<UIPickerView>(CGRect{{0, 200}, {320, 100}});
        // shared_from_this() needs an object already owned by a shared_ptr, so the form has to be
        // created with make_shared, and this could not be done in the constructor. The cast gets
        // back from the base class to the type that implements both picker interfaces.
        auto self = std::dynamic_pointer_cast<FormController>(shared_from_this());
        picker->setDataSource(self);
        picker->setDelegate(self);
        root->addSubview(picker);
        pad_ = std::make_shared<Pad>(this);
        pad_->setFrame({{0, 400}, {375, 200}});
        root->addSubview(pad_);
    }
    long numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    long pickerViewNumberOfRowsInComponent(UIPickerView&, long) override { return 3; }
    std::optional<std::string> pickerViewTitleForRowForComponent(UIPickerView&, long row, long) override {
        // Three rows five apart: row 0 gives "min 5", row 1 "min 10" and row 2 "min 15". A test
        // can thus tell the selected row from the drawn text alone.
        return std::string("min ") + std::to_string((row + 1) * 5);
    }

private:
    struct Pad : UIView {
        explicit Pad(FormController* owner) : owner(owner) {}
        void touchesMoved(const UITouchSet& t, const UIEvent&) override {
            // Taking the location relative to the pad subtracts its origin: a touch at 60,500 in
            // the window becomes 60,100, because the pad starts at y 400.
            owner->strokePoints.push_back(t.front()->locationInView(this));
        }
        void touchesEnded(const UITouchSet&, const UIEvent&) override { owner->strokeEnds.push_back("ended"); }
        void touchesCancelled(const UITouchSet&, const UIEvent&) override { owner->strokeEnds.push_back("cancelled"); }
        // A plain pointer, because the form already holds the pad through pad_; a shared one would
        // make the two keep each other alive. It is valid as long as the form is.
        FormController* owner;
    };
    std::shared_ptr<Pad> pad_;
};

class TerminalPresenterTest : public UIKitTestCase {
protected:
    TerminalPresenter presenter{out, err};
    std::ostringstream out;
    std::ostringstream err;

    // Has the presenter draw the present state on each call and returns it without the printed
    // frame, so the result must be fetched again after a command.
    Lines lines() { return presenter.currentScreen().lines; }
    // Returns whether the command ran. The presenter is handed a real string in either case;
    // without an error argument the message goes to a local that is thrown away.
    bool run(const std::string& command, std::string* error = nullptr) {
        std::string ignored;
        return presenter.runCommand(command, error ? error : &ignored);
    }
};

// Takes one control of each kind through a command and checks it twice: as drawn, and in the
// control's own state. The second check catches a drawing that changes while the control does not.
TEST_F(TerminalPresenterTest, DrawsControlsAndActsOnThem) {
    auto form = std::make_shared<FormController>();
    showInWindow(std::make_shared<UINavigationController>(form));
    EXPECT_EQ(lines(), (Lines{"== Form ==", "Secret [(Code)]", "Remember <off>", "{*List*|Cards}", "<picker min 5>"}));
    // An empty field is found by its placeholder. The tap gives it the focus, which "type" on the
    // next line depends on, since that command names no field.
    EXPECT_TRUE(run("tap Code"));
    EXPECT_TRUE(run("type 1234"));
    EXPECT_TRUE(run("tap remember"));  // names match ignoring case
    EXPECT_TRUE(run("tap Cards"));
    // The picker is addressed by the title of its selected row. Swiping up moves one row on, from
    // row 0 to row 1, so the same picker would next answer to "min 10".
    EXPECT_TRUE(run("swipe up min 5"));
    // The secure field shows one star for each of the four characters and never the digits; the
    // bar after them marks the field that has the focus.
    EXPECT_EQ(lines(), (Lines{"== Form ==", "Secret [****|]", "Remember <on>", "{List|*Cards*}", "<picker min 10>"}));
    EXPECT_TRUE(form->toggle->isOn());
    EXPECT_EQ(form->segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(form->picker->selectedRowInComponent(0), 1);
    EXPECT_TRUE(run("stroke 10,450 60,450 60,500"));
    // Three points make two moves, as the first point only puts the finger down. The last one,
    // 60,500 in the window, is 60,100 in the pad.
    ASSERT_EQ(form->strokePoints.size(), 2u);
    EXPECT_EQ(form->strokePoints.back(), (CGPoint{60, 100}));
    // A last word "cancel": the system takes the touch away at the last point.
    EXPECT_TRUE(run("stroke 10,450 60,450 cancel"));
    EXPECT_EQ(form->strokeEnds, (std::vector<std::string>{"ended", "cancelled"}));
    EXPECT_EQ(form->strokePoints.back(), (CGPoint{60, 50}));
}

// A view moved from side to side (a wrong code's shake) is marked while the
// animation runs, once however many views shake together; other animations
// are not.
TEST_F(TerminalPresenterTest, AViewShakingSidewaysIsMarkedWhileItShakes) {
    auto form = std::make_shared<FormController>();
    showInWindow(std::make_shared<UINavigationController>(form));
    const Lines still{"== Form ==", "Secret [(Code)]", "Remember <off>", "{*List*|Cards}", "<picker min 5>"};
    // Subviews keep the order in which viewDidLoad added them, so index 1 is the text field, right
    // after its label.
    auto field = form->view()->subviews().at(1);
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    field->layer()->addAnimation(fade, "fade");
    EXPECT_EQ(lines(), still);
    // The cast gives both entries of the braced list the same pointer type, without which the list
    // has no type to deduce. Two views shake at once here, yet one marker line is expected.
    for (const auto& view : {field, std::static_pointer_cast<UIView>(form->toggle)}) {
        auto shake = CAKeyframeAnimation::animationWithKeyPath("transform.translation.x");
        shake->values = {-40.0, 40.0, 0.0};
        view->layer()->addAnimation(shake, "shake");
    }
    EXPECT_EQ(lines(),
              (Lines{"== Form ==", "~ shaking ~", "Secret [(Code)]", "Remember <off>", "{*List*|Cards}", "<picker min 5>"}));
    // Both animations have to go before the marker can: it stands for any view that is still
    // shaking, not for the field alone.
    field->layer()->removeAnimationForKey("shake");
    form->toggle->layer()->removeAnimationForKey("shake");
    EXPECT_EQ(lines(), still);
}

// A command that cannot run returns false and leaves a message meant for the person typing. Tests
// compare whole messages, so a change of wording in the presenter has to be made here too.
TEST_F(TerminalPresenterTest, CommandsThatCannotRunSayWhy) {
    showInWindow(std::make_shared<UINavigationController>(std::make_shared<FormController>()));
    std::string error;
    EXPECT_FALSE(run("tap Nowhere", &error));
    EXPECT_EQ(error, "no \"Nowhere\" on screen");
    EXPECT_FALSE(run("type abc", &error));
    EXPECT_EQ(error, "no field has the focus");
    // The form is the first screen of its navigation controller, so there is nothing to go back to
    // and no button is drawn.
    EXPECT_FALSE(run("back", &error));
    EXPECT_EQ(error, "no back button on screen");
    EXPECT_FALSE(run("stroke 10;20", &error));
    EXPECT_EQ(error, "stroke takes points as X,Y");
    // "cancel" ends a stroke but is no point itself. Without a point before it the command gets
    // the same message as one with a malformed point.
    EXPECT_FALSE(run("stroke cancel", &error));
    EXPECT_EQ(error, "stroke takes points as X,Y");
    EXPECT_FALSE(run("advance soon", &error));
    EXPECT_FALSE(run("jump", &error));
    EXPECT_EQ(error, "unknown command \"jump\" (\"help\" lists the commands)");
    EXPECT_FALSE(run("tap 7", &error));  // there is no row 7
}

// Every command the front end takes is in the list "help" prints (and the
// app's --help), on a line of its own that starts with it.
TEST_F(TerminalPresenterTest, HelpListsEveryCommandOnALineOfItsOwn) {
    showInWindow(std::make_shared<UINavigationController>(std::make_shared<FormController>()));
    const std::string list = TerminalPresenter::commandList();
    std::vector<std::string> listed;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
        // Takes the word after the two leading blanks: in "  tap NAME" the next blank is at 5, and
        // 5 - 2 gives the three letters of "tap". A line with no further blank works too, since
        // the huge count that results is cut at the end of the line.
        listed.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    // "foreground" is left out because it shares a line with "background" and does not start one;
    // it is checked after the loop.
    for (const std::string command :
         {"tap", "type", "return", "clear", "back", "swipe", "stroke", "pinch", "fingerprint", "open", "advertise",
          "network", "background", "advance", "wait", "idle", "pasteboard", "animations", "show", "screenshot", "help",
          "quit"}) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), command), listed.end()) << command << " is not listed";
        std::string error;
        // Commands run bare here, so many may fail for want of an argument, and the result is
        // ignored. What counts is that the presenter knows the word, which shows in the message
        // not being "unknown command".
        run(command, &error);
        EXPECT_EQ(error.find("unknown command"), std::string::npos) << command;
    }
    EXPECT_TRUE(run("foreground"));
    EXPECT_NE(list.find("background | foreground"), std::string::npos);
    // The loop has already run "help" and other commands that may print. Emptying the stream lets
    // the next check compare the whole output instead of searching in it.
    out.str("");
    EXPECT_TRUE(run("help"));
    EXPECT_EQ(out.str(), "Commands:\n" + list);
}

// What a person types first: a bare number taps that row, as "tap N" does.
TEST_F(TerminalPresenterTest, ABareNumberTapsThatRow) {
    // The delegate has to be in place before the launch, which brings up the demo list these tests
    // start from. Row 2 of that list is Mail.
    auto delegate = std::make_shared<DemoAppDelegate>();
    UIApplication::sharedApplication()->setDelegate(delegate);
    UIApplication::sharedApplication()->launchWithOptions();
    EXPECT_TRUE(run("2"));
    EXPECT_EQ(lines().front(), "[< Demo]  == Mail ==");
    std::string error;
    // By now the Mail screen is showing, so the number is looked up there and not in the list
    // before it. The message names the bare number just as it would name a text.
    EXPECT_FALSE(run("9", &error));
    EXPECT_EQ(error, "no \"9\" on screen");
}

// At the terminal the screen is printed once the app has settled, its own
// short delays (the next step shown a moment after the last digit) run out;
// a later delay or a repeating tick is not waited for.
TEST_F(TerminalPresenterTest, ATypedLinePrintsTheScreenOnceTheAppsShortDelaysRanOut) {
    auto form = std::make_shared<FormController>();
    showInWindow(std::make_shared<UINavigationController>(form));
    // A repeating timer has a next firing at all times, so waiting until nothing is pending would
    // never end. It stands in for an app's ticking display and is invalidated at the end of the
    // test.
    auto tick = NSTimer::scheduledTimerWithTimeInterval(0.5, true, [](NSTimer&) {});
    // The second delay is queued only when the first has run, and the title changes after 0.1 +
    // 0.3 = 0.4 s. Settling therefore has to look for new work after each delay, not just run out
    // those known at the start.
    DispatchQueue::main()->after(0.1, [form] {
        DispatchQueue::main()->after(0.3, [form] { form->setTitle(std::string("Confirm your PIN")); });
    });
    DispatchQueue::main()->after(30, [form] { form->setTitle(std::string("Much later")); });
    presenter.handleInteractiveLine("tap Remember");
    EXPECT_NE(out.str().find("| == Confirm your PIN ==\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Much later"), std::string::npos);
    // The old title must be missing altogether: the screen is printed once, after the delays, and
    // not also right after the tap.
    EXPECT_EQ(out.str().find("== Form =="), std::string::npos);
    EXPECT_TRUE(form->toggle->isOn());
    tick->invalidate();
}

// The system's stand-in for the browser says what it was asked to open, once.
TEST_F(TerminalPresenterTest, AURLOpenedForTheBrowserIsPrintedBeforeTheScreen) {
    showInWindow(std::make_shared<UINavigationController>(std::make_shared<FormController>()));
    presenter.printScreen();
    EXPECT_EQ(out.str().find("Opened"), std::string::npos);
    EXPECT_TRUE(UIApplication::sharedApplication()->openURL("https://www.example.com/login"));
    out.str("");
    presenter.printScreen();
    // rfind with position 0 succeeds only for a match at the very start, so this checks that the
    // notice is the first thing printed and that the top border of the screen follows it directly.
    EXPECT_EQ(out.str().rfind("Opened outside the app: https://www.example.com/login\n+---", 0), 0u) << out.str();
    // Printing has used the notice up, so a second print without another openURL has to come out
    // without it.
    out.str("");
    presenter.printScreen();
    EXPECT_EQ(out.str().find("Opened"), std::string::npos);
}

TEST_F(TerminalPresenterTest, OnlyThePresentedScreenCanBeActedOn) {
    auto form = std::make_shared<FormController>();
    showInWindow(std::make_shared<UINavigationController>(form));
    auto alert = UIAlertController::alertControllerWithTitle("Sure?", std::nullopt, UIAlertControllerStyle::Alert);
    int taps = 0;
    alert->addAction(UIAlertAction::actionWithTitle("Yes", UIAlertActionStyle::Default, [&](UIAlertAction&) { ++taps; }));
    form->presentViewController(alert, false);
    const auto screen = lines();
    EXPECT_EQ(screen.back(), "***");
    // The alert takes the last three lines: its title, its buttons and the closing "***". The
    // form's lines stay above them, which is why "Remember" can be seen in the drawing and still
    // not be tapped.
    EXPECT_EQ(screen[screen.size() - 3], "*** Sure? ***");
    EXPECT_FALSE(run("tap Remember"));  // drawn, but under the alert
    EXPECT_TRUE(run("tap Yes"));
    EXPECT_EQ(taps, 1);
    // Choosing an action has dismissed the alert, so the command refused above now works on the
    // form again.
    EXPECT_TRUE(run("tap Remember"));
}

TEST_F(TerminalPresenterTest, AdvanceMovesTheVirtualClock) {
    showInWindow(std::make_shared<FormController>());
    bool fired = false;
    DispatchQueue::main()->after(30, [&] { fired = true; });
    EXPECT_TRUE(run("advance 29"));
    // The clock adds up over commands: after 29 s the block due at 30 s must still wait, and one
    // second more makes it fire. No real time needs to pass for this.
    EXPECT_FALSE(fired);
    EXPECT_TRUE(run("advance 1"));
    EXPECT_TRUE(fired);
    EXPECT_TRUE(run("background"));
    EXPECT_EQ(UIApplication::sharedApplication()->applicationState(), UIApplicationState::Background);
    EXPECT_TRUE(run("foreground"));
    EXPECT_EQ(UIApplication::sharedApplication()->applicationState(), UIApplicationState::Active);
    EXPECT_TRUE(run("quit"));
    // "quit" counts as a command that ran and merely raises a flag; whoever reads the commands has
    // to ask quitRequested() and stop.
    EXPECT_TRUE(presenter.quitRequested());
}

TEST_F(TerminalPresenterTest, WaitForATextRunsTheMainQueueUntilItShowsWithinItsBound) {
    auto form = std::make_shared<FormController>();
    showInWindow(std::make_shared<UINavigationController>(form));
    // Outside work (a server thread) changes the screen after a while.
    std::thread outside([form] {
        // This is real time, unlike the delays put on the main queue, so "advance" could not bring
        // it about; the presenter has to keep waiting for work from another thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The title is changed on the main queue and not on this thread, because the presenter
        // reads the views there.
        DispatchQueue::main()->async([form] { form->setTitle(std::string("Uploaded 1 file")); });
    });
    const auto started = std::chrono::steady_clock::now();
    // The last word is the bound in seconds and the rest is the text, which may itself hold
    // numbers: here "Uploaded 1 file" within 20 s. The check below allows 10 s, so a wait that
    // used up its whole bound would fail.
    EXPECT_TRUE(run("wait Uploaded 1 file 20"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // Between the thread's start and this join stand EXPECTs and no ASSERT: an early return would
    // destroy a std::thread that is still joinable, which ends the process.
    outside.join();
    std::string error;
    EXPECT_FALSE(run("wait Never shown 0.3", &error));
    EXPECT_EQ(error, "\"Never shown\" did not show within 0.3 s");
    // The app's own short delay (an entry handed over) runs out while a text
    // is awaited, as it would for a person waiting; the app's clock moves no
    // faster than real time.
    DispatchQueue::main()->after(0.2, [form] { form->setTitle(std::string("Handed over")); });
    const double clockBefore = Clock::now();
    const auto realBefore = std::chrono::steady_clock::now();
    EXPECT_TRUE(run("wait Handed over 20"));
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - realBefore).count();
    // The two bounds hold the app's clock from both sides. It must have moved the 0.2 s that the
    // delay needs, but no further than real time did, with 0.01 s allowed for reading the two
    // clocks one after the other.
    EXPECT_GE(Clock::now() - clockBefore, 0.2);
    EXPECT_LE(Clock::now() - clockBefore, real + 0.01);
    // A number alone still moves the clock, as "advance" does.
    bool fired = false;
    DispatchQueue::main()->after(5, [&] { fired = true; });
    EXPECT_TRUE(run("wait 5"));
    EXPECT_TRUE(fired);
}

TEST_F(TerminalPresenterTest, PasteboardChecksItsTextWithoutPrintingIt) {
    showInWindow(std::make_shared<FormController>());
    // The general pasteboard is shared, so it is emptied here, lest text left in it spoil the
    // first check, and again at the end for whoever comes next.
    UIPasteboard::resetGeneralPasteboard();
    std::string error;
    EXPECT_FALSE(run("pasteboard anything", &error));
    EXPECT_EQ(error, "the pasteboard holds no text");
    UIPasteboard::generalPasteboard()->setString(std::string("s3cret value"));
    EXPECT_TRUE(run("pasteboard s3cret value"));
    EXPECT_TRUE(run("pasteboard \"s3cret value\""));
    // The whole text has to match: "s3cret" is only the beginning of what the pasteboard holds and
    // is refused. The message then says that the texts differ without showing either.
    EXPECT_FALSE(run("pasteboard s3cret", &error));
    EXPECT_EQ(error, "the pasteboard holds another text");
    EXPECT_EQ(error.find("s3cret"), std::string::npos);
    UIPasteboard::resetGeneralPasteboard();
}

TEST_F(TerminalPresenterTest, NetworkSwitchesTheDevicesReachability) {
    showInWindow(std::make_shared<FormController>());
    // Fetched once, before the first switch, and asked again after each, so the test also shows
    // that an existing object follows the change.
    auto reachability = Reachability::reachabilityForInternetConnection();
    EXPECT_TRUE(run("network off"));
    EXPECT_EQ(reachability->currentReachabilityStatus(), NetworkStatus::NotReachable);
    EXPECT_TRUE(run("network on"));
    EXPECT_EQ(reachability->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    std::string error;
    EXPECT_FALSE(run("network flaky", &error));
    EXPECT_EQ(error, "network takes on or off");
}

TEST_F(TerminalPresenterTest, ScriptStopsAtTheFailingLineWithItsNumber) {
    auto delegate = std::make_shared<DemoAppDelegate>();
    UIApplication::sharedApplication()->setDelegate(delegate);
    UIApplication::sharedApplication()->launchWithOptions();
    const auto path = root() / "steps.script";
    std::ofstream(path) << "# comment\n\ntap Mail\ntap Missing\ntap Save\n";
    EXPECT_EQ(presenter.runScript(path.string()), 1);
    EXPECT_EQ(err.str(), path.string() + ":4: no \"Missing\" on screen\n");
    const std::string printed = out.str();
    EXPECT_NE(printed.find("> tap Mail\n"), std::string::npos);
    EXPECT_NE(printed.find("| [< Demo]  == Mail =="), std::string::npos);
    // Commands are echoed as they run, so the missing echo shows that the script ended at the
    // failing line. The result is 1 for a failed command and 2 for a script that cannot be read,
    // as the last check has it.
    EXPECT_EQ(printed.find("> tap Save"), std::string::npos);
    EXPECT_EQ(presenter.runScript((root() / "absent.script").string()), 2);
}

TEST_F(TerminalPresenterTest, SwipeOnARowShowsItsActions) {
    auto delegate = std::make_shared<DemoAppDelegate>();
    UIApplication::sharedApplication()->setDelegate(delegate);
    UIApplication::sharedApplication()->launchWithOptions();
    EXPECT_TRUE(run("swipe left 3"));
    // Index 5 is row 3, because the title and the two section headings take lines of their own:
    // title, Logins, rows 1 and 2, Notes, row 3.
    EXPECT_EQ(lines()[5], "3. Shopping list  >  [Delete]");
    // Drawing the screen in between must not close the row's actions, or the next tap would find
    // no "Delete".
    EXPECT_TRUE(run("show"));
    EXPECT_TRUE(run("tap Delete"));
    EXPECT_EQ(lines(), (Lines{"== Demo ==  [Add]", "-- Logins --", "1. GitHub  >", "2. Mail  >", "-- Notes --"}));
}

}  // namespace
}  // namespace kestrin::test

namespace kestrin::test {
namespace {

// Rows that can be deleted or inserted in editing mode.
class EditableList : public UITableViewController {
public:
    std::vector<std::string> rows{"one", "two"};
    // One row more than there are entries: the last is the "New row" line, which has no entry
    // behind it. The methods below compare ip.row with rows.size() before they treat a row as an
    // entry.
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return static_cast<long>(rows.size()) + 1; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        auto cell = std::make_shared<UITableViewCell>();
        cell->textLabel()->setText(ip.row < static_cast<long>(rows.size()) ? rows[static_cast<size_t>(ip.row)] : "New row");
        return cell;
    }
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        return ip.row < static_cast<long>(rows.size()) ? UITableViewCellEditingStyle::Delete
                                                       : UITableViewCellEditingStyle::Insert;
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& table, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& ip) override {
        if (style == UITableViewCellEditingStyle::Delete) {
            // The entry goes before the table is told, so that any row count the table reads from
            // here on is already the new one. Inserting below keeps the same order.
            rows.erase(rows.begin() + ip.row);
            table.deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
        } else {
            rows.push_back("added");
            // After the push the new entry is the last one: with "one" and "two" before it, the
            // size is 3 and the inserted row is 2, which moves "New row" to row 3.
            table.insertRowsAtIndexPaths({{0, static_cast<long>(rows.size()) - 1}}, UITableViewRowAnimation::Automatic);
        }
    }
};

// A row whose value is chosen on wheels: its field, named by the row's label,
// takes no touches; the row is selected instead.
class DateRowList : public UITableViewController {
public:
    std::vector<long> selected;
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return 2; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override {
        auto cell = std::make_shared<UITableViewCell>();
        auto label = std::make_shared<UILabel>(CGRect{{10, 0}, {100, 44}});
        label->setText(ip.row == 0 ? "Expiry Date" : "Holder");
        auto field = std::make_shared<UITextField>(CGRect{{120, 0}, {180, 44}});
        field->setPlaceholder("");
        // Row 0 gets a field that ignores touches, so a tap on its label has to fall through to
        // the row; row 1 keeps a field that takes them. The two rows differ in nothing else that
        // matters to a tap.
        field->setUserInteractionEnabled(ip.row != 0);
        cell->contentView()->addSubview(label);
        cell->contentView()->addSubview(field);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override { selected.push_back(ip.row); }
};

TEST_F(TerminalPresenterTest, ADateRowAnswersToItsLabel) {
    auto list = std::make_shared<DateRowList>();
    showInWindow(list);
    EXPECT_EQ(lines(), (Lines{"1. Expiry Date  [()]", "2. Holder  [()]"}));
    EXPECT_TRUE(run("tap Expiry Date"));
    EXPECT_TRUE(run("tap expiry date"));
    EXPECT_EQ(list->selected, (std::vector<long>{0, 0}));
    // A field that takes touches still answers to the label before its row.
    EXPECT_TRUE(run("tap Holder"));
    // Still two entries, both from the date row: the tap on "Holder" went to its field and
    // selected no row. The first responder checked below confirms where it went.
    EXPECT_EQ(list->selected, (std::vector<long>{0, 0}));
    auto window = UIApplication::sharedApplication()->keyWindow();
    EXPECT_TRUE(std::dynamic_pointer_cast<UITextField>(window->firstResponder()));
}

TEST_F(TerminalPresenterTest, EditingControlsDeleteAfterConfirmationAndInsert) {
    auto list = std::make_shared<EditableList>();
    showInWindow(list);
    list->setEditing(true, false);
    EXPECT_EQ(lines(), (Lines{"1. (-) one", "2. (-) two", "3. (+) New row"}));
    EXPECT_TRUE(run("tap (+) 3"));
    EXPECT_EQ(lines(), (Lines{"1. (-) one", "2. (-) two", "3. (-) added", "4. (+) New row"}));
    // The minus sign only uncovers the row's "Delete" button, and the entry is removed by the tap
    // on that button. The rows are then "two" and "added", which shows that the entry inserted
    // before is kept.
    EXPECT_TRUE(run("tap (-) 1"));
    EXPECT_EQ(lines().front(), "1. (-) one  [Delete]");
    EXPECT_TRUE(run("tap Delete"));
    EXPECT_EQ(list->rows, (std::vector<std::string>{"two", "added"}));
}

TEST_F(TerminalPresenterTest, DrawsTabsAndDatePickers) {
    auto form = std::make_shared<UIViewController>();
    form->setTitle("When");
    auto date = std::make_shared<UIDatePicker>();
    date->datePickerMode = UIDatePickerMode::Date;
    // A billion seconds after the start of 1970 falls on 2001-09-09 in UTC, the date expected in
    // the drawing.
    date->setDate(Date::fromTimeIntervalSince1970(1.0e9));
    auto label = std::make_shared<UILabel>();
    label->setText("Expires");
    form->view()->addSubview(label);
    form->view()->addSubview(date);
    auto tabs = std::make_shared<UITabBarController>();
    auto other = std::make_shared<UIViewController>();
    other->setTabBarItem(std::make_shared<UITabBarItem>(UITabBarSystemItem::Favorites, 0));
    tabs->setViewControllers({form, other});
    showInWindow(tabs);
    // Set after the tabs are on screen, so the drawing has to read the badge afresh. The stars
    // mark the selected tab; "When" shows up there alone, as no navigation controller draws a
    // title line.
    form->tabBarItem()->setBadgeValue("2");
    EXPECT_EQ(lines(), (Lines{"Expires <date 2001-09-09>", "| *When (2)* | Favorites |"}));
    // The date picker is addressed by the label beside it, and swiping up moves it one day on,
    // from the 9th to the 10th.
    EXPECT_TRUE(run("swipe up Expires"));
    EXPECT_EQ(date->displayText(), "2001-09-10");
    EXPECT_TRUE(run("tap Favorites"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

}  // namespace
}  // namespace kestrin::test
