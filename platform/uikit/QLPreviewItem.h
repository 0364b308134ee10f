#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A document a preview screen can show: its file and the title above it.
class QLPreviewItem {
public:
    virtual ~QLPreviewItem() = default;
    virtual std::optional<std::filesystem::path> previewItemURL() const = 0;
    virtual std::optional<std::string> previewItemTitle() const = 0;
};

}  // namespace platform
