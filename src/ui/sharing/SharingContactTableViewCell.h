#pragma once

#include <memory>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class AutocompleteTextField;
class UIButton;
class UILabel;
}  // namespace platform

namespace kestrin {

class SharingTableControllerDelegate;

// The recipient row of the sending form: the caption "To: ", the address
// field (auto-completing; addresses separated by commas) and the button that
// opens the address book. Each edit of the field posts
// "sendSharingItemsConditionChanged". Main thread.
class SharingContactTableViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kCaption = "To";
    static constexpr const char* kPlaceholder = "Email(s)";
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 44;

    SharingContactTableViewCell();
    // A new row, built and laid out as the storyboard loads it.
    static std::shared_ptr<SharingContactTableViewCell> loadFromNib();

    // Lays the row out as loaded: the caption, localised and followed by
    // ": ", sized to fit and centred vertically; the field starting where
    // the caption ends, its right edge kept.
    void awakeFromNib();
    void addContactFromRegistered();
    void onEditEvent();

    std::shared_ptr<platform::UILabel> preTextLabel;
    std::shared_ptr<platform::AutocompleteTextField> textField;
    std::shared_ptr<platform::UIButton> contactButton;
    std::weak_ptr<SharingTableControllerDelegate> delegate;

private:
    void build();
};

}  // namespace kestrin
