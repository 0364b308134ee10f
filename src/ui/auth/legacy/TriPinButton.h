#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/auth/tripin/TriPinUtils.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// A key of the earlier TriPin keypad: its name ("D-0" .. "D-9"), colour and
// shape names, its 80 by 55 key picture and the three zone pictures of its
// set-up. Pictures are drawn when the key is made. Main thread.
class TriPinButton : public TriPinPropertyKey {
public:
    static std::shared_ptr<TriPinButton> TriPinButtonWithKeyNumber(long keyNumber, const std::string& keyName,
                                                                   const std::string& logoName,
                                                                   const std::string& colorName,
                                                                   const std::string& colorImageName);

    // 0 colour name, 1 shape name, 2 key name; nothing otherwise.
    std::optional<std::string> valueForProperty(long property) const override;
    // The picture of a shape name: the table's picture at its position, or
    // the picture of that name for a name outside the table.
    static std::shared_ptr<platform::UIImage> charImageForLogoName(const std::string& logoName);

    const std::string& keyName() const { return keyName_; }
    const std::string& colorName() const { return colorName_; }
    const std::string& logoName() const { return logoName_; }
    std::shared_ptr<platform::UIImage> keyImage() const { return keyImage_; }
    std::shared_ptr<platform::UIImage> setupColorImage() const { return setupColorImage_; }
    std::shared_ptr<platform::UIImage> setupLogoImage() const { return setupLogoImage_; }
    std::shared_ptr<platform::UIImage> setupKeyNumberImage() const { return setupKeyNumberImage_; }

private:
    void generateImageWithNumber(long number, const std::string& colorImageName);
    void generateSetupImages(long number, const std::string& colorImageName);

    std::string keyName_, colorName_, logoName_;
    std::shared_ptr<platform::UIImage> keyImage_, setupColorImage_, setupLogoImage_, setupKeyNumberImage_;
};

}  // namespace kestrin
