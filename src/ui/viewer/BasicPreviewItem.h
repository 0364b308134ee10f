#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/QLPreviewItem.h"

namespace kestrin {

class ITEM;

// A file shown by the document preview screen under a title of its own,
// optionally with the stored item it came from.
class BasicPreviewItem : public platform::QLPreviewItem {
public:
    BasicPreviewItem() = default;
    // A preview item with that title and file.
    static std::shared_ptr<BasicPreviewItem> initWithTitleWithURL(std::optional<std::string> title,
                                                                  std::optional<std::filesystem::path> url);

    std::optional<std::string> title;
    std::optional<std::filesystem::path> URL;
    std::shared_ptr<ITEM> item;

    std::optional<std::filesystem::path> previewItemURL() const override { return URL; }
    std::optional<std::string> previewItemTitle() const override { return title; }
};

}  // namespace kestrin
