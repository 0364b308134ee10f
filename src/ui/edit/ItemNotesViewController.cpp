/*
 * Builds a read-only text view in code, fills it once from the stored text when the view loads,
 * and refits it below the top layout guide on each layout pass, so the frame given at creation is
 * only a starting value.
 */
#include "ui/edit/ItemNotesViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UITextView.h"
#include "settings/UIFont+kestrin.h"

namespace kestrin {

void ItemNotesViewController::loadView() {
    auto view = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 480));
    view->setBackgroundColor(platform::UIColor::whiteColor());
    textView_ = std::make_shared<platform::UITextView>(view->bounds());
    textView_->setEditable(false);
    view->addSubview(textView_);
    setView(view);
}

void ItemNotesViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString("Notes"));
    // The text is read only here, so a setText after loading changes nothing on screen.
    if (text_) textView_->setText(*text_);
    textView_->setFont(customBody());
    // A long note always opens at its first line.
    textView_->setContentOffset(platform::CGPointMake(0, 0));
}

void ItemNotesViewController::viewWillLayoutSubviews() {
    platform::UIViewController::viewWillLayoutSubviews();
    // The text starts below the navigation bar.
    const auto bounds = view()->bounds();
    const double top = topLayoutGuide()->length();
    // With a height of 480 and a guide of 64 the text gets 416; the floor of 0 prevents a negative
    // height.
    textView_->setFrame(platform::CGRectMake(0, top, bounds.size.width, std::max(0.0, bounds.size.height - top)));
}

}  // namespace kestrin
