#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class UIImage;
}

namespace kestrin {

// One picture found by the web image search, read from one result item of the
// search service: "link" (the picture), "mime", and "image" with
// "contextLink" (the page holding it), "thumbnailLink", "width" and "height".
// Address fields hold texts that parse as absolute URLs, else nothing.
class GoogleImageMetadata {
public:
    GoogleImageMetadata() = default;
    // The record of a result item; entries of the wrong type are left out.
    explicit GoogleImageMetadata(const nlohmann::json& object);

    // Complete: `id`, the three addresses and the media type present, both
    // sides at least 1 pixel, and every address a web address (http or
    // https): a record whose picture could not be fetched is no result.
    bool isValid() const;

    // The valid records of a search answer's result, in its order, cut to
    // `count` (negative: all). A result that is no list gives none; elements
    // that are not dictionaries are skipped.
    static std::vector<std::shared_ptr<GoogleImageMetadata>> validRecords(const nlohmann::json& result, long count);

    std::optional<int64_t> id;
    std::optional<std::string> thumbURL;
    std::optional<std::string> sourceURL;
    std::optional<std::string> detailURL;
    std::optional<std::string> authorName;
    std::optional<std::string> authorUsername;
    std::optional<std::string> authorProfileURL;
    std::optional<std::string> serviceName;
    std::optional<std::string> contentType;
    int64_t height = 0;
    int64_t width = 0;
    std::shared_ptr<platform::UIImage> thumbnailImage;
    std::shared_ptr<platform::UIImage> fullSizeImage;
    std::optional<std::string> thumbnailURL;
    std::string visibleURL;
    std::string title;
};

}  // namespace kestrin
