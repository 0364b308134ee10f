/*
 * Builds a scrolling form for an item's title and notes, fills it from itemIC and writes it back
 * on Save. loadView creates the controls, and viewDidLoad then relies on them to attach the
 * delegates, texts, bar buttons, frame images and keyboard observer. The text callbacks record the
 * control being edited in activeFirstResponder_, which the scrolling code and the keyboard handler
 * read to bring it into view. Save and Cancel both end by asking the delegate to close the screen,
 * but a failed save returns before that.
 */
#include "ui/edit/ItemInfoEditViewController.h"

#include <algorithm>

#include "items/ItemInterationController.h"
#include "media/iOSMacImage.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIWindow.h"
#include "store/ErrorManagement.h"
#include "ui/edit/ItemInfoEditViewControllerDelegate.h"

namespace kestrin {

namespace {

constexpr const char* kFieldBackgroundImage = "TextField_Bg_White_iPhone.png";

// Tablets get no Cancel button and skip the keyboard handling, but position the form each time the
// screen is about to appear.
bool isTablet() { return platform::UI_USER_INTERFACE_IDIOM() == platform::UIUserInterfaceIdiom::Pad; }

// The text passed in doubles as the localization key: localizeForm later replaces it with its
// translation.
std::shared_ptr<platform::UILabel> caption(const std::string& text, double y) {
    auto label = std::make_shared<platform::UILabel>(platform::CGRect{{20, y}, {280, 21}});
    label->setText(text);
    label->setFont(platform::UIFont::boldSystemFontOfSize(15));
    label->setTextColor(platform::UIColor::darkGrayColor());
    return label;
}

}  // namespace

ItemInfoEditViewController::ItemInfoEditViewController() {
}

void ItemInfoEditViewController::loadView() {
    auto root = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {320, 480}});
    root->setBackgroundColor(platform::UIColor(0.94, 0.94, 0.96));
    // Must come before buildForm, which takes the scroll view's first size from view() and adds it
    // there. The 320 by 480 frame is only a start; viewDidLayoutSubviews fits the scroll view to
    // the real bounds.
    setView(root);
    buildForm();
}

// The form: a title field and a notes view, each over its frame image, in a
// scroll view that fills the screen.
void ItemInfoEditViewController::buildForm() {
    scrollView_ = std::make_shared<platform::UIScrollView>(view()->bounds());
    view()->addSubview(scrollView_);

    itemEditView_ = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {kFormWidth, kFormHeight}});
    scrollView_->addSubview(itemEditView_);
    itemEditView_->addSubview(caption("Title", 14));
    // White boxes behind the controls until their frame image is drawn over them.
    textFieldBackground_ = std::make_shared<platform::UIImageView>(platform::CGRect{{14, 38}, {292, 40}});
    textFieldBackground_->setBackgroundColor(platform::UIColor::whiteColor());
    itemEditView_->addSubview(textFieldBackground_);
    // Lies inside its background box with 8 points free at the sides and 5 above and below (22 -
    // 14 and 43 - 38). The box is added first so that the field is drawn on top of it.
    itemTitleField_ = std::make_shared<platform::UITextField>(platform::CGRect{{22, 43}, {276, 30}});
    itemTitleField_->setPlaceholder(std::string("Item Title"));
    itemTitleField_->setReturnKeyType(platform::UIReturnKeyType::Next);
    itemEditView_->addSubview(itemTitleField_);
    itemEditView_->addSubview(caption("Notes", 94));
    // Ends at 118 + 282 = 400, which leaves 16 points below it in the form's height of 416.
    textViewBackground_ = std::make_shared<platform::UIImageView>(platform::CGRect{{14, 118}, {292, 282}});
    textViewBackground_->setBackgroundColor(platform::UIColor::whiteColor());
    itemEditView_->addSubview(textViewBackground_);
    itemNoteTextView_ = std::make_shared<platform::UITextView>(platform::CGRect{{20, 124}, {280, 270}});
    // Clear, so that the box behind it, white or with the frame image, shows through.
    itemNoteTextView_->setBackgroundColor(platform::UIColor::clearColor());
    itemEditView_->addSubview(itemNoteTextView_);
}

void ItemInfoEditViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    itemTitleField_->setDelegate(sharedAs<platform::UITextFieldDelegate>());
    itemNoteTextView_->setDelegate(sharedAs<platform::UITextViewDelegate>());
    initData();
    // The content size is that of the form, so the scroll view has something to scroll once it is
    // shorter than 416 points.
    scrollView_->setContentSize(itemEditView_->bounds().size);

    std::weak_ptr<ItemInfoEditViewController> weakSelf = sharedAs<ItemInfoEditViewController>();
    auto save = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Save);
    // Weak, because the controller owns the navigation item that holds the button, and a strong
    // capture would keep both alive.
    save->setTargetAction(weakSelf, "saveItemInfo:", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->saveItemInfo();
    });
    navigationItem()->setRightBarButtonItem(save);
    setTitle(platform::NSLocalizedString("Edit Infos"));
    if (!isTablet()) {
        auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
        cancel->setTargetAction(weakSelf, "closeButtonPressed:", [weakSelf](platform::UIBarButtonItem&) {
            if (auto self = weakSelf.lock()) self->closeButtonPressed();
        });
        navigationItem()->setLeftBarButtonItem(cancel);
    }

    // If the image can't be loaded, the plain white boxes stay as they are.
    if (auto frame = iOSMacImage::imageNamed(kFieldBackgroundImage)) {
        // The caps keep the first 10 columns and rows unstretched, so one image can fill both the
        // 40 point title box and the 282 point notes box without distorting its corners.
        auto stretchable = frame->stretchableImageWithLeftCapWidth(10, 10);
        textFieldBackground_->setImage(stretchable);
        textViewBackground_->setImage(stretchable);
    }
    localizeForm();
    setPreferredContentSize(view()->frame().size);

    // Registered once per loaded view. The handler locks the weak pointer, so a notification
    // arriving after the screen is gone does nothing.
    platform::NSNotificationCenter::defaultCenter().addObserver(
        weakSelf, platform::UIKeyboardDidShowNotification, nullptr, [weakSelf](const platform::NSNotification& note) {
            if (auto self = weakSelf.lock()) self->keyboardDidShow(note);
        });
}

void ItemInfoEditViewController::initData() {
    platform::assertMainQueue();
    // Without an item the controls keep their present text. With one, a missing title or note
    // becomes empty text.
    if (!itemIC) return;
    itemTitleField_->setText(itemIC->title().value_or(""));
    itemNoteTextView_->setText(itemIC->getValueForFieldID(kNotesFieldID).value_or(""));
}

void ItemInfoEditViewController::localizeForm() {
    // Goes through the direct children only, which covers the captions and the title field; the
    // image and text views match neither cast. Run it once per form, as a second pass would look
    // up translated text as if it were a key.
    for (const auto& subview : itemEditView_->subviews()) {
        if (auto label = std::dynamic_pointer_cast<platform::UILabel>(subview)) {
            if (label->text()) label->setText(platform::NSLocalizedString(*label->text()));
        } else if (auto field = std::dynamic_pointer_cast<platform::UITextField>(subview)) {
            if (field->placeholder()) field->setPlaceholder(platform::NSLocalizedString(*field->placeholder()));
        }
    }
}

void ItemInfoEditViewController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    if (isTablet()) scrollActiveControl(40, false);
}

platform::UIInterfaceOrientationMask ItemInfoEditViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskAll;
}

void ItemInfoEditViewController::scrollActiveControl(double margin, bool animated) {
    // Compares the visible height with the form's, so the active control is moved only when the
    // form doesn't fit.
    const bool formIsTaller = scrollView_->frame().size.height < itemEditView_->frame().size.height;
    auto active = activeFirstResponder();
    if (formIsTaller && active) {
        // The control's frame can be used as a content offset because it is a direct child of the
        // form, and the form starts at 0,0 in the scroll view. With a margin of 48, the notes view
        // at y 124 gives an offset of 76.
        scrollView_->setContentOffset({0, active->frame().origin.y - margin}, animated);
    } else {
        // Nothing being edited yet, or room enough: the top of the form.
        scrollView_->setContentOffset(itemEditView_->bounds().origin, animated);
    }
}

void ItemInfoEditViewController::centerFirstResponder() { scrollActiveControl(48, true); }

void ItemInfoEditViewController::keyboardDidShow(const platform::NSNotification& notification) {
    // The scroll view exists only after the view has loaded, so an earlier call has to stop here.
    if (isTablet() || !isViewLoaded()) return;
    const auto text = notification.userInfo[platform::UIKeyboardFrameBeginUserInfoKey].stringOr();
    const auto keyboard = platform::CGRectFromString(text);
    // A notification with no readable keyboard frame leaves insets and offset as they were.
    if (!keyboard) return;
    // A null source view means window coordinates; converting gives the height as this view sees
    // it. Only the height is used, so the frame from before the animation is enough.
    const double height = view()->convertRectFromView(*keyboard, nullptr).size.height;
    const platform::UIEdgeInsets insets{0, 0, height, 0};
    // Replaces the former insets instead of adding to them, so repeated notifications don't pile
    // up.
    scrollView_->setContentInset(insets);
    scrollView_->scrollIndicatorInsets = insets;
    auto active = activeFirstResponder();
    if (!active) return;
    platform::CGRect visible = view()->frame();
    // For a view 480 high and a keyboard of 216, the visible part is 264 high. The notes view
    // starts at y 124, inside it, so the offset is left alone.
    visible.size.height -= height;
    const platform::CGPoint origin = active->frame().origin;
    // Never above the top of the form: a control high up needs no scrolling.
    if (!platform::CGRectContainsPoint(visible, origin))
        scrollView_->setContentOffset({0, std::max(0.0, origin.y - height)}, true);
}

bool ItemInfoEditViewController::textFieldShouldReturn(platform::UITextField& textField) {
    // Return in the title field moves on to the notes, whose own begin callback then records and
    // scrolls to them.
    if (&textField == itemTitleField_.get()) itemNoteTextView_->becomeFirstResponder();
    return true;
}

void ItemInfoEditViewController::textFieldDidBeginEditing(platform::UITextField& textField) {
    // Recorded before centering, because scrollActiveControl reads it to find its target.
    activeFirstResponder_ = textField.sharedAs<platform::UIView>();
    centerFirstResponder();
}

void ItemInfoEditViewController::textViewDidBeginEditing(platform::UITextView& textView) {
    activeFirstResponder_ = textView.sharedAs<platform::UIView>();
    centerFirstResponder();
}

void ItemInfoEditViewController::saveItemInfo() {
    platform::assertMainQueue();
    if (itemIC) {
        // The notes first, then the title, then one commit.
        platform::Error error;
        // The && chain stops at the first failure, so the later steps are skipped and error
        // describes the step that failed. Pressing Save again runs all three from the start.
        const bool saved = itemIC->setValueForFieldID(itemNoteTextView_->text(), kNotesFieldID, &error) &&
                           itemIC->setTitle(itemTitleField_->text(), &error) &&
                           itemIC->commitChangesWithChangeNotification(true, &error);
        if (!saved) {
            // The form stays open with what was typed, so that nothing is lost.
            ErrorManagement::displayCriticalError(error, "save DB");
            return;
        }
    }
    // Reached after a successful commit, or straight away when there is no item to write to.
    if (auto d = delegate()) d->itemInfoViewControllerDissmiss(*this);
}

void ItemInfoEditViewController::closeButtonPressed() {
    // The typed text is dropped without touching the item. The delegate is held weakly; if it is
    // gone, nothing happens.
    if (auto d = delegate()) d->itemInfoViewControllerDissmiss(*this);
}

void ItemInfoEditViewController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    const auto bounds = view()->bounds();
    // The minimum keeps the height from going negative. With bounds 480 high and a guide of 64,
    // the scroll view gets 416, exactly the form's height, so scrollActiveControl goes to the top;
    // with bounds of only 50, top is 50 and the height 0.
    const double top = std::min(topLayoutGuide()->length(), bounds.size.height);
    scrollView_->setFrame({{0, top}, {bounds.size.width, bounds.size.height - top}});
}

}  // namespace kestrin
