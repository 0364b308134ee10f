#pragma once

#include <memory>
#include <string>

namespace platform {
class UIImage;
class UIViewController;
}  // namespace platform

namespace kestrin {

// What the picture picker hands to the editor that opened it. The picker
// never closes itself after a choice: the editor dismisses it.
class UltimImagePickerDelegate {
public:
    virtual ~UltimImagePickerDelegate() = default;
    // A picture was chosen (shaped for the caller), or none when the user asked
    // to remove the picture. The last argument is always null.
    virtual void ultimateImagePickerSelectedImage(platform::UIViewController& picker,
                                                  const std::shared_ptr<platform::UIImage>& image,
                                                  const std::shared_ptr<platform::UIViewController>& imagePicker) = 0;
    // A built-in icon was chosen.
    virtual void ultimateImagePickerSelectedIconName(platform::UIViewController&, const std::string&) {}
};

}  // namespace kestrin
