#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZMExtensions/ZMRowObject.h"

namespace zm {

// One section of a declarative list: its rows in display order, a title, an
// image and optional header and footer rows. It holds the very row objects it
// is given. Showing the title, image, header and footer is the screen's business.
class ZMSectionObject {
public:
    ZMSectionObject() = default;
    virtual ~ZMSectionObject() = default;

    static std::shared_ptr<ZMSectionObject> initWithTitle(std::string title);
    // The image is the main bundle's image of that name; none when it has no such image.
    static std::shared_ptr<ZMSectionObject> initWithTitleImageName(std::string title, const std::string& imageName);
    static std::shared_ptr<ZMSectionObject> initWithContent(std::vector<std::shared_ptr<ZMRowObject>> content);
    static std::shared_ptr<ZMSectionObject> initWithTitleContent(std::string title,
                                                                 std::vector<std::shared_ptr<ZMRowObject>> content);

    std::optional<std::string> title;
    std::shared_ptr<platform::UIImage> image;
    std::vector<std::shared_ptr<ZMRowObject>> content;
    // A free reference for the owner.
    std::shared_ptr<void> tag;
    std::shared_ptr<ZMRowObject> headerRow;
    std::shared_ptr<ZMRowObject> footerRow;
};

}  // namespace zm
