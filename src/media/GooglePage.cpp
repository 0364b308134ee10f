#include "media/GooglePage.h"

#include "media/GoogleThumbnail.h"
#include "media/GoogleUtil.h"

namespace kestrin {

bool GooglePage::downloadGoogleThumbnailWithError(platform::Error* error) {
    if (!googleResult) {
        auto result = GoogleUtil::getGoogleResultAtIndex(index, searchCriteria, error);
        if (!result) return false;
        googleResult = std::move(result);
    }
    if (!googleThumbnails) googleThumbnails = googlesImagesFromResult(*googleResult);
    return true;
}

std::vector<std::shared_ptr<GoogleThumbnail>> GooglePage::googlesImagesFromResult(const nlohmann::json& result) {
    std::vector<std::shared_ptr<GoogleThumbnail>> hits;
    const nlohmann::json* list = GoogleUtil::resultDataFromGoogleResult(result);
    if (!list || !list->is_array()) return hits;
    for (const auto& hit : *list) {
        if (hits.size() >= kMaxHitsPerPage) break;
        hits.push_back(GoogleThumbnail::googleThumbnailFromDict(hit));
    }
    return hits;
}

}  // namespace kestrin
