#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class UIImage;
}

namespace kestrin {

// One hit of the paged search: its title (entities of the apostrophe, the
// ampersand and the double quote undone), the picture's address, its size as
// the reply gives it, the page that holds it and the preview's address.
// Entries of the wrong type are read as empty texts.
class GoogleThumbnail {
public:
    static std::shared_ptr<GoogleThumbnail> googleThumbnailFromDict(const nlohmann::json& hit);
    // "titleNoFormatting" without "&#39;", with "&amp;" as "&" and "&quot;" as a double quote.
    static std::string extractTitleFromInfo(const nlohmann::json& hit);
    // The last path component of `visibleURL`.
    std::string description() const;

    std::string title;
    std::string imageURL;
    nlohmann::json height;
    nlohmann::json width;
    std::string visibleURL;
    std::string originalContextUrl;
    std::string thumbnailURL;
    bool isDownloadingThumbnail = false;
    std::shared_ptr<platform::UIImage> thumbnailImage;
    std::shared_ptr<platform::UIImage> fullSizeImage;
};

}  // namespace kestrin
