/*
 * Runs the naming screen for a section that already exists unsaved in the template's store. Save,
 * the keyboard's Done key and Cancel all end in one of two closing methods, which pass the section
 * to the template structure and then tell the delegate. A shared flag lets only the first of them
 * act, so the section is settled once and the delegate is told once.
 */
#include "ui/edit/SectionAddViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"
#include "ui/edit/SectionAddViewControllerDelegate.h"

namespace kestrin {

SectionAddViewController::SectionAddViewController(std::shared_ptr<TemplateStructure> structure,
                                                   std::shared_ptr<FIELD_SECTION> fieldSection)
    : structure_(std::move(structure)), fieldSection_(std::move(fieldSection)) {
}

void SectionAddViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor(0.94, 0.94, 0.96));
    setTitle(std::string("New Section"));
    nameTextField_ = std::make_shared<platform::UITextField>(platform::CGRect{{15, 20}, {290, 36}});
    nameTextField_->setBorderStyle(platform::UITextBorderStyle::RoundedRect);
    nameTextField_->setPlaceholder(std::string("Section name"));
    nameTextField_->setReturnKeyType(platform::UIReturnKeyType::Done);
    nameTextField_->setDelegate(sharedAs<platform::UITextFieldDelegate>());
    view()->addSubview(nameTextField_);

    // The buttons belong to this controller's own navigation item, so handlers holding it strongly
    // would keep it alive for good. They lock the weak pointer when tapped and do nothing once the
    // controller is gone.
    std::weak_ptr<SectionAddViewController> weakSelf = sharedAs<SectionAddViewController>();
    auto cancel = std::make_shared<platform::UIBarButtonItem>(std::string("Cancel"), platform::UIBarButtonItemStyle::Plain);
    cancel->setTargetAction(weakSelf, "cancel", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->cancel();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    auto save = std::make_shared<platform::UIBarButtonItem>(std::string("Save"), platform::UIBarButtonItemStyle::Done);
    save->setTargetAction(weakSelf, "save", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->save();
    });
    navigationItem()->setRightBarButtonItem(save);
}

void SectionAddViewController::viewDidLayoutSubviews() {
    // The frame set at load is provisional. Here the width follows the view, less 15 points on
    // either side: a 320 point view gives a 290 point field.
    platform::UIViewController::viewDidLayoutSubviews();
    // Below the navigation bar.
    nameTextField_->setFrame({{15, topLayoutGuide()->length() + 20}, {view()->bounds().size.width - 30, 36}});
}

void SectionAddViewController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    nameTextField_->becomeFirstResponder();
}

// The Done key counts as Save, so the name needs no second tap.
bool SectionAddViewController::textFieldShouldReturn(platform::UITextField& textField) {
    textField.resignFirstResponder();
    save();
    return true;
}

void SectionAddViewController::save() {
    platform::assertMainQueue();
    if (finished_) return;
    // Set before the structure and the delegate are called, so a further Save or Cancel arriving
    // during those calls returns at the check above.
    finished_ = true;
    // A failed save is reported and rolled back by the structure: the section
    // is gone, so the screen closes either way.
    structure_->saveNewSection(fieldSection_, nameTextField_ ? nameTextField_->text() : std::string());
    if (auto d = delegate()) d->addSectionFinishedEditing(*this);
}

void SectionAddViewController::cancel() {
    platform::assertMainQueue();
    if (finished_) return;
    // The same flag as in save(): without it, a Cancel following a Save would delete the section
    // just added to the template.
    finished_ = true;
    structure_->cancelNewSection(fieldSection_);
    if (auto d = delegate()) d->addSectionFinishedEditing(*this);
}

}  // namespace kestrin
