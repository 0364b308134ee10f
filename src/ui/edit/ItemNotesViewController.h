#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UITextView;
}

namespace kestrin {

// The whole text of a note field, titled "Notes", opened from the item
// detail's note row (segue "noteSegue" of "ItemStoryboard"). It only shows:
// the text view takes no typing and nothing is saved. The note opens at its
// first line. Main thread only.
class ItemNotesViewController : public platform::UIViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "ItemNotes";
    static constexpr const char* kSegueIdentifier = "noteSegue";

    // Set before the view loads; the detail passes "" for a note without value.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    std::shared_ptr<platform::UITextView> textView() const { return textView_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    std::optional<std::string> text_;
    std::shared_ptr<platform::UITextView> textView_;
};

}  // namespace kestrin
