/*
 * Builds the credential dialog in code and hands what the user chose to a callback. loadView()
 * makes the fields and fills them from the request; confirm(), cancel() and abandon() then all end
 * in finish(), which closes the dialog. finish() takes the callback out of the controller before
 * using it, so it runs at most once however many of these calls arrive.
 */
#include "ui/browser/CredentialDialogViewController.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UITextField.h"

namespace kestrin {

namespace {

using platform::NSURLCredentialPersistence;

constexpr double kDialogWidth = 284;
constexpr double kDialogHeight = 250;
constexpr double kDialogInset = 12;

// The numbers follow the order of the titles given to the segmented control in loadView(), so a
// reordering there must be repeated here and in persistenceFor(). Every persistence other than
// None and Permanent selects the middle segment.
long segmentFor(NSURLCredentialPersistence persistence) {
    switch (persistence) {
        case NSURLCredentialPersistence::None: return 0;
        case NSURLCredentialPersistence::Permanent: return 2;
        default: return 1;
    }
}

// Inverse of segmentFor(). An index other than 0 or 2, such as the -1 of a control without a
// selection, counts as ForSession, so nothing is kept permanently unless segment 2 is chosen.
NSURLCredentialPersistence persistenceFor(long segment) {
    if (segment == 0) return NSURLCredentialPersistence::None;
    if (segment == 2) return NSURLCredentialPersistence::Permanent;
    return NSURLCredentialPersistence::ForSession;
}

std::shared_ptr<platform::UITextField> credentialField(double y, const std::string& text, const std::string& placeholder) {
    // The field spans the box between its insets: 284 - 2 * 12 = 260 points.
    auto made = std::make_shared<platform::UITextField>(platform::CGRectMake(kDialogInset, y, kDialogWidth - 2 * kDialogInset, 30));
    made->setText(text);
    made->setPlaceholder(placeholder);
    made->setAutocorrectionType(platform::UITextAutocorrectionType::No);
    made->setBackgroundColor(platform::UIColor::whiteColor());
    made->setBorderStyle(platform::UITextBorderStyle::RoundedRect);
    return made;
}

}  // namespace

CredentialDialogViewController::CredentialDialogViewController(CredentialDialogRequest request,
                                                               CredentialDialogPresenter::Answered answered)
    : request_(std::move(request)), answered_(std::move(answered)) {
    // This style leaves the presenting screen in place, so it shows through the translucent root
    // view.
    setModalPresentationStyle(platform::UIModalPresentationStyle::OverFullScreen);
}

void CredentialDialogViewController::loadView() {
    auto root = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 480));
    root->setBackgroundColor(platform::UIColor::colorWithWhite(0, 0.4));
    // The left edge is at (320 - 284) / 2 = 18. Both side margins are flexible, so the box stays
    // centred when the root grows wider than 320.
    auto box = std::make_shared<platform::UIView>(
        platform::CGRectMake((320 - kDialogWidth) / 2, 90, kDialogWidth, kDialogHeight));
    box->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin |
                             platform::UIViewAutoresizingFlexibleRightMargin);
    box->setBackgroundColor(platform::UIColor::colorWithWhite(0.95, 1));
    root->addSubview(box);

    auto title = std::make_shared<platform::UILabel>(platform::CGRectMake(kDialogInset, 10, kDialogWidth - 2 * kDialogInset, 24));
    title->setText(kTitle);
    title->setFont(platform::UIFont::boldSystemFontOfSize(17));
    title->setTextAlignment(platform::NSTextAlignment::Center);
    box->addSubview(title);
    // The server that asks, so that the user knows whom the password goes to.
    auto server = std::make_shared<platform::UILabel>(platform::CGRectMake(kDialogInset, 36, kDialogWidth - 2 * kDialogInset, 20));
    // Host "intranet" with realm "Staff" reads "intranet (Staff)"; an empty realm leaves the host
    // alone, without empty brackets.
    server->setText(request_.realm.empty() ? request_.host : request_.host + " (" + request_.realm + ")");
    server->setFont(platform::UIFont::systemFontOfSize(13));
    server->setTextAlignment(platform::NSTextAlignment::Center);
    box->addSubview(server);

    auto me = sharedAs<CredentialDialogViewController>();
    user_ = credentialField(62, request_.user, "Username");
    // As delegate of both fields the controller receives their return key and confirms.
    user_->setDelegate(me);
    box->addSubview(user_);
    password_ = credentialField(98, request_.password, "Password");
    password_->setSecureTextEntry(true);
    password_->setDelegate(me);
    box->addSubview(password_);
    persistence_ = std::make_shared<platform::UISegmentedControl>(
        std::vector<std::string>{"Don't save", "Temporary", "Permanent"});
    persistence_->setFrame(platform::CGRectMake(kDialogInset, 138, kDialogWidth - 2 * kDialogInset, 40));
    persistence_->setSelectedSegmentIndex(segmentFor(request_.persistence));
    box->addSubview(persistence_);

    // The controller owns the view and, through it, the buttons. A strong pointer in their
    // handlers would close a cycle and keep the dialog alive.
    std::weak_ptr<CredentialDialogViewController> weak = me;
    // Three insets frame two buttons: (284 - 36) / 2 = 124 each. "Cancel" covers 12 to 136 and
    // "OK" 148 to 272.
    const double half = (kDialogWidth - 3 * kDialogInset) / 2;
    auto cancel = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    cancel->setFrame(platform::CGRectMake(kDialogInset, 194, half, 40));
    cancel->setTitle("Cancel", platform::UIControlStateNormal);
    cancel->addTarget(nullptr, "cancel", [weak](platform::UIControl&) { if (auto s = weak.lock()) s->cancel(); },
                      platform::UIControlEventTouchUpInside);
    box->addSubview(cancel);
    auto ok = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    ok->setFrame(platform::CGRectMake(2 * kDialogInset + half, 194, half, 40));
    ok->setTitle("OK", platform::UIControlStateNormal);
    ok->addTarget(nullptr, "confirm", [weak](platform::UIControl&) { if (auto s = weak.lock()) s->confirm(); },
                  platform::UIControlEventTouchUpInside);
    box->addSubview(ok);
    setView(root);
}

void CredentialDialogViewController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    // A field can take the keyboard only once it is in a window, so this waits for the appearance.
    user_->becomeFirstResponder();
}

bool CredentialDialogViewController::textFieldShouldReturn(platform::UITextField&) {
    confirm();
    // confirm() has already handled the key, so the field's default return handling is declined.
    return false;
}

void CredentialDialogViewController::confirm() {
    finish({true, user_->text(), password_->text(),
            persistenceFor(persistence_->selectedSegmentIndex())});
}

// An empty answer stands for a cancelled challenge, as it does when the presenter finds no screen.
void CredentialDialogViewController::cancel() { finish({}); }

void CredentialDialogViewController::abandon() {
    answered_ = nullptr;
    finish({});
}

void CredentialDialogViewController::finish(const CredentialDialogAnswer& answer) {
    // Either field may hold the keyboard, so both give it up.
    user_->resignFirstResponder();
    password_->resignFirstResponder();
    // A moved-from std::function has no specified content, hence the explicit null. The local copy
    // also keeps the callback alive while it runs, even if it releases this controller.
    auto answered = std::move(answered_);
    answered_ = nullptr;
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
    if (answered) answered(answer);
}

}  // namespace kestrin
