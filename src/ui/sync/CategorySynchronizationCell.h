#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UIImageView;
}

namespace kestrin {

// A category row of the remote-storage settings: the category's name and the
// tag icon of the store that holds it. Main thread.
class CategorySynchronizationCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CategorySynchronizationCell";

    // A new cell with its icon in place.
    static std::shared_ptr<CategorySynchronizationCell> cell();

    CategorySynchronizationCell();

    const std::shared_ptr<platform::UIImageView>& categoryRemoteSynchIcon() const { return categoryRemoteSynchIcon_; }
    // Shows the tag image of that name; none clears it.
    void setTagImageNamed(const std::string& name);

private:
    std::shared_ptr<platform::UIImageView> categoryRemoteSynchIcon_;
};

}  // namespace kestrin
