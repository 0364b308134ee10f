#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ZMExtensions/WebImageManager.h"

namespace platform {
class UIImage;
class UIImageView;
}  // namespace platform

// Loads of web pictures into image views, through the shared loader. A new
// load on a view replaces the one before: the older one's completion is not
// called and it does not touch the view. Main thread only.
namespace zm {

// Puts the placeholder in the view, then loads the address. Unless
// WebImageAvoidAutoSetImage is given, a loaded picture goes into the view
// before the completion runs. A missing address ends like a failed load.
void setImageWithURL(const std::shared_ptr<platform::UIImageView>& imageView, const std::optional<std::string>& url,
                     const std::shared_ptr<platform::UIImage>& placeholder, WebImageOptions options,
                     WebImageManager::Completion completion);

// The same, showing the picture last kept for the address in place of the
// placeholder when there is one, with a progress callback.
void setImageWithPreviousCachedImageWithURL(const std::shared_ptr<platform::UIImageView>& imageView,
                                            const std::optional<std::string>& url,
                                            const std::shared_ptr<platform::UIImage>& placeholder,
                                            WebImageOptions options, WebImageManager::Progress progress,
                                            WebImageManager::Completion completion);

}  // namespace zm
