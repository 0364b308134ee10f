/*
 * Declares the callback by which a picture detail screen hands the chosen picture to its delegate,
 * together with the address it came from, which may be absent.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIImage;
}

namespace kestrin {

class GoogleImageDetailController;

// Receives the picture taken on the web search's picture detail.
class GoogleImageDetailControllerDelegate {
public:
    virtual ~GoogleImageDetailControllerDelegate() = default;
    virtual void googleImageDetailControllerChoosedImageAtURL(GoogleImageDetailController& detail,
                                                              const std::shared_ptr<platform::UIImage>& image,
                                                              const std::optional<std::string>& url) = 0;
};

}  // namespace kestrin
