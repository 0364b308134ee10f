/*
 * Builds the Previous / Next / Done bar and turns its presses into requests to a delegate. A press
 * on Previous or Next hands the delegate a neighbouring responder, and the stored index stays as
 * it was until the delegate answers through setCurrentResponder. That answer also decides which of
 * the two buttons is enabled. The buttons come into being in loadView, and the accessors used
 * elsewhere load the view first, so the bar can be configured before it has been shown.
 */
#include "ui/common/KeyobardToolBar.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include <fmt/format.h>

#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIToolbar.h"
#include "store/ErrorManagement.h"

namespace kestrin {

using platform::UIBarButtonItem;
using platform::UIButton;
using platform::UIResponder;

namespace {

// "<ClassName: 0x...>", as a responder describes itself in a report.
std::string describe(const UIResponder& responder) {
    // For a polymorphic object typeid yields the dynamic type, so the report names the concrete
    // class rather than UIResponder.
    const char* mangled = typeid(responder).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    // If demangling fails, the mangled name is reported instead.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drops the namespace: "kestrin::KeyobardToolBar" becomes "KeyobardToolBar".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return fmt::format("<{}: {}>", name, static_cast<const void*>(&responder));
}

// The title serves as the localisation key. The button is as tall as the bar, and its grey
// disabled colour marks the ends of the list.
std::shared_ptr<UIButton> makeMoveButton(const std::string& title) {
    auto button = UIButton::buttonWithType(platform::UIButtonType::System);
    button->setTitle(platform::NSLocalizedString(title), platform::UIControlStateNormal);
    button->setTitleColor(platform::UIColor::darkGrayColor(), platform::UIControlStateDisabled);
    button->setFrame({{0, 0}, {80, KeyobardToolBar::kHeight}});
    return button;
}

}  // namespace

// Uses the button fields directly: the accessors call view(), which would ask for the view while
// it is still being made.
void KeyobardToolBar::loadView() {
    auto bar = std::make_shared<platform::UIToolbar>(platform::CGRect{{0, 0}, {320, kHeight}});
    bar->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    previousButton_ = makeMoveButton("Previous");
    nextButton_ = makeMoveButton("Next");
    OKButton_ = std::make_shared<UIBarButtonItem>(std::optional<std::string>("Done"),
                                                  platform::UIBarButtonItemStyle::Done);
    // The toolbar owns the buttons and the buttons own these closures, so a strong capture would
    // form a cycle that keeps all of them alive.
    std::weak_ptr<KeyobardToolBar> weak = sharedAs<KeyobardToolBar>();
    previousButton_->addTarget(
        weak, "previousAction:",
        [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->keyboardToolBarPrevButtonPressed();
        },
        platform::UIControlEventTouchUpInside);
    nextButton_->addTarget(
        weak, "nextAction:",
        [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->keyboardToolBarNextButtonPressed();
        },
        platform::UIControlEventTouchUpInside);
    OKButton_->setTargetAction(weak, "keyboardDismissPressed", [weak](UIBarButtonItem&) {
        if (auto self = weak.lock()) self->keyboardDismissPressed();
    });
    // The flexible space takes up the spare width, pushing Done to the far end from Previous and
    // Next.
    bar->setItems({std::make_shared<UIBarButtonItem>(previousButton_),
                   std::make_shared<UIBarButtonItem>(nextButton_),
                   std::make_shared<UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace), OKButton_});
    setView(bar);
}

void KeyobardToolBar::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    // The view is already set at this point, so the view() call inside OKButton() doesn't start
    // another load.
    refreshCreationMode();
}

void KeyobardToolBar::addResponder(const std::shared_ptr<UIResponder>& responder) {
    if (responder) orderedListOfResponder_.push_back(responder);
}

void KeyobardToolBar::addResponders(const std::vector<std::shared_ptr<UIResponder>>& responders) {
    for (const auto& responder : responders) addResponder(responder);
}

void KeyobardToolBar::setCurrentResponder(const std::shared_ptr<UIResponder>& responder) {
    // A responder added twice is found at its first position, and the neighbours are worked out
    // from there.
    const auto found = std::find(orderedListOfResponder_.begin(), orderedListOfResponder_.end(), responder);
    // Null is never in the list, because addResponder drops it, so it is reported as "(null)"
    // along with the unlisted ones.
    if (!responder || found == orderedListOfResponder_.end()) {
        ErrorManagement::displayCriticalErrorMessage(
            TextFormat::fillFormat(kInvalidResponderMessage, {responder ? describe(*responder) : "(null)"}));
        return;
    }
    currentResponderIndex_ = static_cast<size_t>(found - orderedListOfResponder_.begin());
    // With three responders, index 0 gives (false, true), index 1 gives (true, true) and index 2
    // gives (true, false). A single responder disables both buttons.
    setLayoutPreviousActiveNextActive(currentResponderIndex_ > 0,
                                      currentResponderIndex_ + 1 < orderedListOfResponder_.size());
}

std::shared_ptr<UIResponder> KeyobardToolBar::currentResponder() const {
    // The index starts at 0, so an empty list fails this test, and once responders are added the
    // first is current even before setCurrentResponder is called.
    if (currentResponderIndex_ >= orderedListOfResponder_.size()) return nullptr;
    return orderedListOfResponder_[currentResponderIndex_];
}

void KeyobardToolBar::resignCurrentResponder() {
    if (auto responder = currentResponder()) responder->resignFirstResponder();
}

void KeyobardToolBar::setLayoutPreviousActiveNextActive(bool previous, bool next) {
    previousButton()->setEnabled(previous);
    nextButton()->setEnabled(next);
}

void KeyobardToolBar::keyboardToolBarPrevButtonPressed() {
    if (orderedListOfResponder_.empty()) return;
    const size_t count = orderedListOfResponder_.size();
    const size_t index = currentResponderIndex_;
    // From index 2 this asks for 1. From index 0 it asks for 0 again, so the delegate may be
    // handed the responder that is already current.
    askToMoveTo(index >= 1 && index <= count ? index - 1 : 0);
}

void KeyobardToolBar::keyboardToolBarNextButtonPressed() {
    // Adding 1 to the index, rather than subtracting 1 from the unsigned size, keeps the test
    // correct for an empty list, where the subtraction would wrap round.
    if (currentResponderIndex_ + 1 < orderedListOfResponder_.size()) askToMoveTo(currentResponderIndex_ + 1);
}

void KeyobardToolBar::keyboardDismissPressed() {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (isCreationMode_) {
        delegate->keyboardToolBarSavePressed();
    } else {
        delegate->keyboardToolBarKeyboardDismissPressed();
    }
}

void KeyobardToolBar::refreshCreationMode() { OKButton()->setTitle(platform::NSLocalizedString("Done")); }

// The index is not checked here, so callers must pass one inside the list. Without a living
// delegate the press has no effect.
void KeyobardToolBar::askToMoveTo(size_t index) {
    if (auto delegate = delegate_.lock()) delegate->keyboardToolBarMoveToResponder(orderedListOfResponder_[index]);
}

}  // namespace kestrin
