#pragma once

#include <memory>

#include "ui/sharing/CustomUIActivity.h"

namespace kestrin {

// An activity of the app's own in the share row of the sheet, shown with a
// full-colour picture (`customImage`) instead of a template image. Otherwise
// as CustomUIActivity. Main thread.
class CustomUIActivityShare : public CustomUIActivity {
public:
    static platform::UIActivityCategory activityCategory() { return platform::UIActivityCategory::Share; }

    std::shared_ptr<platform::UIImage> customImage;

    std::shared_ptr<platform::UIImage> activityImage() const override { return nullptr; }
};

}  // namespace kestrin
