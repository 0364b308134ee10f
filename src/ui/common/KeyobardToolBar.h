#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIViewController.h"
#include "ui/common/KeyobardToolBarDelegate.h"

namespace kestrin {

// The bar that goes with the keyboard in a form: Previous and Next move the
// focus along an ordered list of responders (through the delegate, which
// reports the new focus back with setCurrentResponder), and Done either saves
// (creation mode) or dismisses the keyboard. Its view is a toolbar 44 points
// high. Main thread.
class KeyobardToolBar : public platform::UIViewController {
public:
    static constexpr double kHeight = 44;

    // The delegate is held weakly.
    void setDelegate(const std::shared_ptr<KeyobardToolBarDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<KeyobardToolBarDelegate> delegate() const { return delegate_.lock(); }
    bool isCreationMode() const { return isCreationMode_; }
    void setIsCreationMode(bool on) { isCreationMode_ = on; }

    // Appends the responder (held until the toolbar goes); null is ignored.
    void addResponder(const std::shared_ptr<platform::UIResponder>& responder);
    void addResponders(const std::vector<std::shared_ptr<platform::UIResponder>>& responders);
    const std::vector<std::shared_ptr<platform::UIResponder>>& orderedListOfResponder() const {
        return orderedListOfResponder_;
    }

    // Makes a listed responder current and enables Previous when it is not the
    // first and Next when it is not the last. A responder that is not listed is
    // reported as a critical error and changes nothing.
    void setCurrentResponder(const std::shared_ptr<platform::UIResponder>& responder);
    // The current responder; null while the list is empty.
    std::shared_ptr<platform::UIResponder> currentResponder() const;
    // The current responder gives up the focus (nothing while the list is empty).
    void resignCurrentResponder();

    void setLayoutPreviousActiveNextActive(bool previous, bool next);
    // Asks the delegate to move to the responder before the current one (the
    // first one when there is none before); nothing while the list is empty.
    void keyboardToolBarPrevButtonPressed();
    // Asks the delegate to move to the responder after the current one; nothing at the end.
    void keyboardToolBarNextButtonPressed();
    // Done: save in creation mode, else dismiss; the toolbar itself never
    // touches the focus.
    void keyboardDismissPressed();
    // The Done item's title, "Done" localised in both modes.
    void refreshCreationMode();

    // Outlets (made with the view).
    std::shared_ptr<platform::UIButton> previousButton() {
        view();
        return previousButton_;
    }
    std::shared_ptr<platform::UIButton> nextButton() {
        view();
        return nextButton_;
    }
    std::shared_ptr<platform::UIBarButtonItem> OKButton() {
        view();
        return OKButton_;
    }
    size_t currentResponderIndex() const { return currentResponderIndex_; }

    void loadView() override;
    void viewDidLoad() override;

    static constexpr const char* kInvalidResponderMessage = "Invalid current Responder %@";

private:
    void askToMoveTo(size_t index);

    std::weak_ptr<KeyobardToolBarDelegate> delegate_;
    bool isCreationMode_ = false;
    std::vector<std::shared_ptr<platform::UIResponder>> orderedListOfResponder_;
    std::shared_ptr<platform::UIButton> previousButton_;
    std::shared_ptr<platform::UIButton> nextButton_;
    std::shared_ptr<platform::UIBarButtonItem> OKButton_;
    size_t currentResponderIndex_ = 0;
};

}  // namespace kestrin
