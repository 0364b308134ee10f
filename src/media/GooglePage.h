#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"

namespace kestrin {

class GoogleThumbnail;

// One page of the paged search: its start offset (0, 8, 16 ...), the search
// text, the page's reply once fetched and its hits once read.
class GooglePage {
public:
    long index = 0;
    std::string searchCriteria;
    std::optional<nlohmann::json> googleResult;
    std::optional<std::vector<std::shared_ptr<GoogleThumbnail>>> googleThumbnails;
    bool isLoadingPicture = false;

    // Fetches the reply when there is none (blocking: a worker only) and reads
    // its hits when there are none; false with the error of the fetch.
    bool downloadGoogleThumbnailWithError(platform::Error* error);
    // One hit per element of the reply's "results", in order (at most
    // kMaxHitsPerPage); none when there is no such list.
    static std::vector<std::shared_ptr<GoogleThumbnail>> googlesImagesFromResult(const nlohmann::json& result);

    static constexpr std::size_t kMaxHitsPerPage = 64;
};

}  // namespace kestrin
