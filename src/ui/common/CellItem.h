#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/UIColor.h"

namespace platform {
class UIImage;
}

// One row of a simple static menu: what it shows and what selecting it does.
struct CellItem {
    std::optional<std::string> title;
    std::optional<std::string> subTitle;
    bool needDisclosureIndicator = false;
    std::shared_ptr<platform::UIImage> image;
    std::optional<platform::UIColor> imageColor;
    // Whatever the screen attaches to the row.
    std::any associatedObject;
    // Run with the selected row's index path.
    std::function<void(const platform::NSIndexPath&)> actionBlock;

    // A row with that title and nothing else.
    static std::shared_ptr<CellItem> cellItem(const std::optional<std::string>& title);
    // The main bundle's picture of that name (none when there is none).
    void setImageName(const std::string& name);
    // The colour of a colour theme: themes 1 to 12 have their own, any other
    // number the default blue.
    void setColorTheme(int theme);
};
