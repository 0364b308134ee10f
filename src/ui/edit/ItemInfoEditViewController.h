#pragma once

#include <memory>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITextViewDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace kestrin {

class ContextObject;
class ItemInfoEditViewControllerDelegate;
class ItemInterationController;

// A small form that edits an item's title and notes, shown inside a
// navigation controller by a caller that sets `itemIC` and the delegate first.
// Save writes the notes, then the title, commits the item once (with change
// notification) and asks the delegate to close; a failed write or commit is
// reported and the form stays open. Cancel (phones only) writes nothing. The
// form scrolls so that the control being edited stays above the keyboard.
// Main thread only.
class ItemInfoEditViewController : public platform::UIViewController,
                                   public platform::UITextFieldDelegate,
                                   public platform::UITextViewDelegate {
public:
    // The item's notes field.
    static constexpr int32_t kNotesFieldID = 91;
    // The form's size in the scroll view.
    static constexpr double kFormWidth = 320;
    static constexpr double kFormHeight = 416;

    ItemInfoEditViewController();

    std::shared_ptr<ItemInterationController> itemIC;
    // A store reference kept for the caller; the form does not read it.
    std::shared_ptr<ContextObject> itemContextIndex;
    std::shared_ptr<ItemInfoEditViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ItemInfoEditViewControllerDelegate>& delegate) { delegate_ = delegate; }

    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<platform::UIView>& itemEditView() const { return itemEditView_; }
    const std::shared_ptr<platform::UITextField>& itemTitleField() const { return itemTitleField_; }
    const std::shared_ptr<platform::UITextView>& itemNoteTextView() const { return itemNoteTextView_; }
    const std::shared_ptr<platform::UIImageView>& textFieldBackground() const { return textFieldBackground_; }
    const std::shared_ptr<platform::UIImageView>& textViewBackground() const { return textViewBackground_; }
    // The control of this screen that began editing last (none at first).
    std::shared_ptr<platform::UIView> activeFirstResponder() const { return activeFirstResponder_.lock(); }

    // Fills the form from the item (nothing without one).
    void initData();
    void saveItemInfo();
    void closeButtonPressed();
    // Scrolls so that the active control sits 48 points below the top (animated).
    void centerFirstResponder();
    // Phones: insets the form by the keyboard's height and scrolls the active
    // control into the part the keyboard leaves visible.
    void keyboardDidShow(const platform::NSNotification& notification);

    void loadView() override;
    void viewDidLoad() override;
    // The form lies below the navigation bar.
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    bool textFieldShouldReturn(platform::UITextField& textField) override;
    void textFieldDidBeginEditing(platform::UITextField& textField) override;
    void textViewDidBeginEditing(platform::UITextView& textView) override;

private:
    void buildForm();
    void localizeForm();
    // Scrolls the active control to `margin` points below the top when the
    // form is taller than the scroll view, else back to the top.
    void scrollActiveControl(double margin, bool animated);

    std::weak_ptr<ItemInfoEditViewControllerDelegate> delegate_;
    std::shared_ptr<platform::UIScrollView> scrollView_;
    std::shared_ptr<platform::UIView> itemEditView_;
    std::shared_ptr<platform::UITextField> itemTitleField_;
    std::shared_ptr<platform::UITextView> itemNoteTextView_;
    std::shared_ptr<platform::UIImageView> textFieldBackground_;
    std::shared_ptr<platform::UIImageView> textViewBackground_;
    // Per screen and weak: a control of a closed screen is never reached through it.
    std::weak_ptr<platform::UIView> activeFirstResponder_;
};

}  // namespace kestrin
