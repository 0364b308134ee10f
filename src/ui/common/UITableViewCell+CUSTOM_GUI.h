#pragma once

#include <functional>
#include <memory>

namespace platform {
class UITableViewCell;
}

// The disabled look of a cell and a spinner while its work starts. Main thread only.
namespace CUSTOM_GUI {

// The alpha of a disabled cell's texts and picture (about 112/255).
inline constexpr double kDisabledCellAlpha = 0.439216;

// Disabled: the text label, detail label and picture fade to
// kDisabledCellAlpha, the cell takes no touches and an accessory control is
// disabled; enabled: all back to normal.
void setDisable(const std::shared_ptr<platform::UITableViewCell>& cell, bool disable);
// A started small white spinner becomes the cell's accessory, then the work
// runs on the next turn of the main run loop, so that the spinner shows
// first. The spinner stays until someone replaces it.
void animateThenExecuteBlock(const std::shared_ptr<platform::UITableViewCell>& cell, std::function<void()> work);

}  // namespace CUSTOM_GUI
