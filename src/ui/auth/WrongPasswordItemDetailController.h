#pragma once

#include <memory>
#include <functional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIBarButtonItem;
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// One break-in attempt: its photo (or a "no image" placeholder), its code and
// its date, with a trash button that deletes the attempt after a
// confirmation and pops the screen, and an action button that copies the
// photo into the device's photo library after a confirmation; a failed copy
// is reported. Built from the layout "WrongPasswordItemDetailController".
// Portrait only. Main thread.
class WrongPasswordItemDetailController : public platform::UIViewController {
public:
    static constexpr const char* kLayoutName = "WrongPasswordItemDetailController";
    static constexpr long kThiefImageTag = 1;
    static constexpr long kTitleLabelTag = 2;
    static constexpr long kDateLabelTag = 3;
    static constexpr const char* kNoImageIcon = "noimage-icon";
    static constexpr const char* kDeleteTitle = "Delete";
    static constexpr const char* kDeleteMessage = "Do you want to delete this Break-In Attempt";
    static constexpr const char* kExportTitle = "Export to iPhoto Library";
    static constexpr const char* kExportMessage = "Do you want to add the picture to your Photo Roll ?";
    static constexpr const char* kExportButton = "Export";
    static constexpr const char* kExportFailedMessage = "The picture could not be added to the Photo Library.";

    explicit WrongPasswordItemDetailController(platform::Value item);

    void loadView() override;
    void viewDidLoad() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    // Asks, then deletes the attempt with its photo files and pops the screen.
    void deleteTouched();
    // Asks, then copies the photo into the photo library.
    void shareTouched();

    const platform::Value& item() const { return item_; }
    std::shared_ptr<platform::UIImageView> thiefImage() const { return thiefImage_; }
    std::shared_ptr<platform::UILabel> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::UILabel> dateLabel() const { return dateLabel_; }
    std::shared_ptr<platform::UIBarButtonItem> shareButton() const { return shareButton_; }

private:
    void confirm(const std::string& title, const std::string& message, const std::string& action,
                 std::function<void(WrongPasswordItemDetailController&)> then);
    void deleteItem();
    void exportPhoto();

    platform::Value item_;
    std::shared_ptr<platform::UIImageView> thiefImage_;
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> dateLabel_;
    std::shared_ptr<platform::UIBarButtonItem> deleteButton_;
    std::shared_ptr<platform::UIBarButtonItem> shareButton_;
};

}  // namespace kestrin
