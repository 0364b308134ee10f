#pragma once

#include <memory>

#include "ui/edit/TemplateStructure.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace kestrin {

class FIELD_SECTION;
class SectionAddViewControllerDelegate;

// Asks for the name of a new field section. Save names it and adds it to the
// template; Cancel deletes it again, so that nothing of it stays in the store.
// Either way the delegate closes the screen. Main thread only.
class SectionAddViewController : public platform::UIViewController, public platform::UITextFieldDelegate {
public:
    // `fieldSection` is the new section, made in the template's store and not yet saved.
    SectionAddViewController(std::shared_ptr<TemplateStructure> structure, std::shared_ptr<FIELD_SECTION> fieldSection);

    const std::shared_ptr<FIELD_SECTION>& fieldSection() const { return fieldSection_; }
    const std::shared_ptr<platform::UITextField>& nameTextField() const { return nameTextField_; }
    std::shared_ptr<SectionAddViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SectionAddViewControllerDelegate>& delegate) { delegate_ = delegate; }

    void save();
    void cancel();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    bool textFieldShouldReturn(platform::UITextField& textField) override;

private:
    std::shared_ptr<TemplateStructure> structure_;
    std::shared_ptr<FIELD_SECTION> fieldSection_;
    std::shared_ptr<platform::UITextField> nameTextField_;
    std::weak_ptr<SectionAddViewControllerDelegate> delegate_;
    bool finished_ = false;
};

}  // namespace kestrin
