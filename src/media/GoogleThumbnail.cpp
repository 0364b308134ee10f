#include "media/GoogleThumbnail.h"

namespace kestrin {

namespace {

std::string hitText(const nlohmann::json& hit, const char* key) {
    if (!hit.is_object()) return {};
    const auto found = hit.find(key);
    return found != hit.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only numbers and texts are kept as the size; anything else is null.
nlohmann::json size(const nlohmann::json& hit, const char* key) {
    if (!hit.is_object()) return nullptr;
    const auto found = hit.find(key);
    if (found == hit.end() || !(found->is_number() || found->is_string())) return nullptr;
    return *found;
}

void replaceAll(std::string& hitText, const std::string& from, const std::string& to) {
    for (auto at = hitText.find(from); at != std::string::npos; at = hitText.find(from, at + to.size()))
        hitText.replace(at, from.size(), to);
}

}  // namespace

std::string GoogleThumbnail::extractTitleFromInfo(const nlohmann::json& hit) {
    std::string title = hitText(hit, "titleNoFormatting");
    replaceAll(title, "&#39;", "");
    replaceAll(title, "&amp;", "&");
    replaceAll(title, "&quot;", "\"");
    return title;
}

std::shared_ptr<GoogleThumbnail> GoogleThumbnail::googleThumbnailFromDict(const nlohmann::json& hit) {
    auto thumbnail = std::make_shared<GoogleThumbnail>();
    thumbnail->title = extractTitleFromInfo(hit);
    thumbnail->imageURL = hitText(hit, "url");
    thumbnail->height = size(hit, "height");
    thumbnail->width = size(hit, "width");
    thumbnail->visibleURL = hitText(hit, "visibleUrl");
    thumbnail->originalContextUrl = hitText(hit, "originalContextUrl");
    thumbnail->thumbnailURL = hitText(hit, "tbUrl");
    return thumbnail;
}

std::string GoogleThumbnail::description() const {
    std::string path = visibleURL;
    while (!path.empty() && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace kestrin
