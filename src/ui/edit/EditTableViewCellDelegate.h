#pragma once

#include <memory>
#include <string>

namespace platform {
class UITextField;
class UIView;
class UIViewController;
}  // namespace platform

namespace kestrin {

// What a field edit cell asks of the screen that edits the item (the item
// editor). Every operation but updateAllCardDataFromView has an empty default.
class EditTableViewCellDelegate {
public:
    virtual ~EditTableViewCellDelegate() = default;
    // Re-read the values of all rows into the screen's model.
    virtual void updateAllCardDataFromView() = 0;
    // Move on as if Return had been pressed in the text field.
    virtual bool textFieldShouldReturnFromCell(platform::UITextField&) { return true; }
    // Show the password generator anchored to the button / close / forget it.
    virtual void showPasswordOptionsWithControllerFromButton(const std::shared_ptr<platform::UIViewController>&,
                                                             const std::shared_ptr<platform::UIView>&) {}
    virtual void hidePasswordOptions() {}
    virtual void releasePasswordGeneratorController() {}
    // A web-site template was applied to an address field.
    virtual void updateItemTitleFromTemplateTitle(const std::string&) {}
    virtual void updateIconWithImageName(const std::string&) {}
};

}  // namespace kestrin
