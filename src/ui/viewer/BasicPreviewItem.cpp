/*
 * Makes preview items from an optional title and an optional file location; the link to a stored
 * item stays null until somebody sets it.
 */
#include "ui/viewer/BasicPreviewItem.h"

namespace kestrin {

std::shared_ptr<BasicPreviewItem> BasicPreviewItem::initWithTitleWithURL(std::optional<std::string> title,
                                                                         std::optional<std::filesystem::path> url) {
    auto previewItem = std::make_shared<BasicPreviewItem>();
    previewItem->title = std::move(title);
    previewItem->URL = std::move(url);
    return previewItem;
}

}  // namespace kestrin
