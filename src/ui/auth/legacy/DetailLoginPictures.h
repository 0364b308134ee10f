#pragma once

#include <memory>
#include <string>

namespace platform {
class UIImage;
}

namespace kestrin {

// The pictures of the universal login screen, by file name: the bundle's
// picture when it has one, else one drawn here for the names the screen uses
// ("passwordKeyBackground.png" and "passwordKeyBackground_1.png" to "_4.png":
// four slots with as many filled; "LiteLed.png" and "OffLed.png": a lamp on
// and off; "Wheel.png": the dial of the combination wheel). Any other name
// without a bundle picture gives null. Main thread.
class DetailLoginPictures {
public:
    static constexpr const char* kWheelImageName = "Wheel.png";
    static std::shared_ptr<platform::UIImage> imageNamed(const std::string& name);
};

}  // namespace kestrin
