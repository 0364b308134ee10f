#pragma once

#include <memory>

namespace platform {
class UIImage;
class UITableViewController;
}  // namespace platform

namespace zm {

// Makes an image view of the image (scale to fill, the controller's view
// bounds at this moment) the table's background view, drawn beneath the
// cells (its layer one step lower). Without an image nothing changes.
void setBackgroundImage(platform::UITableViewController& controller, const std::shared_ptr<platform::UIImage>& image);

}  // namespace zm
