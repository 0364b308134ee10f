#pragma once

#include <cstdint>
#include <memory>

#include "ui/viewer/CustomQuickLookDetailViewController.h"

namespace platform {
class UIButton;
}

namespace kestrin {

// The page of an item that cannot be read yet: the status picture (protected
// category, or missing key) as a button that asks the viewer to unlock the item.
class NoDataAvailableDetailViewController : public CustomQuickLookDetailViewController {
public:
    static constexpr const char* kProtectedPicture = "CardStatusProtected";
    static constexpr const char* kMissingKeyPicture = "CardStatusMissingKey";

    // 1: the key of the device that encrypted the item is missing; 2: its category is closed.
    void setDataAvailability(int32_t availability) { dataAvailability_ = availability; }
    int32_t dataAvailability() const { return dataAvailability_; }
    const std::shared_ptr<platform::UIButton>& authenticateButton() const { return authenticateButton_; }

    void loadVeryLightRepresentationOfFile() override;
    void loadFileScreenSize() override {}
    void buttonDidPressed();

private:
    int32_t dataAvailability_ = 0;
    bool isAlreadyLoaded_ = false;
    std::shared_ptr<platform::UIButton> authenticateButton_;
};

}  // namespace kestrin
