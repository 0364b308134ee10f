/*
 * Builds list sections from a title, an image name or a set of rows, with the combined factories
 * starting from the title one. Header row, footer row and tag are left unset for the owner to fill
 * in.
 */
#include "ZMExtensions/ZMSectionObject.h"

#include "platform/graphics/UIImage.h"

namespace zm {

std::shared_ptr<ZMSectionObject> ZMSectionObject::initWithTitle(std::string title) {
    auto section = std::make_shared<ZMSectionObject>();
    // An empty string still counts as a title here; a section made from rows alone has no title
    // value at all.
    section->title = std::move(title);
    return section;
}

std::shared_ptr<ZMSectionObject> ZMSectionObject::initWithTitleImageName(std::string title,
                                                                         const std::string& imageName) {
    auto section = initWithTitle(std::move(title));
    section->image = platform::UIImage::imageNamed(imageName);
    return section;
}

std::shared_ptr<ZMSectionObject> ZMSectionObject::initWithContent(std::vector<std::shared_ptr<ZMRowObject>> content) {
    auto section = std::make_shared<ZMSectionObject>();
    section->content = std::move(content);
    return section;
}

std::shared_ptr<ZMSectionObject> ZMSectionObject::initWithTitleContent(
    std::string title, std::vector<std::shared_ptr<ZMRowObject>> content) {
    auto section = initWithTitle(std::move(title));
    section->content = std::move(content);
    return section;
}

}  // namespace zm
