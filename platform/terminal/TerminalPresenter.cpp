/*
 * Turns command lines, typed or read from a script, into touches, key input and system events for
 * the app, then prints the key window as framed text. runScript and handleInteractiveLine pass
 * each line to runCommand, which splits off the first word and calls the method behind it.
 * Commands with a target look it up through find in a freshly rendered Screen, so nothing drawn
 * earlier is reused. After a command the app settles before the next print. The row with open
 * swipe actions, the quit flag and a script's postponed screenshot live in the presenter between
 * these steps.
 */
#include "platform/terminal/TerminalPresenter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

#include "platform/bluetooth/BluetoothAir.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PercentCodec.h"
#include "platform/graphics/NSRange.h"
#include "platform/net/Reachability.h"
#include "platform/graphics/UIImage.h"
#include "platform/security/LAContext.h"
#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIPopoverDimmingView.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UITableViewRowAction.h"
#include "platform/uikit/UITextInputTraits.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

namespace platform {

namespace {

// The longest an "idle" command waits for outside work, in real seconds.
constexpr double kIdleSeconds = 10.0;
// The longest "wait TEXT" waits for the text when no bound is given, in real seconds.
constexpr double kWaitForTextSeconds = 30.0;
// At a terminal, a delay of the app's own at most this long runs out before
// the screen is printed; such delays take at most the bound, in real seconds.
constexpr double kShortDelaySeconds = 1.0;
constexpr double kShortDelaysBound = 3.0;

// A plain non-negative decimal number of seconds ("2", "0.5").
bool isSeconds(const std::string& text) {
    // The whole text must parse and must start with a digit. "0.5" passes, while "-1", "+1", ".5",
    // "inf" and "2s" do not. runCommand relies on this to tell "wait 2" (move the clock) from
    // "wait Done" (look for a text).
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return *end == '\0' && value >= 0 && std::isdigit(static_cast<unsigned char>(text.front()));
}

const char* kRule = "+----------------------------------------";

// A string of nothing but blanks gives an empty string. After that early return a non-blank
// character surely exists, so the second search cannot fail: for "  tap 3 " begin is 2, end is 6
// and five characters are kept.
std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// Folds byte by byte, so a letter that takes several bytes in UTF-8 is not folded as one
// character. The unsigned char parameter matters: std::tolower is undefined for negative values,
// which such bytes would give as plain char.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A target may be quoted when it has surrounding spaces.
std::string unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Digits only, with no sign or point, and false for an empty string. "12" is therefore a row
// number to find and runCommand, while "-3" and "1.5" are ordinary texts.
bool isNumber(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Needs a shared application to exist. The window itself can be null, so the methods that use its
// members check it first.
std::shared_ptr<UIWindow> keyWindow() { return UIApplication::sharedApplication()->keyWindow(); }

// Each command as it is typed, and what it does.
struct CommandHelp {
    // These strings serve the help text only. runCommand picks commands with its own chain of
    // comparisons, so a new command has to be added in both places to work and be listed.
    const char* usage;
    const char* summary;
};
constexpr CommandHelp kCommands[] = {
    {"tap TEXT | tap N | N", "taps what shows TEXT (a button, field, switch, tab, row...) or the row numbered N"},
    {"type TEXT", "types into the field that has the focus"},
    {"return", "the keyboard's return key"},
    {"clear", "deletes the focused field's text"},
    {"back", "the navigation bar's back button"},
    {"swipe left|right|up|down [TEXT]", "a swipe (left on a row shows its actions; up or down turns a wheel)"},
    {"stroke X,Y X,Y ... [cancel]", "one finger through points of the window (a pattern)"},
    {"pinch X,Y FROM TO", "two fingers about a point, FROM points apart, then TO points apart"},
    {"fingerprint match|mismatch|cancel", "the fingerprint reader's next answer"},
    {"open URL|PATH", "another app opens a URL or hands over a file"},
    {"advertise NAME HEX RSSI", "a Bluetooth advertisement heard near the device (data in hex, signal in dBm)"},
    {"network on|off", "the device's network switch"},
    {"background | foreground", "the app leaves the screen or comes back"},
    {"advance SECONDS", "moves the clock on"},
    {"wait TEXT [SECONDS]", "waits until TEXT shows, at most SECONDS (30); \"wait SECONDS\" moves the clock on"},
    {"idle [SECONDS]", "waits until no network transfer is in flight, at most SECONDS (10)"},
    {"pasteboard TEXT", "checks that the pasteboard holds TEXT, without printing it"},
    {"animations clock|immediate", "animations end on the clock (after \"advance\") or at once (the default)"},
    {"show", "draws the screen again (so does an empty line)"},
    {"screenshot FILE", "writes the window as a PNG picture, readable by its owner only"},
    {"help", "lists the commands"},
    {"quit", "ends the app"},
};

}  // namespace

// Two passes: the first finds the longest usage, the second pads each one to that width plus two,
// so the summaries line up. The longest is "fingerprint match|mismatch|cancel" with 33 characters,
// so "help" gets 35 - 4 = 31 spaces. Since width is the maximum, the unsigned subtraction cannot
// wrap. Widths are counted in bytes, which suits the plain ASCII usages.
std::string TerminalPresenter::commandList() {
    size_t width = 0;
    for (const auto& command : kCommands) width = std::max(width, std::string(command.usage).size());
    std::string list;
    for (const auto& command : kCommands) {
        const std::string usage = command.usage;
        list += "  " + usage + std::string(width + 2 - usage.size(), ' ') + command.summary + "\n";
    }
    return list;
}

// Streams cannot be copied, so the presenter refers to the caller's two streams and they must
// outlive it.
TerminalPresenter::TerminalPresenter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

// Draws anew on each call. The result is a snapshot whose elements hold their views weakly, so a
// view can be gone by the time an element is used. Passing revealed_ along is what makes an opened
// row's actions appear as elements that find can return.
Screen TerminalPresenter::currentScreen() const {
    assertMainQueue();
    return ScreenRenderer::render(keyWindow(), revealed_ ? &*revealed_ : nullptr);
}

void TerminalPresenter::printOpenedURLs() {
    // The system's stand-in for the browser and the other apps: what the app
    // asked it to open since the last screen.
    const auto application = UIApplication::sharedApplication();
    if (!application) return;
    // The count of URLs already shown belongs to one application object. When another one has
    // taken its place, its list is read from the start; keeping the old count would skip its first
    // URLs. The stored pointer is only compared here.
    if (application.get() != urlsOpener_) {
        urlsOpener_ = application.get();
        urlsShown_ = 0;
    }
    const auto& opened = application->openedURLs();
    // urlsShown_ is the index of the first URL not yet printed. With three URLs opened and two
    // shown, only opened[2] is printed and the count becomes 3, so the next screen does not repeat
    // it.
    for (; urlsShown_ < opened.size(); ++urlsShown_) out_ << "Opened outside the app: " << opened[urlsShown_] << "\n";
}

// Opened URLs come first and so stand above the frame, not among the drawn lines. The flush makes
// the complete screen visible before the next command is read, also when the output is a pipe.
void TerminalPresenter::printScreen() {
    assertMainQueue();
    printOpenedURLs();
    const Screen screen = currentScreen();
    out_ << kRule << "\n";
    for (const auto& line : screen.lines) out_ << "| " << line << "\n";
    out_ << kRule << "\n";
    out_.flush();
}

// Adds no time to the app's clock. runCommand ends with this short step; waiting until the app has
// come to rest is left to settleFully, which its callers run before they print.
void TerminalPresenter::settle() { MainRunLoop::advanceVirtualClock(0); }

// Waits at most settleSeconds_ and returns false when the app is still busy then. In that case the
// message names the work that Settling reported in due. The caller may pass null for error when it
// wants no message.
bool TerminalPresenter::settleFully(std::string* error) {
    std::string due;
    if (Settling::settle(settleSeconds_, &due)) return true;
    if (error) {
        std::ostringstream message;
        message << "the app did not settle within " << settleSeconds_ << " s; still busy: " << due;
        *error = message.str();
    }
    return false;
}

namespace {

// True when a popover's dimming view lies over the element's centre.
bool coveredByPopover(const ScreenElement& element) {
    // An element whose view has gone, or is in no window, counts as not covered, so find can still
    // return it and tap decides what to do with it.
    auto view = element.view.lock();
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    // The bounds' origin is part of the sum because it need not be zero, as in a scrolled view.
    // With origin (0, 40) and size 100 by 20 the centre is (50, 50) in the view's own coordinates,
    // and the conversion turns that into the window point to test.
    const CGRect b = view->bounds();
    const CGPoint centre = view->convertPointToView({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2},
                                                    window.get());
    return std::dynamic_pointer_cast<UIPopoverDimmingView>(window->hitTest(centre, nullptr)) != nullptr;
}

// True for a text field that takes no touches: a finger on it lands on what lies under it.
bool takesNoTouches(const ScreenElement& element) {
    // Other kinds are never held back here, even with touches switched off. A field whose view has
    // gone also gives false and is then matched like any other element.
    if (element.kind != ScreenElement::Kind::TextField) return false;
    auto view = element.view.lock();
    return view && !view->isUserInteractionEnabled();
}

}  // namespace

// Returns a copy of the element, so the result does not depend on the Screen it came from. An
// empty result means that nothing matched.
std::optional<ScreenElement> TerminalPresenter::find(const Screen& screen, const std::string& target) const {
    // A target of digits alone never reaches the passes below: it is a row or item number first,
    // then an exact text, and aliases are not tried. tap removes quotes before it calls this, so
    // quoting "5" does not turn it into a plain text. Leading zeros vanish for the row search
    // ("02" finds row 2) but count in the text search.
    if (isNumber(target)) {
        const long n = std::strtol(target.c_str(), nullptr, 10);
        for (const auto& e : screen.elements) {
            if ((e.kind == ScreenElement::Kind::Row || e.kind == ScreenElement::Kind::Item) && e.number == n) return e;
        }
        // No row or item of that number: a key or button titled with it (a keypad's "0").
        for (const auto& e : screen.elements) {
            if (e.text == target) return e;
        }
        return std::nullopt;
    }
    // Exact texts first, then other names, then the same ignoring case. Of two
    // elements of one name, the one a popover covers yields to the one in it:
    // a finger on it would only close the popover. A field that takes no
    // touches (a date row's value, chosen on wheels) yields to its row, which
    // answers to the same label.
    std::optional<ScreenElement> untouchable;
    // The pass number encodes both choices: 0 is the exact text, 1 an exact alias, 2 the text
    // without case, 3 an alias without case. For a target "save", a button "Save" is found in pass
    // 2, but an element with the alias "save" wins before that, in pass 1.
    for (int pass = 0; pass < 4; ++pass) {
        const bool ignoreCase = pass >= 2;
        const bool aliases = pass % 2 == 1;
        const std::string wanted = ignoreCase ? lower(target) : target;
        // Declared inside the loop on purpose: a covered match is used at the end of its own pass,
        // so it still beats an uncovered match of a weaker pass. The untouchable field, by
        // contrast, is kept across all four passes and returned only when nothing else matched.
        std::optional<ScreenElement> covered;
        for (const auto& e : screen.elements) {
            auto matches = [&](const std::string& text) { return (ignoreCase ? lower(text) : text) == wanted; };
            const bool match = aliases ? std::any_of(e.aliases.begin(), e.aliases.end(), matches) : matches(e.text);
            if (!match) continue;
            if (takesNoTouches(e)) {
                if (!untouchable) untouchable = e;
                continue;
            }
            if (!coveredByPopover(e)) return e;
            if (!covered) covered = e;
        }
        if (covered) return covered;
    }
    return untouchable;
}

// Looks the target up on a fresh screen and acts according to the element's kind. It fails when
// the target is not found, is disabled or, for kinds that need a plain touch, has lost its view.
// The special kinds return true even when their table or view has gone, and then nothing is
// touched.
bool TerminalPresenter::tap(const std::string& rawTarget, std::string* error) {
    const std::string target = unquote(rawTarget);
    const Screen screen = currentScreen();
    auto element = find(screen, target);
    if (!element) {
        if (error) *error = "no \"" + target + "\" on screen";
        return false;
    }
    if (!element->enabled) {
        if (error) *error = "\"" + target + "\" is not enabled";
        return false;
    }
    TouchSynthesizer touch;
    switch (element->kind) {
        case ScreenElement::Kind::RowEditControl: {
            auto table = element->table.lock();
            if (!table) return true;
            // Segment 1 marks the insert control, which commits at once. Any other value is
            // handled as the delete control, which only opens the confirmation.
            if (element->segment == 1) {
                table->simulateUserCommitEditingStyle(UITableViewCellEditingStyle::Insert, element->indexPath);
                return true;
            }
            // The delete control asks for a confirmation, as a swipe does.
            auto delegate = table->delegate();
            auto confirm = delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*table, element->indexPath)
                                    : std::optional<std::string>("Delete");
            // Nothing is deleted yet. The next screen shows the confirmation as a row action, and
            // tapping that one performs it. A delegate that gives no title gets "Delete". Without
            // keepRevealed_, runCommand would clear revealed_ at its end and the confirmation
            // would never be drawn.
            revealed_ = ScreenRenderer::RevealedActions{table, element->indexPath, {confirm.value_or("Delete")}};
            keepRevealed_ = true;
            return true;
        }
        case ScreenElement::Kind::RowAction: {
            auto table = element->table.lock();
            // The row is closed before the action runs, so screens drawn afterwards no longer
            // offer its actions. The table is told the action by its title, which is the element's
            // text.
            revealed_.reset();
            if (table) table->simulateUserRowAction(element->indexPath, element->text);
            return true;
        }
        case ScreenElement::Kind::Segment: {
            auto view = std::dynamic_pointer_cast<UISegmentedControl>(element->view.lock());
            // The segments share one view, so the touch has to aim at the centre of the wanted
            // one. A tap on the middle of a control with three segments would choose the second,
            // whichever was named.
            if (view) touch.tapViewAtPoint(view, view->centerOfSegment(element->segment));
            return true;
        }
        case ScreenElement::Kind::AlertAction: {
            auto view = element->view.lock();
            // A real touch is preferred when the action has a view. Otherwise the alert, if it
            // still exists, is told directly which action was chosen.
            if (view) {
                touch.tapView(view);
            } else if (auto alert = element->alert.lock()) {
                alert->actionTapped(element->action.lock());
            }
            return true;
        }
        default: {
            auto view = element->view.lock();
            if (!view) {
                if (error) *error = "\"" + target + "\" is gone";
                return false;
            }
            touch.tapView(view);
            return true;
        }
    }
}

// Handles a swipe in one of three ways: a picker named as target is stepped directly, a left swipe
// on a row with actions opens them, and everything else becomes a finger movement. Without a
// target the movement is centred on the window. The direction is checked first, so a wrong word is
// reported even when there is no window.
bool TerminalPresenter::swipe(const std::string& arguments, std::string* error) {
    std::istringstream in(arguments);
    std::string direction;
    in >> direction;
    std::string rest;
    std::getline(in, rest);
    const std::string target = unquote(trim(rest));
    double dx = 0, dy = 0;
    if (direction == "left") dx = -150;
    else if (direction == "right") dx = 150;
    else if (direction == "up") dy = -150;
    else if (direction == "down") dy = 150;
    else {
        if (error) *error = "swipe takes left, right, up or down";
        return false;
    }
    auto window = keyWindow();
    if (!window) {
        if (error) *error = "there is no window";
        return false;
    }
    std::shared_ptr<UIView> view;
    if (!target.empty()) {
        const Screen screen = currentScreen();
        auto element = find(screen, target);
        if (!element) {
            if (error) *error = "no \"" + target + "\" on screen";
            return false;
        }
        // Up and down on a picker turn its (first) wheel by one row.
        if ((element->kind == ScreenElement::Kind::Picker || element->kind == ScreenElement::Kind::DatePicker) &&
            (direction == "up" || direction == "down")) {
            const long step = direction == "up" ? 1 : -1;
            if (auto picker = std::dynamic_pointer_cast<UIPickerView>(element->view.lock())) {
                // Up moves to the following row, down to the one before. The new row must stay
                // within 0 and the number of rows less one: with three rows and row 2 chosen, up
                // asks for row 3 and the wheel stays put. The command still succeeds, as a swipe
                // at the end of a wheel does.
                const long row = picker->selectedRowInComponent(0) + step;
                if (row >= 0 && row < picker->numberOfRowsInComponent(0)) picker->simulateUserSelectRow(row, 0);
            } else if (auto date = std::dynamic_pointer_cast<UIDatePicker>(element->view.lock())) {
                date->simulateUserStep(step);
            }
            return true;
        }
        // A swipe to the left on a row shows its actions.
        if (element->kind == ScreenElement::Kind::Row && direction == "left") {
            auto table = element->table.lock();
            if (table) {
                auto delegate = table->delegate();
                auto dataSource = table->dataSource();
                std::vector<std::string> titles;
                if (delegate) {
                    // The delegate's own actions come first. An action without a title is kept as
                    // an empty string, so the list is not taken for an empty one.
                    for (const auto& action : delegate->tableViewEditActionsForRowAtIndexPath(*table, element->indexPath)) {
                        titles.push_back(action->title().value_or(""));
                    }
                }
                // Only when the delegate offers no actions is the data source asked whether the
                // row can be edited. If so, the row gets a single confirmation button. A delegate
                // that returns no title for it adds nothing, and the swipe then goes on as a
                // finger movement.
                if (titles.empty() && dataSource && dataSource->tableViewCanEditRowAtIndexPath(*table, element->indexPath)) {
                    auto confirm = delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*table, element->indexPath)
                                            : std::optional<std::string>("Delete");
                    if (confirm) titles.push_back(*confirm);
                }
                if (!titles.empty()) {
                    revealed_ = ScreenRenderer::RevealedActions{table, element->indexPath, titles};
                    return true;
                }
            }
        }
        // Reached by elements that are no picker turned up or down and by rows without actions to
        // show. If the view has gone, the pointer is null and the swipe falls back to the window's
        // centre.
        view = element->view.lock();
    }
    const CGPoint center = view ? TouchSynthesizer::centerInWindow(*view)
                                : CGPoint{window->bounds().size.width / 2, window->bounds().size.height / 2};
    // The path is 150 points long and centred on the target, half on either side. For "left" with
    // the centre at (160, 240), dx is -150, so the finger goes from x = 235 to x = 85 while y
    // stays at 240.
    TouchSynthesizer().swipe({center.x - dx / 2, center.y - dy / 2}, {center.x + dx / 2, center.y + dy / 2}, 0.1, view);
    return true;
}

// Reads all points before any touch is sent, so a mistake in the last point leaves the app
// untouched. The coordinates are points of the window, and decimals are allowed.
bool TerminalPresenter::stroke(const std::string& arguments, std::string* error) {
    std::istringstream in(arguments);
    std::string pair;
    std::vector<CGPoint> points;
    bool cancelled = false;
    while (in >> pair) {
        // A last word "cancel": the system takes the touch away instead of the finger lifting.
        if (pair == "cancel" && !points.empty() && !(in >> std::ws).good()) {
            cancelled = true;
            break;
        }
        const auto comma = pair.find(',');
        char* end = nullptr;
        const double x = std::strtod(pair.c_str(), &end);
        // The number must end exactly at the comma. For "10,20" strtod stops at index 2, where the
        // comma is, while "1x,2" stops at the x and is refused. The test for a missing comma
        // stands first, so its npos is never used as an offset.
        if (comma == std::string::npos || end != pair.c_str() + comma) {
            if (error) *error = "stroke takes points as X,Y";
            return false;
        }
        const char* yText = pair.c_str() + comma + 1;
        const double y = std::strtod(yText, &end);
        // end == yText means that no digits followed the comma, as in "10,". The second test
        // refuses anything left after the number, as in "10,20,30".
        if (end == yText || *end != '\0') {
            if (error) *error = "stroke takes points as X,Y";
            return false;
        }
        points.push_back({x, y});
    }
    if (points.empty()) {
        if (error) *error = "stroke needs at least one point";
        return false;
    }
    TouchSynthesizer().stroke(points, 0.05, nullptr, cancelled);
    return true;
}

// Both distances must be above zero, and the centre is parsed by the same rules as a point of
// stroke. "pinch 160,200 50 150" starts with the fingers 50 points apart and ends at 150, a spread
// to three times the distance; a smaller second number closes them.
bool TerminalPresenter::pinch(const std::string& arguments, std::string* error) {
    std::istringstream in(arguments);
    std::string pair;
    double from = 0, to = 0;
    if (!(in >> pair >> from >> to) || from <= 0 || to <= 0) {
        if (error) *error = "pinch takes a centre X,Y and two distances";
        return false;
    }
    const auto comma = pair.find(',');
    char* end = nullptr;
    const double x = std::strtod(pair.c_str(), &end);
    if (comma == std::string::npos || end != pair.c_str() + comma) {
        if (error) *error = "pinch takes a centre X,Y and two distances";
        return false;
    }
    const char* yText = pair.c_str() + comma + 1;
    const double y = std::strtod(yText, &end);
    if (end == yText || *end != '\0') {
        if (error) *error = "pinch takes a centre X,Y and two distances";
        return false;
    }
    TouchSynthesizer().pinch({x, y}, from, to);
    return true;
}

bool TerminalPresenter::type(const std::string& text, std::string* error) {
    auto window = keyWindow();
    auto responder = window ? window->firstResponder() : nullptr;
    // The cast picks out responders that accept keys; for any other responder, or none, it gives
    // null and the command fails. The pointer does not own the object: responder keeps it alive
    // while the keys go in, even if a key makes the app drop it.
    auto* input = dynamic_cast<UIKeyInput*>(responder.get());
    if (!input) {
        if (error) *error = "no field has the focus";
        return false;
    }
    // Two whole texts stand for keys: a newline alone is the return key and a backspace alone
    // clears the field. The "return" and "clear" commands reach this method through them.
    if (text == "\n") {
        input->insertText("\n");
        return true;
    }
    if (text == "\b") {
        // Deletes step by step, as a held key would, until the field is empty. The bound of 10000
        // ends the loop for a field that keeps its text whatever is deleted.
        for (int i = 0; i < 10000 && input->hasText(); ++i) input->deleteBackward();
        return true;
    }
    // Sends one code point per call, so the field sees separate key presses and can react to each,
    // and a character of several UTF-8 bytes is never cut apart. An empty text sends nothing but
    // still succeeds when a field has the focus.
    for (const auto& character : splitCodePoints(text)) input->insertText(character);
    return true;
}

namespace {
// A path becomes a file URL (its unsafe bytes escaped); a URL stays as it is.
std::string fileURLForOpen(const std::string& target) {
    // Only an absolute path counts as a path. A relative one such as "notes.txt" is passed on
    // unchanged, like a URL.
    if (target.empty() || target.front() != '/') return target;
    return "file://" + PercentCodec::encode(target, PercentCodec::Kept::UnreservedAndSlash);
}
}  // namespace

// Runs one line and returns false with a message in error, if given, when the command is unknown,
// wrongly used or fails. The first word selects the command and is compared with its case. The
// opened row and the short settling are dealt with at the end for failed commands too.
bool TerminalPresenter::runCommand(const std::string& rawLine, std::string* error) {
    assertMainQueue();
    const std::string line = trim(rawLine);
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::string rest;
    std::getline(in, rest);
    // Removes just the one blank that separates the command from its text, so that "type" can
    // enter leading spaces: "type  a" types " a". Other commands use argument, which is trimmed.
    // Blanks at the line's end are already gone for both.
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    const std::string argument = trim(rest);
    bool ok = true;
    // Starts as true for "show" alone. Commands that open a row's actions set it later, and the
    // check at the end of this method reads it.
    keepRevealed_ = command == "show";
    if (isNumber(command) && argument.empty()) {
        // A bare row number, as a person types it first.
        ok = tap(command, error);
    } else if (command == "tap") {
        if (argument.empty()) {
            ok = false;
            if (error) *error = "tap needs a text or a row number";
        } else {
            ok = tap(argument, error);
        }
    } else if (command == "type") {
        ok = type(rest, error);
    } else if (command == "return") {
        ok = type("\n", error);
    } else if (command == "clear") {
        ok = type("\b", error);
    } else if (command == "back") {
        const Screen screen = currentScreen();
        auto back = std::find_if(screen.elements.begin(), screen.elements.end(),
                                 [](const ScreenElement& e) { return e.kind == ScreenElement::Kind::BackButton; });
        if (back == screen.elements.end()) {
            ok = false;
            if (error) *error = "no back button on screen";
        } else if (auto view = back->view.lock()) {
            TouchSynthesizer().tapView(view);
        }
    } else if (command == "swipe") {
        // Forgets the row opened earlier before swiping. If revealed_ is set afterwards, this
        // swipe must have set it, which is what the check below relies on to keep it.
        revealed_.reset();
        ok = swipe(argument, error);
        if (ok && revealed_) keepRevealed_ = true;
    } else if (command == "stroke") {
        ok = stroke(argument, error);
    } else if (command == "pinch") {
        ok = pinch(argument, error);
    } else if (command == "fingerprint") {
        // The simulated reader's answer to the next fingerprint check.
        BiometricSettings settings = BiometricSettings::current();
        // Changes one field of the settings read just before and leaves the others as they were.
        // An unknown word is refused before the save, so the stored answer stays.
        if (argument == "match") settings.nextAnswer = 0;
        else if (argument == "mismatch") settings.nextAnswer = LAErrorAuthenticationFailed;
        else if (argument == "cancel") settings.nextAnswer = LAErrorUserCancel;
        else {
            ok = false;
            if (error) *error = "fingerprint takes match, mismatch or cancel";
        }
        if (ok && !BiometricSettings::save(settings)) {
            ok = false;
            if (error) *error = "the fingerprint reader's settings cannot be written";
        }
    } else if (command == "open") {
        // Another app opens a URL, or hands a file over by its path.
        const std::string target = unquote(argument);
        if (target.empty()) {
            ok = false;
            if (error) *error = "open needs a URL or a file path";
        } else {
            UIApplication::sharedApplication()->handleOpenURL(fileURLForOpen(target));
        }
    } else if (command == "advertise") {
        ok = advertise(argument, error);
    } else if (command == "network") {
        // The device's network switch: off, nothing of the network answers.
        if (argument != "on" && argument != "off") {
            ok = false;
            if (error) *error = "network takes on or off";
        } else if (!Reachability::setDeviceStatus(argument == "on" ? NetworkStatus::ReachableViaWiFi
                                                                   : NetworkStatus::NotReachable)) {
            ok = false;
            if (error) *error = "the network settings cannot be written";
        }
    } else if (command == "background") {
        UIApplication::sharedApplication()->enterBackground();
    } else if (command == "foreground") {
        UIApplication::sharedApplication()->enterForeground();
    } else if (command == "wait" && !isSeconds(argument)) {
        // Splits the two meanings of "wait": a plain number falls through to the "advance" branch,
        // and everything else, an empty argument included, goes to waitForText.
        ok = waitForText(argument, error);
    } else if (command == "advance" || command == "wait") {
        char* end = nullptr;
        const double seconds = std::strtod(argument.c_str(), &end);
        if (argument.empty() || *end != '\0' || seconds < 0) {
            ok = false;
            if (error) *error = "advance takes a number of seconds";
        } else if (Clock::isVirtual()) {
            // A virtual clock is simply moved on. Otherwise the main loop runs for that time with
            // a condition that never holds, so the full number of seconds passes while the app's
            // work goes on.
            MainRunLoop::advanceVirtualClock(seconds);
        } else {
            MainRunLoop::runUntil([] { return false; }, seconds);
        }
    } else if (command == "idle") {
        char* end = nullptr;
        // With no argument strtod is not called and end stays null. That is why the next check
        // looks at the argument first and reads *end only when there is one.
        const double seconds = argument.empty() ? kIdleSeconds : std::strtod(argument.c_str(), &end);
        if ((!argument.empty() && *end != '\0') || seconds < 0) {
            ok = false;
            if (error) *error = "idle takes a number of seconds";
        } else if (!MainRunLoop::runUntil([] { return PendingWork::count() == 0; }, seconds)) {
            ok = false;
            if (error) *error = "outside work still in flight";
        }
    } else if (command == "pasteboard") {
        // Checks what the general pasteboard holds without ever printing it.
        const auto held = UIPasteboard::generalPasteboard()->string();
        // An empty pasteboard and a different text both fail, each with its own message, and
        // neither message repeats the texts. Quotes around the argument allow for blanks at its
        // ends.
        if (!held || *held != unquote(argument)) {
            ok = false;
            if (error) *error = held ? "the pasteboard holds another text" : "the pasteboard holds no text";
        }
    } else if (command == "animations") {
        if (argument == "clock") {
            UIViewAnimationTiming::setMode(UIViewAnimationTiming::Mode::Clock);
        } else if (argument == "immediate") {
            UIViewAnimationTiming::setMode(UIViewAnimationTiming::Mode::Immediate);
        } else {
            ok = false;
            if (error) *error = "animations takes clock or immediate";
        }
    } else if (command == "show") {
    } else if (command == "screenshot") {
        // In a script the picture is put off until the work the command line started has settled
        // and the screen has been printed, so text and picture show the same state. At a terminal
        // it is written at once.
        const std::string file = unquote(argument);
        if (file.empty()) {
            ok = false;
            if (error) *error = "screenshot needs a file name";
        } else if (runningScript_) {
            pendingScreenshot_ = file;
        } else {
            ok = writeScreenshot(file, error);
        }
    } else if (command == "help") {
        out_ << "Commands:\n" << commandList();
        out_.flush();
    } else if (command == "quit" || command == "exit") {
        quit_ = true;
    } else {
        ok = false;
        if (error) *error = "unknown command \"" + command + "\" (\"help\" lists the commands)";
    }
    // Closes the opened row only after the command has run. The order matters: a "tap" on one of
    // the actions needs revealed_ while it draws and searches the screen, and the row should be
    // shut again once the command is over.
    if (!keepRevealed_) revealed_.reset();
    settle();
    return ok;
}

bool TerminalPresenter::waitForText(const std::string& argument, std::string* error) {
    // "wait TEXT [SECONDS]": the last word is the bound when it is a number.
    std::string text = argument;
    double seconds = kWaitForTextSeconds;
    // "wait Saved 5" looks for "Saved" for at most 5 seconds. A text that itself ends in a number
    // needs quotes: in "Step 2" with quotes the last word is 2 followed by a quote, which is no
    // number, so the whole text is kept and the default bound applies.
    const auto space = argument.find_last_of(' ');
    if (space != std::string::npos && isSeconds(argument.substr(space + 1))) {
        seconds = std::strtod(argument.c_str() + space + 1, nullptr);
        text = trim(argument.substr(0, space));
    }
    text = unquote(text);
    if (text.empty()) {
        if (error) *error = "wait needs a text or a number of seconds";
        return false;
    }
    // A person waiting lets the app's clock run: on the virtual clock, time
    // moves on as real time passes (never faster), so that the app's own
    // short delays (an entry handed over, a screen dismissed) run out while
    // the text is awaited, as they would for that person.
    auto last = std::chrono::steady_clock::now();
    const bool shown = MainRunLoop::runUntil(
        [this, &text, &last] {
            // Each check moves the virtual clock by the real time since the check before: checks
            // 0.2 s apart add 0.2 s each. On a real clock the step is 0, as time passes by itself.
            const auto now = std::chrono::steady_clock::now();
            const double elapsed = std::chrono::duration<double>(now - last).count();
            last = now;
            MainRunLoop::advanceVirtualClock(Clock::isVirtual() ? elapsed : 0);
            // Redraws the screen for each check and looks for the text anywhere in it, also inside
            // a longer line. Unlike find, this search respects case and ignores aliases.
            return currentScreen().text().find(text) != std::string::npos;
        },
        seconds);
    if (!shown && error) {
        std::ostringstream message;
        message << '"' << text << "\" did not show within " << seconds << " s";
        *error = message.str();
    }
    return shown;
}

bool TerminalPresenter::advertise(const std::string& argument, std::string* error) {
    // The name may hold spaces: the signal and the data are the last two words.
    const auto signalAt = argument.find_last_of(' ');
    // Works from the end of the line. In "Door Lock 0aff -60" the last blank is at 14 and the one
    // before at 9, which leaves "Door Lock" as the name, the four characters from 10 as data and
    // "-60" as the signal. With fewer than three parts dataAt is npos and the command is refused.
    const auto dataAt = signalAt == std::string::npos ? std::string::npos : argument.find_last_of(' ', signalAt - 1);
    if (dataAt == std::string::npos || dataAt == 0) {
        if (error) *error = "advertise takes NAME HEX RSSI";
        return false;
    }
    const std::string name = unquote(trim(argument.substr(0, dataAt)));
    const auto data = ByteCodec::hexDecode(argument.substr(dataAt + 1, signalAt - dataAt - 1));
    char* end = nullptr;
    const std::string signalText = argument.substr(signalAt + 1);
    // A number too large for long is cut to the limit of the type and then fails the range check
    // below, so the later conversion to int cannot lose anything.
    const long rssi = std::strtol(signalText.c_str(), &end, 10);
    if (name.empty() || !data || data->size() > 64 || signalText.empty() || *end != '\0' || rssi < -127 || rssi > 20) {
        if (error) *error = "advertise takes NAME HEX RSSI (hexadecimal data of at most 64 bytes, -127 to 20 dBm)";
        return false;
    }
    auto air = BluetoothAir::shared();
    air->advertise(name, *data, static_cast<int>(rssi));
    // The centrals hand the sighting on from their own queues: wait for them,
    // so that the screen drawn next shows it.
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    air->afterPendingDeliveries([delivered] { *delivered = true; });
    // The result is not looked at: the advertisement has been sent, so the command succeeds even
    // if the deliveries take longer than the bound.
    MainRunLoop::runUntil([&] { return delivered->load(); }, 5.0);
    return true;
}

bool TerminalPresenter::writeScreenshot(const std::string& path, std::string* error) {
    assertMainQueue();
    auto window = keyWindow();
    if (!window) {
        if (error) *error = "there is no window to picture";
        return false;
    }
    // Brings pending layout up to date first, since views would otherwise be pictured in their
    // former places.
    window->layoutIfNeeded();
    const auto image = ViewRenderer::imageOfView(*window, UIScreen::mainScreen()->scale(), true);
    const auto png = UIImagePNGRepresentation(image);
    if (!png) {
        if (error) *error = "the window cannot be drawn";
        return false;
    }
    // Screens can show a vault's contents: the picture is for its owner only.
    Error failure;
    if (!NSFileManager::writeAtomically(path, *png, NSFileManager::Protection::Complete, &failure)) {
        if (error) *error = "cannot write " + path + ": " + failure.localizedDescription();
        return false;
    }
    return true;
}

// Prints the text screen, then writes up to two pictures: the one a "screenshot" command asked for
// and, when a folder is set, a numbered one. Returns false at the first picture that fails; the
// text has been printed by then.
bool TerminalPresenter::printScreenAndPicture(std::string* error) {
    printScreen();
    if (!pendingScreenshot_.empty()) {
        // Takes the name out before writing, so a picture that fails is not tried again after the
        // next command.
        const std::string file = std::exchange(pendingScreenshot_, std::string());
        if (!writeScreenshot(file, error)) return false;
    }
    if (screenshotDirectory_.empty()) return true;
    char name[32];
    // The count goes up first, so the first picture is "screen-001.png". Three digits are a
    // minimum, not a limit: number 1000 gives "screen-1000.png", and the buffer has room for the
    // largest long.
    std::snprintf(name, sizeof name, "screen-%03ld.png", ++screenshotCount_);
    return writeScreenshot((std::filesystem::path(screenshotDirectory_) / name).string(), error);
}

// Returns 0 when the script ends or quits, 1 when the app does not settle or a line fails, and 2
// when the script cannot be read, the picture folder cannot be made or the picture of the first
// screen cannot be written. It stops at the first failure, and later lines are not run.
int TerminalPresenter::runScript(const std::string& path) {
    assertMainQueue();
    std::ifstream file(path);
    if (!file) {
        err_ << "kestrin: cannot read the script " << path << "\n";
        return 2;
    }
    if (!screenshotDirectory_.empty()) {
        Error failure;
        if (!NSFileManager::createDirectoryAtPath(screenshotDirectory_, &failure)) {
            err_ << "kestrin: cannot make the folder " << screenshotDirectory_ << ": " << failure.localizedDescription() << "\n";
            return 2;
        }
    }
    // The script is read whole before anything runs, so a command that changes the file has no
    // effect on this run.
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) lines.push_back(line);
    runningScript_ = true;
    // Leaves script mode on each way out of the method, early returns included. It also drops a
    // screenshot still waiting, which would otherwise be written by a later run.
    const struct ScriptEnd {
        TerminalPresenter& presenter;
        ~ScriptEnd() {
            presenter.runningScript_ = false;
            presenter.pendingScreenshot_.clear();
        }
    } scriptEnd{*this};
    std::string startError;
    if (!settleFully(&startError)) {
        err_ << path << ": " << startError << "\n";
        return 1;
    }
    if (!printScreenAndPicture(&startError)) {
        err_ << "kestrin: " << startError << "\n";
        return 2;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string command = trim(lines[i]);
        // Blank lines and lines starting with # are skipped but still counted, so the number in an
        // error message is the line's place in the file.
        if (command.empty() || command.front() == '#') continue;
        out_ << "> " << command << "\n";
        std::string error;
        // Each screen is printed once the work the command started has landed.
        if (!runCommand(command, &error) || (!quit_ && !settleFully(&error))) {
            // Pushes out the echoed command and earlier screens before the message goes to the
            // other stream, so both appear in order on one terminal.
            out_.flush();
            err_ << path << ":" << (i + 1) << ": " << error << "\n";
            return 1;
        }
        // A script that quits ends with success and prints no further screen. The condition above
        // has skipped the settling for the same reason.
        if (quit_) return 0;
        if (!printScreenAndPicture(&error)) {
            err_ << path << ":" << (i + 1) << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}

void TerminalPresenter::settleForPerson() {
    // What the command started lands first; then the app's own short delays
    // (the next step a moment after the last digit, a shake) run out, as they
    // would while a person looks, within a bound of their own: a screen that
    // keeps re-arming one (a countdown) is printed as it is.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        std::string busy;
        if (!settleFully(&busy)) {
            // The busy app is reported, but the caller still prints the screen as it stands.
            err_ << busy << "\n";
            err_.flush();
            return;
        }
        const auto next = MainRunLoop::secondsUntilNextOneShotTimer();
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Stops when no one-shot timer is waiting, when the next is more than 1 s away, or when
        // running it would pass 3 s of real time. On a real clock a timer re-armed every 0.9 s
        // runs three times, to 2.7 s; a fourth would reach 3.6 s. After each delay the loop
        // settles again, since the timer may have started new work.
        if (!next || *next > kShortDelaySeconds || waited + *next > kShortDelaysBound) return;
        if (Clock::isVirtual()) {
            MainRunLoop::advanceVirtualClock(*next);
        } else {
            MainRunLoop::runUntil([] { return false; }, *next);
        }
    }
}

void TerminalPresenter::handleInteractiveLine(const std::string& line) {
    assertMainQueue();
    // An empty line only redraws. It bypasses runCommand, so swipe actions that are showing stay
    // open.
    if (trim(line).empty()) {
        printScreen();
        return;
    }
    std::string error;
    // A failed command is reported, and the screen is settled and printed all the same, so the
    // person sees where the app stands.
    if (!runCommand(line, &error)) {
        err_ << error << "\n";
        err_.flush();
    }
    // The list of commands stays in view: the screen is one empty line away.
    if (quit_ || trim(line) == "help") return;
    settleForPerson();
    printScreen();
}

}  // namespace platform
