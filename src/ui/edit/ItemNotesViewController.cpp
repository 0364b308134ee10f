#include "ui/edit/ItemNotesViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UITextView.h"
#include "settings/UIFont+kestrin.h"

namespace kestrin {

void ItemNotesViewController::loadView() {
    // The text view is the screen: it scrolls under the bars with its insets.
    textView_ = std::make_shared<platform::UITextView>(platform::CGRectMake(0, 0, 320, 480));
    textView_->setBackgroundColor(platform::UIColor::whiteColor());
    textView_->setEditable(false);
    setView(textView_);
}

void ItemNotesViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString("Notes"));
    if (text_) textView_->setText(*text_);
    textView_->setFont(customBody());
    // A long note always opens at its first line.
    textView_->setContentOffset(platform::CGPointMake(0, -textView_->contentInset().top));
}

}  // namespace kestrin
