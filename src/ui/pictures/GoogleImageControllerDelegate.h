#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIImage;
}

namespace kestrin {

class GoogleImageController;

// What the web search list hands back to the screen that opened it.
class GoogleImageControllerDelegate {
public:
    virtual ~GoogleImageControllerDelegate() = default;
    // A picture was chosen (nullptr for "No image"), with its address when known.
    virtual void googleImageControllerDismissWithIconeAtURL(GoogleImageController& controller,
                                                            const std::shared_ptr<platform::UIImage>& image,
                                                            const std::optional<std::string>& url) = 0;
    virtual void googleImageControllerDismissWithCancel(GoogleImageController& controller) = 0;
};

}  // namespace kestrin
