#pragma once

#include <memory>

namespace platform {
class UIImage;
}

namespace kestrin {

// The white rounded background of the earlier screens' text fields
// ("TextField_Bg_White_iPhone.png"), stretchable with caps of 15 points left
// and top: the bundle's picture when it has one, else one drawn here. Main thread.
class LegacyFieldBackground {
public:
    static constexpr const char* kImageName = "TextField_Bg_White_iPhone.png";
    static std::shared_ptr<platform::UIImage> image();
};

}  // namespace kestrin
