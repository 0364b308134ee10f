/*
 * Wraps sections into a titled tab; the shortcut for plain rows first puts them into one section
 * and then takes the same path.
 */
#include "ZMExtensions/ZMTabSectionObject.h"

namespace zm {

std::shared_ptr<ZMTabSectionObject> ZMTabSectionObject::initWithTitleContent(
    std::string title, std::vector<std::shared_ptr<ZMSectionObject>> content) {
    auto tab = std::make_shared<ZMTabSectionObject>();
    tab->title = std::move(title);
    tab->content = std::move(content);
    return tab;
}

std::shared_ptr<ZMTabSectionObject> ZMTabSectionObject::initWithTitleSingleSectionContent(
    std::string title, std::vector<std::shared_ptr<ZMRowObject>> rows) {
    // The title goes to the tab, while the inner section's own title stays unset.
    return initWithTitleContent(std::move(title), {ZMSectionObject::initWithContent(std::move(rows))});
}

}  // namespace zm
